// Neighbor Discovery (RFC 4861): the message type, the target and the link-layer address option.
#include "decode/nd.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kv::decode {
namespace {

constexpr std::uint8_t kRouterAdvert = 134, kNeighborSolicit = 135, kNeighborAdvert = 136;
constexpr std::uint8_t kSourceLinkOption = 1, kTargetLinkOption = 2;
constexpr int kIp6FixedHeader = 40;

// Where a message's options start: behind the fixed part (RFC 4861 4.2, 4.3, 4.4).
constexpr int OptionsStart(std::uint8_t type) { return type == kRouterAdvert ? 16 : 24; }

// The first option of type `want` in [at, end) that holds a six-byte address; an option of
// length 0 ends the walk, as it makes the message invalid.
bool FindLinkOption(const FrameRecord& f, int at, int end, std::uint8_t want, Mac& into) {
  while (at + 2 <= end) {
    const std::uint8_t type = f.Byte(at), units = f.Byte(at + 1);
    if (units == 0) return false;
    if (type == want && at + 2 + 6 <= end) {
      f.Read(at + 2, into);
      return true;
    }
    at += units * 8;
  }
  return false;
}

}  // namespace

void DecodeNdMessage(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  FrameFields& g = d.frame;
  const int h = g.MAC_HdrLen + g.DLC_HdrLen;
  std::array<std::uint8_t, 8> ip6{};  // version to hop limit
  if (f.Read(h, ip6) < 8) return;
  const int icmp = h + g.IP6_HdrLen;
  std::array<std::uint8_t, 2> head{};  // type and code
  if (f.Read(icmp, head) < 2) return;
  const std::uint8_t type = head[0];
  if (type != kRouterAdvert && type != kNeighborSolicit && type != kNeighborAdvert) return;
  // A router or a neighbor on the link sends with hop limit 255 and code 0 (RFC 4861 6.1, 7.1).
  if (head[1] != 0 || ip6[7] != 255) return;
  // The message ends where the payload length says, or earlier where the slice does.
  const int end = std::min(h + kIp6FixedHeader + (ip6[4] << 8 | ip6[5]), f.Stored());
  if (icmp + OptionsStart(type) > end) return;
  const bool watching = probe.Watching();
  if (watching) probe.Stage("Neighbor Discovery ...");
  g.ND_Type = type;
  if (type != kRouterAdvert) f.Read(icmp + 8, g.ND_Target);
  const std::uint8_t option = type == kNeighborAdvert ? kTargetLinkOption : kSourceLinkOption;
  if (FindLinkOption(f, icmp + OptionsStart(type), end, option, g.ND_LinkAddr)) g.ND_LinkOption = Switch::On;
  if (watching) probe.Stage(" ");
}

}  // namespace kv::decode
