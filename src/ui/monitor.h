// The frame monitor: run-time keys, the view headings and the three frame views with the hex dump.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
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

// One line of the list views 2 (MAC) and 3 (IP), as the frame gives it.
struct ListLine {
  std::int32_t frameNumber = 0;
  bool arp = false;  // view 3: an ARP frame
  FixedText<24> destination, source;
  std::string_view kind;   // view 2: the DLC kind
  FixedText<9> protocol;   // view 2: the layer-3 protocol
  std::string_view ipName;  // view 3: the IP protocol name
};
// The current frame's line of list view 2 or 3; false when the view shows no line for it.
bool TakeListLine(const Program& p, int view, ListLine& line);
void PaintListLine(Program& p, int view, const ListLine& line);

}  // namespace kv::ui
