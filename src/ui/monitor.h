// The frame monitor: run-time keys, the view headings and the three frame views with the hex dump.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "core/frame_record.h"
#include "decode/decoded_frame.h"
#include "platform/screen.h"
#include "ui/program.h"

namespace kv::ui {

// Handles every key waiting in the keyboard buffer, then empties it.
void RunKeys(Program& p);
void FrameViewHeader(Program& p);
// The current frame in CurrentView: 1 decoded fields, 2 MAC list, 3 IP list, 7 top talkers.
void ShowFrameView(Program& p);

// View 1 of the run's frame; in debug mode it pauses between the fields and the hex dump.
void DecodeView(Program& p);
// View 1 of a frame: its decoded fields on the background colour, then with -X:ON the hex dump
// of its first 96 bytes.
void DrawDecodedFields(platform::Screen& s, int background, const FrameRecord& f, const DecodedFrame& d, LanKind lan);
void DrawHexDump(platform::Screen& s, bool hexDump, const FrameRecord& f, const DecodedFrame& d);

// One line of the list views 2 (MAC) and 3 (IP), as the frame gives it.
struct ListLine {
  std::int32_t frameNumber = 0;
  bool arp = false;  // view 3: an ARP frame
  FixedText<24> destination, source;
  std::string_view kind;   // view 2: the DLC kind
  FixedText<9> protocol;   // view 2: the layer-3 protocol
  std::string_view ipName;  // view 3: the IP protocol name
};
// The frame's line of list view 2 or 3; false when the view shows no line for it.
bool TakeListLine(const FrameRecord& f, const DecodedFrame& d, int view, ListLine& line);
// The line at the list row, on the background colour; the list row moves on.
void PaintListLine(platform::Screen& s, int background, int& listRow, int view, const ListLine& line);

}  // namespace kv::ui
