// Command line: positional trace and event file names, then the switches, then normalisation.
#include "session/command_line.h"

#include <unistd.h>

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

// An existing file that is a trace by its extension, a capture by its magic number, or compressed.
bool IsTraceFile(const std::string& name) {
  return ui::IsTraceFileName(name) || trace::IsCaptureFile(name) || trace::IsCompressedFile(name);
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

std::string CurrentDirectoryName() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return Cut(buf, 255);
}

}  // namespace

std::size_t RunDocumentOption(const std::vector<std::string>& args, std::size_t i, std::string& name) {
  const std::string& a = args[i];
  constexpr std::string_view kJoined = "--json=";
  if (a.rfind(kJoined, 0) == 0) {
    name = a.substr(kJoined.size());
    return 1;
  }
  if (a != "--json") return 0;
  if (i + 1 < args.size()) {
    name = args[i + 1];
    return 2;
  }
  name.clear();
  return 1;
}

PositionalArguments ReadPositionalArguments(const std::vector<std::string>& args) {
  PositionalArguments named;
  bool eventNamed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string document;
    if (const std::size_t taken = RunDocumentOption(args, i, document); taken > 0) {
      i += taken - 1;
      continue;
    }
    const std::string& a = args[i];
    if (a.empty() || IsSwitch(a)) continue;
    const bool exists = platform::FileExists(a);
    // The first argument is a trace file whatever it holds; a later one when it is a trace file,
    // or names one by its extension but does not exist.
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
  // 5. The first other name is the event log.
  s.EventFileName = named.eventFile.empty() ? "K_EVENTS.LOG" : named.eventFile;
  // 6. Trace input closed, report file set named, tables empty.
  s.CurrentTrace.Mark = FileState::Off;
  reports::InitReportFileSet(p.run.reports, s);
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
  // 8. Switches, the first two arguments included; a later switch overrides an earlier one.
  // A switch value reads as its default unless it is exactly the other text: "ON" turns on a
  // switch that is off by default, "OFF" turns off one that is on (upper-cased, 3 characters).
  const auto onUnlessOff = [](const std::string& upper) { return SwitchOf(upper != "OFF"); };
  const auto offUnlessOn = [](const std::string& upper) { return SwitchOf(upper == "ON"); };
  s.RunDocumentName.clear();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (const std::size_t taken = RunDocumentOption(args, i, s.RunDocumentName); taken > 0) {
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

void CheckRunDocumentName(Program& p, const std::vector<std::string>& args) {
  SessionSettings& s = p.settings;
  bool given = false;
  std::string name;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (const std::size_t taken = RunDocumentOption(args, i, name); taken > 0) {
      given = true;
      i += taken - 1;
    }
  if (!given) return;
  const bool batch = IsOn(s.BatchMode);
  if (name.empty()) {
    if (!batch) {
      ui::ShowMessageBox(p, "--json: no file name follows");
      return;
    }
    platform::ErrorLine("--json", "no file name follows (- for standard output)");
    throw platform::ProgramExit{platform::ioerr::kFileNotFound};
  }
  if (name == "-" || !platform::FileExists(name) || !IsTraceFile(name)) return;
  s.RunDocumentName.clear();
  if (!batch) {
    ui::ShowMessageBox(p, "Trace file not written over: " + UpperCase(name));
    return;
  }
  platform::ErrorLine(name, "a trace file, not written over by the run document");
  throw platform::ProgramExit{platform::ioerr::kAccessDenied};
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
