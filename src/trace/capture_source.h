// What every capture of the pcap family reads alike: one packet per frame record, the link type
// giving the LAN kind; the packets come from the source of the file's own format.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "trace/frame_source.h"

namespace kv::trace {

// A packet: its lengths, its time stamp (nanoseconds since 1970), the captured bytes that are
// kept (at most kFrameBytesSize of them need be there) and its interface's link type.
struct CapturePacket {
  std::uint32_t captured = 0, onWire = 0;
  std::int64_t time = 0;
  const std::uint8_t* bytes = nullptr;
  int linkType = -1;  // libpcap's DLT number
  bool timed = true;  // false for a packet block without a time stamp (pcapng's simple one)
};

// A time stamp in nanoseconds since 1970. A damaged or far one is held to what they can count
// (up to the year 2262), so that sums of them cannot overflow.
constexpr std::int64_t PacketTime(std::int64_t second, std::int64_t nanosecond) {
  constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max() / 1000000000 - 5;
  return std::clamp<std::int64_t>(second, 0, kLastSecond) * 1000000000 +
         std::clamp<std::int64_t>(nanosecond, 0, 4294967295);
}

// A packet of a link type that is not decoded, or of the other LAN kind than the file's, is no
// frame: it is counted by its link type, and the first of each type is a problem told to the
// observer.
class CaptureSource : public FrameSource {
 public:
  // Sets the LAN kind from the link type of the file (its first interface).
  void ReadHeader(LanKind& lan, Switch debug, TraceObserver& o) override;
  // Reads the next packet ahead to find out.
  bool AtEnd() final;
  ReadResult Next(FrameRecord& into, LanKind lan, Switch debug, TraceObserver& o) override;
  // The problem text names the link types skipped with their counts.
  const SourceFacts& Facts() const override;

 protected:
  CaptureSource(std::string name, TraceFormat format, int linkType);
  // The next packet, its bytes valid until the next call; false at the end of the file, with
  // facts_.cutShort set when the file ended inside a packet or was damaged there.
  virtual bool ReadPacket(CapturePacket& into) = 0;
  // A capture that cannot be read: kept in the facts, told to the observer; no packet is read.
  void ShowProblem(TraceObserver& o, std::string_view reason);
  mutable SourceFacts facts_;  // the problem text is made anew when it is asked for

 private:
  // No packet left: the end of the file, or a capture cut short.
  ReadResult End() const { return facts_.cutShort ? ReadResult::CutShort : ReadResult::End; }
  // A packet that is no frame, counted.
  void Skip(const CapturePacket& packet, TraceObserver& o);
  // Why packets of the link type are no frames.
  std::string SkippedText(int linkType) const;
  std::string name_;  // for the problem text
  LanKind lan_ = LanKind::Unknown;  // the file's, from its link type
  std::string ownProblem_;  // a problem of the file itself, before the link types skipped
  mutable bool skippedLately_ = false;  // a packet was skipped since the problem text was made
  CapturePacket next_;
  bool ahead_ = false;  // next_ holds the packet read ahead
  bool ended_ = false;  // no further packet: the end, a capture cut short, or a problem
};

}  // namespace kv::trace
