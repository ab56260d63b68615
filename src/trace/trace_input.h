// Opening, closing and reading the trace input: the file header and one frame record at a time.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/frame_record.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/values.h"
#include "trace/capture_input.h"
#include "trace/trace_observer.h"
#include "trace/trace_source.h"

namespace kv::trace {

// "Total Frame Length: n (0xHHHH) " built in place (it is written for every frame); the four
// digits are the two given bytes in the order given.
std::string_view FrameLengthText(TextBuffer& buf, std::int32_t frameLength, std::uint8_t first, std::uint8_t second);

// Opens the current trace (its Mark is the open state); a capture libpcap cannot read is a problem
// told to the observer, and gives no frame.
void OpenTraceInput(TraceInput& in, TraceFile& current, FrameRecord& f, TraceObserver& o);
void CloseTraceInput(TraceInput& in, TraceFile& current);
// The trace input has no byte left (a capture file: no packet left).
inline bool TraceInputAtEnd(TraceInput& in) { return in.capture ? CaptureAtEnd(in) : in.reader.AtEnd(); }
// The file header: the LAN kind. With debug on the bytes are read one by one, ESC checked after each.
void ReadTraceHeader(TraceInput& in, LanKind& lan, Switch debug, TraceObserver& o);
// ReadFrameRecord for a LANdecoder trace.
bool ReadLanDecoderRecord(TraceInput& in, FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o);
// True when FrameRecord holds a frame to decode; false at the end of the trace.
inline bool ReadFrameRecord(TraceInput& in, FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o) {
  return in.capture ? ReadCaptureRecord(in, f, debug, o) : ReadLanDecoderRecord(in, f, lan, debug, o);
}
// The share of the open trace input read so far, 0 to 1.
double TraceInputShare(const TraceInput& in);

}  // namespace kv::trace
