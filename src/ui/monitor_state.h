// View state of the frame monitor and the top talkers, and the trace list scan flag.
#pragma once
#include <array>

namespace kv {

struct MonitorState {
  int CurrentView = 1;  // 1, 2, 3 or 7
  int ListRow = 1;
  int TopTalkerLines = 7;
  int TalkerRefreshCount = 0;
  // Where the last top talkers drawing left the cursor.
  int TalkerCursorColumn = 1;
  int TalkerCursorRow = 1;
  bool TraceListScanned = false;
  std::array<int, 101> TraceOrder{};  // positions 1..100: TraceList positions in name order
};

}  // namespace kv
