// Command line: positional trace and event file names, then the switches, then normalisation.
#include "session/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "core/text.h"
#include "platform/runtime_error.h"
#include "platform/dir_search.h"
#include "reports/reports.h"
#include "stats/tables.h"
#include "trace/capture_input.h"
#include "trace/gzip_stream.h"
#include "ui/alarm.h"
#include "ui/screen_ops.h"
#include "ui/selection.h"

namespace kv::session {
namespace {

// A dash always starts a switch; a slash only as in "/A:ON", otherwise it starts a path.
bool IsSwitch(const std::string& arg) {
  if (arg.empty()) return false;
  return arg[0] == '-' || (arg[0] == '/' && arg.size() >= 3 && arg[2] == ':');
}

// A table capacity: digits only, from 64 to 4194304; anything else leaves the capacity as it was.
bool TableCapacityValue(const std::string& value, std::int32_t& capacity) {
  if (value.empty() || value.size() > 9) return false;
  std::int64_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < kMinTableCapacity || n > kMaxTableCapacity) return false;
  capacity = static_cast<std::int32_t>(n);
  return true;
}

// A number written with digits only, up to `largest`.
bool PlainNumber(const std::string& value, std::int64_t largest) {
  if (value.empty() || value.size() > 10) return false;
  std::int64_t n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= largest;
}

// The switch's value is kept as written: ON or OFF in any case, a number in the switch's range,
// a separator of up to 3 characters. Letters that are no switch are not asked about.
bool KeptAsWritten(char letter, const std::string& value) {
  const std::string upper = UpperCase(value);
  std::int32_t capacity = 0;
  switch (letter) {
    case 'A': case 'B': case 'E': case 'G': case 'H': case 'X': return upper == "ON" || upper == "OFF";
    case 'C': case 'D': return PlainNumber(value, 255);
    case 'F': return PlainNumber(value, 65535);
    case 'M': return value == "25" || value == "50";
    case 'S': return value.size() <= 3;
    case 'T': return TableCapacityValue(value, capacity);
    default: return false;
  }
}

constexpr std::string_view kSwitchLetters = "ABCDEFGHMSTX";

// The switch as the run has it, "-T:1024".
std::string SwitchInForce(const SessionSettings& s, char letter) {
  std::string value;
  switch (letter) {
    case 'A': value = SwitchText(s.ShowArpOps); break;
    case 'B': value = SwitchText(s.BatchMode); break;
    case 'C': value = IntToText(s.BackgroundColor); break;
    case 'D': value = IntToText(s.FrameDelay); break;
    case 'E': value = SwitchText(s.HaltOnSystemErrors); break;
    case 'F': value = IntToText(s.TargetFrame); break;
    case 'G': value = SwitchText(s.ShowDebug); break;
    case 'H': value = SwitchText(s.HaltOnAlarms); break;
    case 'M': value = IntToText(s.DisplayLines); break;
    case 'S': value = s.CsvSeparator; break;
    case 'T': value = IntToText(s.TableCapacity); break;
    default: value = SwitchText(s.ShowHexDump); break;
  }
  return std::string("-") + letter + ":" + value;
}

constexpr std::int64_t kDefaultIntervalNanoseconds = 1000000000;
constexpr std::int32_t kDefaultIntervalFrames = 1000;

// Seconds written as digits with an optional fraction of up to nine decimals, from 0.000001 to
// 1000000: the interval in nanoseconds.
bool IntervalSecondsValue(const std::string& value, std::int64_t& ns) {
  const std::size_t point = value.find('.');
  const std::string whole = value.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : value.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || whole.size() > 7 || fraction.size() > 9) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  std::int64_t n = 0;
  for (const char c : whole) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  std::int64_t f = 0;
  for (std::size_t k = 0; k < 9; ++k) {
    const char c = k < fraction.size() ? fraction[k] : '0';
    if (c < '0' || c > '9') return false;
    f = f * 10 + (c - '0');
  }
  const std::int64_t total = n * 1000000000 + f;
  if (total < 1000 || total > std::int64_t{1000000} * 1000000000) return false;
  ns = total;
  return true;
}

