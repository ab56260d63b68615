// The MAC layer decoder and the Token Ring source routing decoder (IEEE 802.5 routing information).
#include "decode/mac_routing.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/address.h"
#include "decode/header_read.h"
#include "decode/link_header.h"
#include "decode/mac_routing_watch.h"

namespace kv::decode {
namespace {

// Largest frame field, bits 6 to 4 of routing control byte 2.
constexpr std::array<std::uint16_t, 8> kLargestFrame = {516, 1500, 2052, 4472, 8144, 11407, 17800, 17800};
static_assert(kLargestFrame.size() == 1 << 3);

// Routing type: bits 7 to 5 of routing control byte 1, kept in place.
struct RoutingType {
  std::uint8_t bits;
  std::string_view name;
  SrTypeIndex counter;
};
constexpr RoutingType kRoutingTypes[] = {
    {0x00, "NSB", kSrNsb},
    {0x80, "ARB", kSrArb},
    {0xC0, "SRB", kSrSrb},
};

constexpr int kMaxDesignators = 8;
constexpr int kRifStart = 14;  // routing control byte 1

std::uint16_t LargestFrameSize(int code) { return kLargestFrame[static_cast<std::size_t>(code & 7)]; }

// The Token Ring routing information field, when the source address says there is one; returns
// the number of route designators read.
int DecodeRoutingField(const FrameRecord& f, DecodedFrame& d, SR_Statistics& sr) {
  // The routing information indicator: bit 7 of the first source address byte (IEEE 802.5).
  if (!(f.Byte(8) & 0x80)) return 0;
  d.frame.SR_Present = Switch::On;
  d.kept.MAC_Source[0] &= 0x7F;

  // Two bytes of routing control, then up to eight route designators of two bytes that are
  // read; bytes beyond the slice read as 0.
  std::array<std::uint8_t, 2 + 2 * kMaxDesignators> field{};
  f.Read(kRifStart, field);
  const std::uint8_t control1 = field[0];
  const std::uint8_t control2 = field[1];
  d.frame.RIF_Length = control1 & 0x1F;
  // A field below the two control bytes holds no designator.
  const int designators = d.frame.RIF_Length >= 2 ? (d.frame.RIF_Length - 2) / 2 : 0;
  d.frame.SR_Hops = static_cast<std::uint8_t>(designators > 0 ? designators - 1 : 0);

  std::array<std::uint32_t, 8>& hops = sr.SR_HopCount;
  if (d.frame.SR_Hops == 0) {
    if (IsBroadcast(d.kept.MAC_Destin)) ++hops[0];
  } else if (d.frame.SR_Hops < hops.size()) {
    ++hops[d.frame.SR_Hops];
  }
  for (const RoutingType& type : kRoutingTypes) {
    if (type.bits == (control1 & 0xE0)) {
      d.frame.SR_Type = type.name;
      ++sr.SR_TypeCount[type.counter];
    }
  }

  d.frame.SR_Direction = (control2 & 0x80) ? "reverse" : "forward";
  d.frame.SR_LFSize = LargestFrameSize((control2 >> 4) & 7);
  d.frame.MAC_HdrLen = static_cast<std::uint16_t>(kRifStart + d.frame.RIF_Length);

  // A single designator gives 0 hops and, like no designator, is not read.
  if (d.frame.SR_Hops == 0) return 0;
  const int stored = std::min(designators, kMaxDesignators);
  for (std::size_t i = 0; i < static_cast<std::size_t>(stored); ++i) {
    // Ring number: 12 bits, then bridge number: 4 bits.
    const std::uint8_t high = field[2 + 2 * i], low = field[3 + 2 * i];
    d.kept.SR_Ring[i] = static_cast<std::uint16_t>(high * 16 + low / 16);
    d.kept.SR_Bridge[i] = low & 0x0F;
  }
  return stored;
}

// A link header of another kind than the LAN's: no destination address, and a sender address
// only in a Linux cooked header that holds six bytes of it; the header's length is the
// classification's to fix.
void DecodeLinkAddresses(const FrameRecord& f, DecodedFrame& d) {
  d.frame.MAC_HdrLen = 0;
  d.frame.MAC_DestinAbsent = Switch::On;
  bool source = false;
  if (IsCooked(f.Link)) {
    const CookedLayout& at = CookedLayoutOf(f.Link);
    const int length = at.lengthBytes == 2 ? f.Word(at.lengthAt) : f.Byte(at.lengthAt);
    source = length == 6 && f.Stored() >= at.addressAt + 6;
    if (source) f.Read(at.addressAt, d.kept.MAC_Source);
  }
  d.frame.MAC_Absent = SwitchOf(!source);
}

// The MAC addresses where the LAN kind keeps them, as fields at fixed offsets; octets the slice
// does not hold keep an earlier frame's values.
template <LanKind kLan>
void ReadMacAddresses(const FrameRecord& f, DecodedFrame& d) {
  constexpr MacLayout at = LayoutOf(kLan);
  ReadFields(f, 0, Field{at.destination, d.kept.MAC_Destin}, Field{at.source, d.kept.MAC_Source});
}

}  // namespace

// Each decoder takes its fields first and then, only when someone watches, tells the watcher what
// it did.

void DecodeMac(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe) {
  if (f.Link != LinkLayer::Lan) {
    DecodeLinkAddresses(f, d);
  } else {
    d.frame.MAC_HdrLen = static_cast<std::uint16_t>(std::clamp(f.FrameLength, 0, 14));
    switch (lan) {
      case LanKind::Ethernet: ReadMacAddresses<LanKind::Ethernet>(f, d); break;
      case LanKind::TokenRing: ReadMacAddresses<LanKind::TokenRing>(f, d); break;
      case LanKind::Unknown: break;
    }
  }
  if (Watched(probe)) ShowMac(f, probe);
}

void DecodeRoutingInformation(const FrameRecord& f, LanKind lan, DecodedFrame& d, SR_Statistics& sr, Probe& probe) {
  const bool routed = lan == LanKind::TokenRing && f.Link == LinkLayer::Lan;
  const int stored = routed ? DecodeRoutingField(f, d, sr) : 0;
  if (Watched(probe)) ShowSourceRouting(f, d, probe, routed, stored);
}

}  // namespace kv::decode
