// The frame records of a capture: the packet read ahead, its lengths, time stamps and kept bytes.
#include "trace/capture_source.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "trace/capture_input.h"

namespace kv::trace {
namespace {

std::int32_t ToInt32(std::uint32_t n) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int64_t PacketTime(std::int64_t second, std::int64_t nanosecond) {
  constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max() / 1000000000 - 5;
  return std::clamp<std::int64_t>(second, 0, kLastSecond) * 1000000000 +
         std::clamp<std::int64_t>(nanosecond, 0, 4294967295);
}

CaptureSource::CaptureSource(std::string name, TraceFormat format, int linkType) : name_(std::move(name)) {
  facts_.format = format;
  facts_.dataLink = linkType;
}

void CaptureSource::ShowProblem(TraceObserver& o, std::string_view reason) {
  facts_.problem = reason;
  ahead_ = false;
  ended_ = true;
  o.Problem(name_ + ": " + std::string(reason));
}

void CaptureSource::ReadHeader(LanKind& lan, Switch, TraceObserver& o) {
  // A capture that could not be opened has ended before its header.
  if (!ended_) {
    if (facts_.dataLink == DLT_EN10MB)
      lan = LanKind::Ethernet;
    else if (facts_.dataLink == DLT_IEEE802)
      lan = LanKind::TokenRing;
    else
      ShowProblem(o, "link type " + LinkTypeName(facts_.dataLink) + " not supported");
  }
  o.Step();
}

bool CaptureSource::AtEnd() {
  if (ahead_ || ended_) return !ahead_;
  // The file is not read again after its end.
  ahead_ = ReadPacket(next_);
  ended_ = !ahead_;
  return ended_;
}

ReadResult CaptureSource::Next(FrameRecord& f, LanKind, Switch debug, TraceObserver& o) {
  Passing(o, "Reading: Frame Header");
  if (AtEnd()) return facts_.cutShort ? ReadResult::CutShort : ReadResult::End;
  const CapturePacket& packet = next_;
  ahead_ = false;
  if (!facts_.timed) facts_.firstTime = packet.time;
  facts_.lastTime = packet.time;
  facts_.timed = true;
  f.Timed = true;
  f.Time = packet.time;
  o.Step();
  ++f.FrameNumber;
  f.FrameLength = ToInt32(packet.onWire);
  f.SliceLength = ToInt32(packet.captured);
  // In place of a stored length the digits show the captured length's two low bytes, low first.
  TextBuffer text;
  if (o.Watching())
    o.Stage(FrameLengthText(text, f.FrameLength, static_cast<std::uint8_t>(packet.captured & 0xFF),
                            static_cast<std::uint8_t>(packet.captured >> 8 & 0xFF)));
  Passing(o, "Reading: Frame Contents");
  // Bytes past the 2040 the record holds are dropped; SliceLength keeps the captured length.
  std::copy_n(packet.bytes, std::min<std::size_t>(packet.captured, kFrameBytesSize), f.FrameBytes.data());
  if (IsOn(debug)) {
    for (std::uint32_t i = 0; i < packet.captured; ++i) o.Step();
  }
  ++facts_.frames;
  facts_.bytes += f.FrameLength;
  return ReadResult::Frame;
}

}  // namespace kv::trace
