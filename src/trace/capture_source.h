// What every capture of the pcap family reads alike: one packet per frame record, the link type
// giving the LAN kind; the packets come from the source of the file's own format.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "trace/frame_source.h"

namespace kv::trace {

// A packet: its lengths, its time stamp (nanoseconds since 1970) and the captured bytes that are
// kept (at most kFrameBytesSize of them need be there).
struct CapturePacket {
  std::uint32_t captured = 0, onWire = 0;
  std::int64_t time = 0;
  const std::uint8_t* bytes = nullptr;
};

// A time stamp in nanoseconds since 1970. A damaged or far one is held to what they can count
// (up to the year 2262), so that sums of them cannot overflow.
std::int64_t PacketTime(std::int64_t second, std::int64_t nanosecond);

class CaptureSource : public FrameSource {
 public:
  // Sets the LAN kind from the link type; any other link type is a problem and gives no frame.
  void ReadHeader(LanKind& lan, Switch debug, TraceObserver& o) override;
  // Reads the next packet ahead to find out.
  bool AtEnd() override;
  ReadResult Next(FrameRecord& into, LanKind lan, Switch debug, TraceObserver& o) override;
  const SourceFacts& Facts() const override { return facts_; }

 protected:
  CaptureSource(std::string name, TraceFormat format, int linkType);
  // The next packet, its bytes valid until the next call; false at the end of the file, with
  // facts_.cutShort set when the file ended inside a packet or was damaged there.
  virtual bool ReadPacket(CapturePacket& into) = 0;
  // A capture that cannot be read: kept in the facts, told to the observer; no packet is read.
  void ShowProblem(TraceObserver& o, std::string_view reason);
  SourceFacts facts_;

 private:
  std::string name_;  // for the problem text
  CapturePacket next_;
  bool ahead_ = false;  // next_ holds the packet read ahead
  bool ended_ = false;  // no further packet: the end, a capture cut short, or a problem
};

}  // namespace kv::trace