// Frames written as digits, from 1 to 1000000000.
bool IntervalFramesValue(const std::string& value, std::int64_t& frames) {
  if (!PlainNumber(value, 1000000000)) return false;
  std::int64_t n = 0;
  for (const char c : value) n = n * 10 + (c - '0');
  if (n < 1) return false;
  frames = n;
  return true;
}

// "--interval 0.5" or "--interval-frames 1000" as the run has it.
std::string IntervalInForce(const SessionSettings& s, bool seconds) {
  return seconds ? "--interval " + reports::SecondsText(s.IntervalNanoseconds)
                 : "--interval-frames " + IntToText(s.IntervalFrames);
}

// --interval, --interval-frames and --no-records at args[i]: how many arguments they take (0 for
// another argument). A value not accepted leaves the interval as it was.
std::size_t IntervalOptions(SessionSettings& s, const std::vector<std::string>& args, std::size_t i) {
  std::string value;
  std::int64_t n = 0;
  if (const std::size_t taken = LongOption(args, i, "--interval", value); taken > 0) {
    if (IntervalSecondsValue(value, n)) s.IntervalNanoseconds = n;
    return taken;
  }
  if (const std::size_t taken = LongOption(args, i, "--interval-frames", value); taken > 0) {
    if (IntervalFramesValue(value, n)) s.IntervalFrames = static_cast<std::int32_t>(n);
    return taken;
  }
  if (args[i] == "--no-records") {
    s.WriteRecords = Switch::Off;
    return 1;
  }
  return 0;
}

// The folder name as written, without the slashes that end it ("/" stays).
std::string FolderName(std::string name) {
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string CurrentDirectoryName() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return Cut(buf, 255);
}

}  // namespace

bool IsLanDecoderTraceFile(const std::string& name) {
  constexpr std::size_t kHeader = 98;
  std::uint8_t b[kHeader + 30];
  std::uint64_t size = 0;
  const std::size_t n = platform::ReadFileStart(platform::ResolveName(name), b, &size);
  if (n < kHeader || (b[11] != 'e' && b[11] != 't')) return false;
  if (size == kHeader) return true;
  // The first record's stored length (bytes 2-3, the record is that plus 6 bytes long) holds at
  // least its header's own share and ends within the file.
  const std::size_t recordHeader = b[11] == 't' ? 28 : 30;
  const std::uint32_t bias = b[11] == 't' ? 22 : 24;
  if (n < kHeader + recordHeader) return false;
  const std::uint32_t stored = b[kHeader + 2] | static_cast<std::uint32_t>(b[kHeader + 3]) << 8;
  return stored >= bias && stored < 0x8000 && kHeader + stored + 6 <= size;
}

bool IsTraceFile(const std::string& name) {
  if (ui::IsTraceFileName(name)) return true;
  return platform::FileExists(name) &&
         (trace::IsCaptureFile(name) || trace::IsCompressedFile(name) || IsLanDecoderTraceFile(name));
}

std::size_t LongOption(const std::vector<std::string>& args, std::size_t i, std::string_view option,
                       std::string& value) {
  const std::string& a = args[i];
  if (a.size() > option.size() && a.compare(0, option.size(), option) == 0 && a[option.size()] == '=') {
    value = a.substr(option.size() + 1);
    return 1;
  }
  if (a != option) return 0;
  if (i + 1 < args.size()) {
    value = args[i + 1];
    return 2;
  }
  value.clear();
  return 1;
}

std::size_t LongOptionTaken(const std::vector<std::string>& args, std::size_t i) {
  if (args[i] == "--no-records") return 1;
  return ValueOption(args, i);
}

std::size_t RunDocumentOption(const std::vector<std::string>& args, std::size_t i, std::string& name) {
  return LongOption(args, i, "--json", name);
}

std::size_t ValueOption(const std::vector<std::string>& args, std::size_t i) {
  std::size_t taken = 0;
  std::string value;
  for (const std::string_view option : kValueOptions) taken = std::max(taken, LongOption(args, i, option, value));
  return taken;
}

std::string LastOptionValue(const std::vector<std::string>& args, std::string_view option, bool& given) {
  given = false;
  std::string value, other;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (const std::size_t taken = LongOption(args, i, option, value); taken > 0) {
      given = true;
      i += taken - 1;
    } else if (const std::size_t skipped = LongOptionTaken(args, i); skipped > 0) {
      i += skipped - 1;  // another option's value is no option
    }
  }
  return given ? value : std::string();
}

