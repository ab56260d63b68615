// The trace input: the file opened, its frame source chosen, and every read passed to it.
#include "trace/trace_input.h"

#include <algorithm>

#include "platform/runtime_error.h"
#include "trace/capture_input.h"
#include "trace/gzip_stream.h"
#include "trace/landecoder_source.h"

namespace kv::trace {
namespace {

// Reading a trace input that is not open is the run-time error of a file not open.
FrameSource& SourceOf(TraceInput& in) {
  if (!in.source) platform::RuntimeError(platform::ioerr::kFileNotOpen, in.name, "file not open");
  return *in.source;
}

}  // namespace

void OpenTraceInput(TraceInput& in, TraceFile& current, FrameRecord& f, TraceObserver& o) {
  if (current.Mark != FileState::Off) return;
  in.name = current.Name;
  in.source.reset();
  in.facts = SourceFacts{};
  in.facts.format = TraceFormat::Landecoder;
  in.gzip = nullptr;
  in.file.Open(current.Name);
  // A compressed file is read as the bytes it holds, whatever its format.
  if (IsCompressedStart(in.file.Peek())) {
    auto gzip = std::make_unique<GzipStream>();
    in.gzip = gzip.get();
    in.file.Filter(std::move(gzip));
  }
  f.Link = LinkLayer::Lan;  // until a capture's source says otherwise
  if (IsCaptureStart(in.file.Peek()))
    in.source = OpenCaptureSource(in.file, in.name, in.pcapRecords, f, o);
  else
    in.source = std::make_unique<LanDecoderSource>(in.file);
  current.Mark = FileState::On;
}

void CloseTraceInput(TraceInput& in, TraceFile& current) {
  if (current.Mark != FileState::On) return;
  if (in.source) in.facts = in.source->Facts();
  in.facts.fileBytes = in.file.Size();
  in.facts.dataBytes = in.file.Position();
  in.facts.compressed = in.gzip != nullptr;
  // Damaged or unfinished gzip data is what cut the file short, wherever the frames ended.
  if (in.gzip && !in.gzip->Problem().empty()) {
    in.facts.cutShort = true;
    in.facts.cutReason = in.gzip->Problem();
  }
  in.gzip = nullptr;
  in.source.reset();  // before the file it reads from
  in.file.Close();
  current.Mark = FileState::Off;
}

bool TraceInputAtEnd(TraceInput& in) { return SourceOf(in).AtEnd(); }

void ReadTraceHeader(TraceInput& in, LanKind& lan, Switch debug, TraceObserver& o) {
  if (IsOn(debug)) o.HeaderStart();
  SourceOf(in).ReadHeader(lan, debug, o);
  if (IsOn(debug)) o.HeaderEnd(lan);
}

bool ReadFrameRecord(TraceInput& in, FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o) {
  return SourceOf(in).Next(f, lan, debug, o) == ReadResult::Frame;
}

double TraceInputShare(const TraceInput& in) {
  const std::uint64_t position = in.gzip ? in.gzip->Consumed() : in.source ? in.source->Position() : in.file.Position();
  const std::uint64_t size = in.file.Size();
  return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(position) / static_cast<double>(size));
}

}  // namespace kv::trace
