// Opening, closing and reading the trace input: the file header and one frame record at a time.
#pragma once
#include <cstdint>
#include <string_view>

#include "session/program.h"
#include "ui/text.h"

namespace kv::trace {

// "Total Frame Length: n (0xHHHH) " built in place (it is written for every frame); the four
// digits are the two given bytes in the order given.
std::string_view FrameLengthText(ui::TextBuffer& buf, std::int32_t frameLength, std::uint8_t first,
                                 std::uint8_t second);

void OpenTraceInput(Program& p);
void CloseTraceInput(Program& p);
// The trace input has no byte left (a capture file: no packet left).
bool TraceInputAtEnd(Program& p);
void ReadTraceHeader(Program& p);
// True when FrameRecord holds a frame to decode; false at the end of the trace.
bool ReadFrameRecord(Program& p);

}  // namespace kv::trace
