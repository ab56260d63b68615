// The program-wide records, owned in one place: the settings, the state of a run, and the
// screen's own state. The screen and the session take them by reference.
#pragma once
#include "core/settings.h"
#include "pipeline/run_state.h"
#include "platform/platform.h"
#include "ui/monitor_state.h"
#include "ui/progress.h"
#include "ui/window_stack.h"

namespace kv {

// The alarm tone of the duplicate address events; the last second lives for the whole program.
struct AlarmState {
  bool ToneOn = false;
  int LastSecond = 0;
};

struct Program {
  explicit Program(platform::Platform& p) : os(p) {}
  platform::Platform& os;
  platform::Screen& screen() { return os.screen; }

  SessionSettings settings;
  pipeline::RunState run;
  AlarmState alarm;
  WindowStack windows;
  MonitorState monitor;
  ui::ProgressLine progress;  // the progress line without a screen
};

}  // namespace kv
