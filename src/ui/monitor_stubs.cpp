// Placeholder frame monitor until the monitor unit exists: ESC asks to stop the run.
#include "ui/menu.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"

namespace kv::ui {
void RunKeys(Program& p) {
  while (p.os.KeyWaiting()) {
    const int k = ReadKey(p);
    if (k == 27 && ConfirmExit(p)) p.StopRequest = "ON";
  }
}
void FrameViewHeader(Program&) {}
void ShowFrameView(Program&) {}
}  // namespace kv::ui
