// View state of the frame monitor and the top talkers, and the trace list scan flag.
#pragma once

namespace kv {

struct MonitorState {
  int CurrentView = 1;  // 1, 2, 3 or 7
  int ListRow = 1;
  int TopTalkerLines = 7;
  int TalkerRefreshCount = 0;
  bool TraceListScanned = false;
};

}  // namespace kv
