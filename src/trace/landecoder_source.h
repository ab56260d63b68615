// LANdecoder trace files (.ENF Ethernet, .TRF Token Ring) as a frame source.
#pragma once
#include <string>

#include "platform/byte_reader.h"
#include "trace/frame_source.h"

namespace kv::trace {

// A 98-byte file header, then records of a 30-byte (Ethernet) or 28-byte (Token Ring) header and
// the stored frame bytes; lengths little-endian. Reads from the open file at its start.
class LanDecoderSource final : public FrameSource {
 public:
  explicit LanDecoderSource(platform::ByteReader& file) : file_(file) { facts_.format = TraceFormat::Landecoder; }
  void ReadHeader(LanKind& lan, Switch debug, TraceObserver& o) override;
  // A file that holds no trace has no frame.
  bool AtEnd() override { return !facts_.problem.empty() || file_.AtEnd(); }
  ReadResult Next(FrameRecord& into, LanKind lan, Switch debug, TraceObserver& o) override;
  const SourceFacts& Facts() const override { return facts_; }
  std::uint64_t Position() const override { return file_.Position(); }

 private:
  // The file holds no trace: why, kept in the facts and told to the observer.
  void Refuse(std::string reason, TraceFormat format, TraceObserver& o);
  // The file ended inside a record, or a read failed there (the run-time error).
  ReadResult CutShort();
  platform::ByteReader& file_;
  SourceFacts facts_;
};

}  // namespace kv::trace
