// The frame records of a capture: the packet read ahead, its lengths, time stamps and kept bytes.
#include "trace/capture_source.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "trace/capture_input.h"
#include "trace/link_types.h"

namespace kv::trace {
namespace {

std::int32_t ToInt32(std::uint32_t n) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

CaptureSource::CaptureSource(std::string name, TraceFormat format, int linkType) : name_(std::move(name)) {
  facts_.format = format;
  facts_.dataLink = linkType;
}

void CaptureSource::ShowProblem(TraceObserver& o, std::string_view reason) {
  ownProblem_ = reason;
  facts_.problem = reason;
  ahead_ = false;
  ended_ = true;
  o.Problem(name_ + ": " + std::string(reason));
}

const SourceFacts& CaptureSource::Facts() const {
  if (skippedLately_) {
    std::string text = ownProblem_;
    for (const LinkTypeCount& c : facts_.undecoded) {
      if (!text.empty()) text += "; ";
      text += SkippedText(c.linkType) + " (" + std::to_string(c.frames) + (c.frames == 1 ? " frame" : " frames") +
              " skipped)";
    }
    facts_.problem = std::move(text);
    skippedLately_ = false;
  }
  return facts_;
}

void CaptureSource::Skip(const CapturePacket& packet, TraceObserver& o) {
  skippedLately_ = true;
  for (LinkTypeCount& c : facts_.undecoded) {
    if (c.linkType == packet.linkType) {
      ++c.frames;
      return;
    }
  }
  facts_.undecoded.push_back({packet.linkType, 1});
  o.Problem(name_ + ": " + SkippedText(packet.linkType));
}

std::string CaptureSource::SkippedText(int linkType) const {
  const LinkTypeUse use = UseOfLinkType(linkType);
  if (!use.decoded || lan_ == LanKind::Unknown) return "link type " + LinkTypeName(linkType) + " not supported";
  return "link type " + LinkTypeName(linkType) + " not read in a capture of " +
         (lan_ == LanKind::TokenRing ? "Token Ring" : "Ethernet") + " frames";
}

void CaptureSource::ReadHeader(LanKind& lan, Switch, TraceObserver& o) {
  // A capture that could not be opened has ended before its header. A link type that is not
  // decoded leaves the LAN kind as it was; its packets are skipped.
  const LinkTypeUse use = UseOfLinkType(facts_.dataLink);
  if (!ended_ && use.decoded) lan = lan_ = use.lan;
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
  if (AtEnd()) return End();
  Probe& probe = o;  // found once: the probe is a virtual base of the observer
  Passing(probe, "Reading: Frame Header");
  LinkTypeUse use;
  for (;;) {
    if (AtEnd()) return End();
    use = UseOfLinkType(next_.linkType);
    ahead_ = false;
    if (use.decoded && use.lan == lan_) break;
    Skip(next_, o);
  }
  const CapturePacket& packet = next_;
  if (packet.timed) {
    if (!facts_.timed) facts_.firstTime = packet.time;
    facts_.lastTime = packet.time;
    facts_.timed = true;
  }
  f.Timed = packet.timed;
  f.Time = packet.time;
  if (probe.EveryByte()) probe.Step();  // the record header's ESC check
  ++f.FrameNumber;
  f.FrameLength = ToInt32(packet.onWire);
  f.SliceLength = ToInt32(packet.captured);
  if (probe.Watching()) {
    // In place of a stored length the digits show the captured length's two low bytes, low first.
    TextBuffer text;
    probe.Stage(FrameLengthText(text, f.FrameLength, static_cast<std::uint8_t>(packet.captured & 0xFF),
                                static_cast<std::uint8_t>(packet.captured >> 8 & 0xFF)));
    probe.Stage("Reading: Frame Contents");
  }
  // Bytes past the 2040 the record holds are dropped; SliceLength keeps the captured length.
  std::copy_n(packet.bytes, std::min<std::size_t>(packet.captured, kFrameBytesSize), f.FrameBytes.data());
  if (IsOn(debug)) {
    for (std::uint32_t i = 0; i < packet.captured; ++i) probe.Step();
  }
  f.Link = use.link;
  if (HasNoMac(use.link)) ++facts_.framesWithoutMac;
  ++facts_.frames;
  facts_.bytes += f.FrameLength;
  return ReadResult::Frame;
}

}  // namespace kv::trace