PositionalArguments ReadPositionalArguments(const std::vector<std::string>& args) {
  PositionalArguments named;
  bool eventNamed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (const std::size_t taken = LongOptionTaken(args, i); taken > 0) {
      i += taken - 1;
      continue;
    }
    const std::string& a = args[i];
    if (a.empty() || IsSwitch(a)) continue;
    // The first argument is a trace file whatever it is (a directory or a FIFO too: the run names
    // what it is); a later one when it is a trace file, or names one by its extension but does
    // not exist.
    const bool exists = platform::FileExists(a) || (i == 0 && platform::PathExists(a));
    if (i == 0 || (exists ? IsTraceFile(a) : ui::IsTraceFileName(a))) {
      (exists ? named.traces : named.missing).push_back(a);
    } else if (!eventNamed) {
      named.eventFile = a;
      eventNamed = true;
    }
  }
  return named;
}

void TakeDateTimeStamp(Program& p) {
  const platform::DateTime t = p.os.Now();
  p.settings.DateTimeStamp = IntToText(t.year) + "-" + TwoDigits(static_cast<std::uint16_t>(t.month)) + "-" +
                             TwoDigits(static_cast<std::uint16_t>(t.day)) + " " +
                             TwoDigits(static_cast<std::uint16_t>(t.hour)) + ":" +
                             TwoDigits(static_cast<std::uint16_t>(t.minute)) + ":" +
                             TwoDigits(static_cast<std::uint16_t>(t.second));
}

