// Neighbor Discovery frames for the tests: ICMPv6 router advertisements, solicitations and
// advertisements behind an IPv6 header on Ethernet, with VLAN tags when asked.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "support/trace_builder.h"

namespace kv::test::nd {

inline Bytes Word16(unsigned v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)}; }

// 2001:db8::k, fe80::k and the unspecified address ::.
inline Bytes Global(unsigned k) { return Concat({{0x20, 0x01, 0x0d, 0xb8}, Repeat(0, 10), Word16(k)}); }
inline Bytes LinkLocal(unsigned k) { return Concat({{0xfe, 0x80}, Repeat(0, 12), Word16(k)}); }
inline const Bytes kUnspecified = Repeat(0, 16);
inline const Bytes kAllNodes = Concat({{0xff, 0x02}, Repeat(0, 13), {0x01}});
inline const Bytes kAllNodesMac = {0x33, 0x33, 0x00, 0x00, 0x00, 0x01};

// A link-layer address option (RFC 4861 4.6.1): type 1 source, 2 target; length in 8-byte units.
inline Bytes LinkOption(std::uint8_t type, const Bytes& mac, std::uint8_t units = 1) {
  return Concat({{type, units}, mac, Repeat(0, units > 1 ? units * 8u - 8u : 0u)});
}

// The ICMPv6 messages, checksum 0 (not checked).
inline Bytes Advertisement(const Bytes& target, const Bytes& options, std::uint8_t code = 0) {
  return Concat({{136, code, 0, 0, 0x60, 0, 0, 0}, target, options});
}
inline Bytes Solicitation(const Bytes& target, const Bytes& options) {
  return Concat({{135, 0, 0, 0, 0, 0, 0, 0}, target, options});
}
inline Bytes RouterAdvertisement(const Bytes& options) {
  return Concat({{134, 0, 0, 0, 64, 0, 0x07, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}, options});
}

// `icmp` in an IPv6 packet from `source` to all nodes, sent by `mac`, inside the VLAN tags given
// (outermost first).
inline Bytes NdFrame(const Bytes& mac, const Bytes& source, const Bytes& icmp, std::initializer_list<unsigned> vlans = {},
                     std::uint8_t hopLimit = 255) {
  Bytes inner = Concat({{0x60, 0, 0, 0}, Word16(static_cast<unsigned>(icmp.size())), {58, hopLimit}, source, kAllNodes,
                        icmp});
  Bytes tags;
  const unsigned count = static_cast<unsigned>(vlans.size());
  unsigned i = 0;
  for (unsigned id : vlans) {
    tags = Concat({tags, Word16(id), Word16(++i == count ? 0x86DD : 0x8100)});
  }
  if (count == 0) return EthernetFrame(kAllNodesMac, mac, 0x86DD, inner);
  return EthernetFrame(kAllNodesMac, mac, 0x8100, Concat({tags, inner}));
}

}  // namespace kv::test::nd
