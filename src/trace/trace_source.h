// The open trace input: the file being read and the frame source that reads its format.
#pragma once
#include <memory>
#include <string>

#include "platform/byte_reader.h"
#include "trace/capture_input.h"
#include "trace/frame_source.h"

namespace kv {
namespace trace {
class GzipStream;
}  // namespace trace

struct TraceInput {
  explicit TraceInput(trace::PcapRecords pcapRecords = trace::PcapRecords::Direct) : pcapRecords(pcapRecords) {}
  const trace::PcapRecords pcapRecords;
  std::string name;  // as the run names it, for messages
  platform::ByteReader file;
  std::unique_ptr<trace::FrameSource> source;  // while the file is open; reads from `file`
  const trace::GzipStream* gzip = nullptr;     // the file's filter while a compressed file is open
  // What the source found, kept after the file is closed until the next opens; the sizes and
  // what cut a compressed file short are added at the close.
  SourceFacts facts;
};

// What the source of the trace input found so far, or found in the file last closed.
inline const SourceFacts& TraceInputFacts(const TraceInput& in) { return in.source ? in.source->Facts() : in.facts; }

}  // namespace kv