void ParseCommandLine(Program& p, const std::vector<std::string>& args) {
  SessionSettings& s = p.settings;
  // 1. Directory, stamp, a cleared light grey on black screen.
  s.CurrentDirectory = CurrentDirectoryName();
  TakeDateTimeStamp(p);
  p.screen().SetWindow(1, 1, 80, 25);
  ui::SetColors(p.screen(), 0, 7);
  p.screen().ClearWindow();
  // 2. Initial state of the frame loop, the reader, the monitor and the selection.
  p.run.StopRequest = Switch::Off;
  p.run.LanKind = LanKind::Unknown;
  p.monitor.CurrentView = 1;
  p.monitor.TraceListScanned = false;
  // 3. An empty trace list.
  for (TraceFile& f : s.TraceList) f = TraceFile{};
  s.TraceCount = 0;
  s.MarkedCount = 0;
  s.CurrentTrace.Name = "<none>";
  // 4. The trace files named, all marked, in the order given; names are kept whole.
  const PositionalArguments named = ReadPositionalArguments(args);
  const int count = static_cast<int>(named.traces.size());
  if (s.TraceList.size() < named.traces.size() + 1) s.TraceList.resize(named.traces.size() + 1);
  for (int i = 1; i <= count; ++i) {
    s.TraceList[static_cast<std::size_t>(i)].Name = named.traces[static_cast<std::size_t>(i - 1)];
    s.TraceList[static_cast<std::size_t>(i)].Mark = FileState::On;
  }
  s.TraceCount = count;
  s.MarkedCount = count;
  if (count == 1) s.CurrentTrace.Name = named.traces[0];
  if (count > 1) s.CurrentTrace.Name = "<multiple>";
  // 5. The first other name is the event log; --out puts the default one into its folder.
  bool outGiven = false;
  s.ReportFolder = FolderName(LastOptionValue(args, "--out", outGiven));
  s.EventFileName = named.eventFile.empty() ? "K_EVENTS.LOG" : named.eventFile;
  if (named.eventFile.empty() && !s.ReportFolder.empty()) s.EventFileName = InFolder(s.ReportFolder, "K_EVENTS.LOG");
  // 6. Trace input closed, report file set named (the CSV files in the --out folder), tables empty.
  s.CurrentTrace.Mark = FileState::Off;
  reports::InitReportFileSet(p.run.reports, s);
  if (!s.ReportFolder.empty())
    for (std::size_t i = rf::kMac1S; i < p.run.reports.files.size(); ++i)
      p.run.reports.files[i].Name = InFolder(s.ReportFolder, p.run.reports.files[i].Name);
  p.run.tables = Tables{};
  // 7. Switch defaults.
  s.ShowArpOps = Switch::Off;
  s.BatchMode = Switch::Off;
  s.BackgroundColor = 0;
  s.FrameDelay = 0;
  s.HaltOnSystemErrors = Switch::Off;
  s.TargetFrame = 0;
  s.ShowDebug = Switch::Off;
  s.HaltOnAlarms = Switch::On;
  s.DisplayLines = 50;
  s.CsvSeparator = ";";
  s.ShowHexDump = Switch::On;
  s.TableCapacity = kDefaultTableCapacity;
  s.TableCapacityGiven = false;
  s.IntervalNanoseconds = kDefaultIntervalNanoseconds;
  s.IntervalFrames = kDefaultIntervalFrames;
  s.WriteRecords = Switch::On;
  // 8. Switches, the first two arguments included; a later switch overrides an earlier one.
  // A switch value reads as its default unless it is exactly the other text: "ON" turns on a
  // switch that is off by default, "OFF" turns off one that is on (upper-cased, 3 characters).
  const auto onUnlessOff = [](const std::string& upper) { return SwitchOf(upper != "OFF"); };
  const auto offUnlessOn = [](const std::string& upper) { return SwitchOf(upper == "ON"); };
  s.RunDocumentName.clear();
  s.HtmlPageName.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string folder;
    if (const std::size_t taken = RunDocumentOption(args, i, s.RunDocumentName); taken > 0) {
      i += taken - 1;
    } else if (const std::size_t page = LongOption(args, i, "--html", s.HtmlPageName); page > 0) {
      i += page - 1;
    } else if (const std::size_t from = LongOption(args, i, "--from", folder); from > 0) {
      i += from - 1;
    } else if (const std::size_t out = LongOption(args, i, "--out", folder); out > 0) {
      i += out - 1;
    } else if (const std::size_t taken = IntervalOptions(s, args, i); taken > 0) {
      i += taken - 1;
    } else if (IsSwitch(arg)) {
      const std::string key = UpperCase(arg.substr(1, 2));
      const std::string value = arg.size() > 3 ? arg.substr(3) : std::string();
      const std::string upper = Cut(UpperCase(value), 3);
      const int number = TextToInt(value);
      if (key == "A:") s.ShowArpOps = offUnlessOn(upper);
      else if (key == "B:") s.BatchMode = offUnlessOn(upper);
      else if (key == "E:") s.HaltOnSystemErrors = offUnlessOn(upper);
      else if (key == "G:") s.ShowDebug = offUnlessOn(upper);
      else if (key == "H:") s.HaltOnAlarms = onUnlessOff(upper);
      else if (key == "X:") s.ShowHexDump = onUnlessOff(upper);
      else if (key == "C:") s.BackgroundColor = static_cast<std::uint8_t>(number & 0xFF);
      else if (key == "D:") s.FrameDelay = static_cast<std::uint8_t>(number & 0xFF);
      else if (key == "M:") s.DisplayLines = static_cast<std::uint8_t>(number & 0xFF);
      else if (key == "F:") s.TargetFrame = static_cast<std::uint16_t>(number);
      else if (key == "S:") s.CsvSeparator = Cut(value, 3);
      else if (key == "T:" && TableCapacityValue(value, s.TableCapacity)) s.TableCapacityGiven = true;
    }
    ui::PollEscape(p);
  }
  // 9. Normalise (the switches were normalised as they were read).
  if (s.DisplayLines != 25 && s.DisplayLines != 50) s.DisplayLines = 50;
  // 10. The routing totals and the alarm state.
  p.run.sr = SR_Statistics{};
  ui::ResetAlarmState(p);
}

