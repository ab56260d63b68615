// Command line: positional trace and event file names, then the switches, then normalisation.
#include "session/command_line.h"

#include <unistd.h>

#include "core/text.h"
#include "platform/files.h"
#include "reports/reports.h"
#include "ui/alarm.h"
#include "ui/screen_ops.h"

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
  ui::SetColors(p, 0, 7);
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
  // 4. A first argument that names an existing file is the trace file.
  if (!args.empty() && !args[0].empty() && platform::FileExists(args[0])) {
    s.CurrentTrace.Name = Cut(args[0], kNameLength);
    s.TraceCount = 1;
    s.MarkedCount = 1;
    s.TraceList[1].Name = Cut(args[0], kNameLength);
    s.TraceList[1].Mark = FileState::On;
  }
  // 5. A second argument that is not a switch names the event log.
  s.EventFileName = "K_EVENTS.LOG";
  if (args.size() >= 2 && !args[1].empty() && !IsSwitch(args[1])) s.EventFileName = Cut(args[1], kNameLength);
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
  // 8. Switches, the first two arguments included; a later switch overrides an earlier one.
  // A switch value reads as its default unless it is exactly the other text: "ON" turns on a
  // switch that is off by default, "OFF" turns off one that is on (upper-cased, 3 characters).
  const auto onUnlessOff = [](const std::string& upper) { return SwitchOf(upper != "OFF"); };
  const auto offUnlessOn = [](const std::string& upper) { return SwitchOf(upper == "ON"); };
  for (const std::string& arg : args) {
    if (IsSwitch(arg)) {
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
    }
    ui::PollEscape(p);
  }
  // 9. Normalise (the switches were normalised as they were read).
  if (s.DisplayLines != 25 && s.DisplayLines != 50) s.DisplayLines = 50;
  // 10. The routing totals and the alarm state.
  p.run.sr = SR_Statistics{};
  ui::ResetAlarmState(p);
}

void ReportMissingTraceFile(Program& p, const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty() || IsSwitch(args[0])) return;
  if (platform::FileExists(args[0])) return;
  ui::ShowMessageBox(p, "File not found: " + UpperCase(args[0]));
}

}  // namespace kv::session
