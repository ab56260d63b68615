// Where the link headers of captures without a LAN MAC header keep their fields.
#pragma once
#include <cstdint>

#include "core/values.h"

namespace kv::decode {

// A Linux cooked capture header: the sender's address length and address, the protocol (an
// Ethernet type, or below 0x0600 an 802.3 length-like value) and where the payload starts.
struct CookedLayout {
  int lengthAt;
  int lengthBytes;  // the address length field's size: 2 (SLL) or 1 (SLL2)
  int addressAt;
  int typeAt;
  int payloadAt;
};
inline constexpr CookedLayout kSll{4, 2, 6, 14, 16};
inline constexpr CookedLayout kSll2{11, 1, 12, 0, 20};

constexpr bool IsCooked(LinkLayer link) { return link == LinkLayer::LinuxCooked || link == LinkLayer::LinuxCooked2; }
constexpr const CookedLayout& CookedLayoutOf(LinkLayer link) { return link == LinkLayer::LinuxCooked2 ? kSll2 : kSll; }

// The BSD loopback header: a four-byte address family.
inline constexpr int kLoopbackHeader = 4;

}  // namespace kv::decode
