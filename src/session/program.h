// The program-wide records, owned in one place and passed by reference to every procedure.
#pragma once
#include <string>

#include "decode/decoded_frame.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "reports/report_files.h"
#include "session/settings.h"
#include "stats/tables.h"
#include "trace/frame_record.h"
#include "trace/trace_source.h"
#include "ui/monitor_state.h"
#include "ui/window_stack.h"

namespace kv {

// Keeps the settings, the frame being worked on, the tables and the screen state of one program
// together, so procedures need only one reference. The platform is held by reference and must
// outlive this object.
struct Program {
  explicit Program(platform::Platform& p) : os(p) {}
  platform::Platform& os;
  platform::Screen& screen() { return os.screen; }

  SessionSettings settings;
  // A text, not a bool: "OFF" is a non-empty string.
  OnOff StopRequest = "OFF";

  TraceInput input;
  FrameRecord frame;
  std::string LanKind = "?";

  DecodedFrame decoded;
  SR_Statistics sr;
  LinkState link;

  Tables tables;
  AlarmState alarm;

  ReportFileSet reports;

  WindowStack windows;
  MonitorState monitor;
};

}  // namespace kv
