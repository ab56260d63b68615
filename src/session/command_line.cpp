// Command line: positional trace and event file names, then the switches, then normalisation.
#include "session/command_line.h"

#include <unistd.h>

#include "decode/decode.h"
#include "platform/files.h"
#include "reports/reports.h"
#include "session/program_frame.h"
#include "stats/stats.h"
#include "ui/screen_ops.h"
#include "ui/text.h"

namespace kv::session {
namespace {

bool IsSwitch(const std::string& arg) { return !arg.empty() && (arg[0] == '-' || arg[0] == '/'); }

std::string CurrentDirectoryName() {
  char buf[4096];
  if (getcwd(buf, sizeof buf) == nullptr) return ".";
  return Cut(buf, 255);
}

}  // namespace

void TakeDateTimeStamp(Program& p) {
  const platform::DateTime t = p.os.Now();
  using ui::TwoDigits;
  p.settings.DateTimeStamp = ui::IntToText(t.year) + "-" + TwoDigits(static_cast<std::uint16_t>(t.month)) + "-" +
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
  ui::SetColors(p, 0, 7);
  p.screen().ClearWindow();
  // 2. Initial state of the frame loop, the reader, the monitor and the selection.
  p.StopRequest = "OFF";
  p.LanKind = "?";
  p.monitor.CurrentView = 1;
  p.monitor.TraceListScanned = false;
  // 3. An empty trace list.
  for (TraceFile& f : s.TraceList) f = TraceFile{};
  s.TraceCount = 0;
  s.MarkedCount = 0;
  s.CurrentTrace.Name = "<none>";
  // 4. A first argument that names an existing file is the trace file.
  if (!args.empty() && !args[0].empty() && platform::FileExists(args[0])) {
    s.CurrentTrace.Name = Cut(args[0], kNameLength);
    s.TraceCount = 1;
    s.MarkedCount = 1;
    s.TraceList[1].Name = Cut(args[0], kNameLength);
    s.TraceList[1].Mark = "ON";
  }
  // 5. A second argument that is not a switch names the event log.
  s.EventFileName = "K_EVENTS.LOG";
  if (args.size() >= 2 && !args[1].empty() && !IsSwitch(args[1])) s.EventFileName = Cut(args[1], kNameLength);
  // 6. Trace input closed, report file set named, tables empty.
  s.CurrentTrace.Mark = "OFF";
  reports::InitReportFileSet(p);
  p.tables = Tables{};
  // 7. Switch defaults.
  s.ShowArpOps = "OFF";
  s.BatchMode = "OFF";
  s.BackgroundColor = 0;
  s.FrameDelay = 0;
  s.HaltOnSystemErrors = "OFF";
  s.TargetFrame = 0;
  s.ShowDebug = "OFF";
  s.HaltOnAlarms = "ON";
  s.DisplayLines = 50;
  s.CsvSeparator = ";";
  s.ShowHexDump = "ON";
  // 8. Switches, the first two arguments included; a later switch overrides an earlier one.
  for (const std::string& arg : args) {
    if (IsSwitch(arg)) {
      const std::string key = ui::UpperCase(arg.substr(1, 2));
      const std::string value = arg.size() > 3 ? arg.substr(3) : std::string();
      const std::string upper = Cut(ui::UpperCase(value), 3);
      const int number = ui::TextToInt(value);
      if (key == "A:") s.ShowArpOps = upper;
      else if (key == "B:") s.BatchMode = upper;
      else if (key == "E:") s.HaltOnSystemErrors = upper;
      else if (key == "G:") s.ShowDebug = upper;
      else if (key == "H:") s.HaltOnAlarms = upper;
      else if (key == "X:") s.ShowHexDump = upper;
      else if (key == "C:") s.BackgroundColor = static_cast<std::uint8_t>(number & 0xFF);
      else if (key == "D:") s.FrameDelay = static_cast<std::uint8_t>(number & 0xFF);
      else if (key == "M:") s.DisplayLines = static_cast<std::uint8_t>(number & 0xFF);
      else if (key == "F:") s.TargetFrame = static_cast<std::uint16_t>(number);
      else if (key == "S:") s.CsvSeparator = Cut(value, 3);
    }
    PollEscape(p);
  }
  // 9. Normalise.
  if (s.DisplayLines != 25 && s.DisplayLines != 50) s.DisplayLines = 50;
  for (OnOff* f : {&s.ShowArpOps, &s.ShowDebug, &s.HaltOnSystemErrors, &s.BatchMode})
    if (*f != "ON") *f = "OFF";
  for (OnOff* f : {&s.ShowHexDump, &s.HaltOnAlarms})
    if (*f != "OFF") *f = "ON";
  // 10. Per-run state of the decoders and the alarm.
  decode::ResetDecoderState(p);
  stats::ResetAlarmState(p);
}

void ReportMissingTraceFile(Program& p, const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty() || IsSwitch(args[0])) return;
  if (platform::FileExists(args[0])) return;
  ui::ShowMessageBox(p, "File not found: " + ui::UpperCase(args[0]));
}

}  // namespace kv::session
