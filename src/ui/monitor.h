// The frame monitor: run-time keys, the view headings and the three frame views with the hex dump.
#pragma once
#include "ui/program.h"

namespace kv::ui {

// Handles every key waiting in the keyboard buffer, then empties it.
void RunKeys(Program& p);
void FrameViewHeader(Program& p);
// The current frame in CurrentView: 1 decoded fields, 2 MAC list, 3 IP list, 7 top talkers.
void ShowFrameView(Program& p);

void DecodeView(Program& p);
void HexDump(Program& p);
void MacListView(Program& p);
void IpListView(Program& p);

}  // namespace kv::ui