namespace {

// A document's option (--json, --html): a name must follow, and it may not name a trace file.
void CheckDocumentName(Program& p, const std::vector<std::string>& args, std::string_view option,
                       std::string_view what, std::string& kept) {
  SessionSettings& s = p.settings;
  bool given = false;
  std::string name;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (const std::size_t taken = LongOption(args, i, option, name); taken > 0) {
      given = true;
      i += taken - 1;
    }
  if (!given) return;
  const bool batch = IsOn(s.BatchMode);
  const std::string shown(option);
  if (name.empty()) {
    if (!batch) {
      ui::ShowMessageBox(p, shown + ": no file name follows");
      return;
    }
    platform::ErrorLine(shown, "no file name follows (- for standard output)");
    throw platform::ProgramExit{platform::ioerr::kFileNotFound};
  }
  if (name == "-" || !platform::FileExists(name) || !IsTraceFile(name)) return;
  kept.clear();
  if (!batch) {
    ui::ShowMessageBox(p, "Trace file not written over: " + UpperCase(name));
    return;
  }
  platform::ErrorLine(name, "a trace file, not written over by " + std::string(what));
  throw platform::ProgramExit{platform::ioerr::kAccessDenied};
}

}  // namespace

void CheckRunDocumentName(Program& p, const std::vector<std::string>& args) {
  CheckDocumentName(p, args, "--json", "the run document", p.settings.RunDocumentName);
  CheckDocumentName(p, args, "--html", "the HTML page", p.settings.HtmlPageName);
}

std::vector<SwitchWarning> SwitchWarnings(const SessionSettings& s, const std::vector<std::string>& args) {
  std::vector<SwitchWarning> warnings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string value;
    const bool interval = LongOption(args, i, "--interval", value) > 0;
    if (interval || LongOption(args, i, "--interval-frames", value) > 0) {
      std::int64_t n = 0;
      if (interval ? !IntervalSecondsValue(value, n) : !IntervalFramesValue(value, n))
        warnings.push_back({std::string(interval ? "--interval" : "--interval-frames") + (value.empty() ? "" : " " + value),
                            "not accepted; " + IntervalInForce(s, interval) + " in force"});
    }
    if (const std::size_t taken = LongOptionTaken(args, i); taken > 0) {
      i += taken - 1;
      continue;
    }
    const std::string& arg = args[i];
    if (!IsSwitch(arg)) continue;
    const char letter = arg.size() >= 3 && arg[2] == ':' ? UpperCase(arg.substr(1, 1))[0] : '\0';
    if (letter == '\0' || kSwitchLetters.find(letter) == std::string_view::npos) {
      warnings.push_back({arg, "unknown switch; ignored"});
    } else if (!KeptAsWritten(letter, arg.substr(3))) {
      warnings.push_back({arg, "not accepted; " + SwitchInForce(s, letter) + " in force"});
    }
  }
  return warnings;
}

void WarnAboutSwitches(Program& p, const std::vector<std::string>& args) {
  if (!IsOn(p.settings.BatchMode)) return;
  for (const SwitchWarning& w : SwitchWarnings(p.settings, args)) platform::ErrorLine(w.arg, w.text);
}

void CheckTraceNamed(Program& p, const std::vector<std::string>& args) {
  if (!IsOn(p.settings.BatchMode) || p.settings.MarkedCount > 0) return;
  const std::string event = ReadPositionalArguments(args).eventFile;
  platform::ErrorLine("-B:ON", event.empty() ? "no trace file named"
                                             : "no trace file named (" + event + " is taken as the event file)");
  throw platform::ProgramExit{platform::ioerr::kFileNotFound};
}

void CheckReportFolderName(Program& p, const std::vector<std::string>& args) {
  bool given = false;
  if (!LastOptionValue(args, "--out", given).empty() || !given) return;
  if (!IsOn(p.settings.BatchMode)) {
    ui::ShowMessageBox(p, "--out: no folder name follows");
    return;
  }
  platform::ErrorLine("--out", "no folder name follows");
  throw platform::ProgramExit{platform::ioerr::kFileNotFound};
}

void ReportMissingTraceFile(Program& p, const std::vector<std::string>& args) {
  const std::vector<std::string> missing = ReadPositionalArguments(args).missing;
  if (!IsOn(p.settings.BatchMode)) {
    for (const std::string& name : missing) ui::ShowMessageBox(p, "File not found: " + UpperCase(name));
    return;
  }
  // A batch run does not start without all its trace files: nothing is written.
  for (const std::string& name : missing) platform::ErrorLine(name, "File not found");
  if (!missing.empty()) throw platform::ProgramExit{platform::ioerr::kFileNotFound};
}

}  // namespace kv::session
