// Opening, closing and reading the trace input: the file header and one frame record at a time.
#pragma once
#include <string>

#include "core/frame_record.h"
#include "core/settings.h"
#include "core/values.h"
#include "trace/trace_observer.h"
#include "trace/trace_source.h"

namespace kv::trace {

// Why the named file cannot be read as a trace before a byte of it is read ("is a directory",
// "is not a regular file", "cannot be opened (Permission denied)"); empty when it can be read.
std::string UnreadableReason(const std::string& name);
// Opens the current trace (its Mark is the open state) with the source its first bytes call for:
// a capture of the pcap family by its magic number, whatever the file's name, else a LANdecoder
// trace. A file that cannot be read, or a capture libpcap cannot read, is a problem told to the
// observer, and gives no frame.
void OpenTraceInput(TraceInput& in, TraceFile& current, FrameRecord& f, TraceObserver& o);
void CloseTraceInput(TraceInput& in, TraceFile& current);
// The run-time error of reading a trace input that is not open.
[[noreturn]] void NotOpen(const TraceInput& in);
inline FrameSource& SourceOf(TraceInput& in) {
  if (!in.source) NotOpen(in);
  return *in.source;
}
// The trace input has no frame left (a LANdecoder trace: no byte left).
inline bool TraceInputAtEnd(TraceInput& in) { return SourceOf(in).AtEnd(); }
// The file header: the LAN kind. With debug on the bytes are read one by one, ESC checked after each.
void ReadTraceHeader(TraceInput& in, LanKind& lan, Switch debug, TraceObserver& o);
// True when FrameRecord holds a frame to decode; false at the end of the trace.
inline bool ReadFrameRecord(TraceInput& in, FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o) {
  return SourceOf(in).Next(f, lan, debug, o) == ReadResult::Frame;
}
// The share of the open trace input read so far, 0 to 1.
double TraceInputShare(const TraceInput& in);

}  // namespace kv::trace
