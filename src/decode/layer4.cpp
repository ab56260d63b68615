// The layer-4 decoder: TCP (RFC 9293) and UDP (RFC 768) headers behind IPv4 and IPv6.
#include "decode/layer4.h"

#include <array>

#include "decode/header_read.h"

namespace kv::decode {
namespace {

// Where the layer-4 header starts and which it is, or L4Kind::None.
struct L4Start {
  L4Kind kind = L4Kind::None;
  int offset = 0;
};

L4Kind KindOf(std::uint8_t protocol) {
  if (protocol == static_cast<std::uint8_t>(L4Kind::Tcp)) return L4Kind::Tcp;
  if (protocol == static_cast<std::uint8_t>(L4Kind::Udp)) return L4Kind::Udp;
  return L4Kind::None;
}

L4Start FindL4(const FrameRecord& f, const DecodedFrame& d) {
  const int h = d.frame.MAC_HdrLen + d.frame.DLC_HdrLen;
  if (IsOn(d.frame.IP_Flag)) {
    // The IPv4 header's first ten bytes, as the parameters decoder read them: an IPv4 header of
    // at least five words, not a fragment.
    if (!f.Holds(h, h + 10)) return {};
    const int words = d.kept.IP_HdrWords;
    if (d.kept.IP_Version != 4 || words < 5 || d.frame.IP_FragmentOffset != 0) return {};
    return {KindOf(d.frame.IP_ProtoNum), h + words * 4};
  }
  if (IsOn(d.frame.IP6_Flag)) {
    if (IsOn(d.frame.IP6_Fragment) && d.frame.IP6_FragmentOffset != 0) return {};
    return {KindOf(d.frame.IP6_NextHeader), h + d.frame.IP6_HdrLen};
  }
  return {};
}

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

void DecodeLayer4Header(const FrameRecord& f, DecodedFrame& d) {
  const L4Start at = FindL4(f, d);
  if (at.kind == L4Kind::None) return;
  // The first 14 bytes hold every field read; bytes beyond the slice stay 0.
  std::array<std::uint8_t, 14> head{};
  if (f.Read(at.offset, head) < 4) return;
  d.frame.L4_Kind = at.kind;
  d.frame.L4_SourcePort = Be16(&head[0]);
  d.frame.L4_DestinPort = Be16(&head[2]);
  if (at.kind == L4Kind::Tcp) {
    d.frame.TCP_Seq = Be32(&head[4]);
    d.frame.TCP_Ack = Be32(&head[8]);
    d.frame.TCP_Flags = head[13];
  } else {
    d.frame.UDP_Length = Be16(&head[4]);
  }
}

}  // namespace kv::decode
