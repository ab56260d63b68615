// The frame monitor: run-time keys and the frame views.
#pragma once
#include "session/program.h"

namespace kv::ui {

void RunKeys(Program& p);
void FrameViewHeader(Program& p);
void ShowFrameView(Program& p);

}  // namespace kv::ui
