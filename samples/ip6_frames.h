// Builders for today's LAN frames: 802.1Q / 802.1ad tags, IPv6 with extension headers, ICMPv6 and
// Neighbor Discovery, UDP and TCP over IPv6, and PPPoE with its PPP control protocols.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "ip_frames.h"

namespace samples {

constexpr std::uint16_t kTypeIp6 = 0x86DD;
constexpr std::uint16_t kTypeVlan = 0x8100;      // IEEE 802.1Q customer tag
constexpr std::uint16_t kTypeService = 0x88A8;   // IEEE 802.1ad service tag (QinQ outer tag)
constexpr std::uint16_t kTypePppoeDiscovery = 0x8863;
constexpr std::uint16_t kTypePppoeSession = 0x8864;

// A tag in front of the Ethernet type: its TPID (0x8100 or 0x88A8), priority and VLAN id.
struct VlanTag {
  std::uint16_t tpid = kTypeVlan;
  std::uint8_t priority = 0;
  std::uint16_t vid = 0;
};

// Ethernet II with the tags in order, outermost first; padded to 60 bytes.
Bytes ethernet_tagged(const Mac& dst, const Mac& src, const std::vector<VlanTag>& tags, std::uint16_t type,
                      const Bytes& payload);

struct Ip6 {
  std::array<std::uint8_t, 16> octet{};
  friend bool operator==(const Ip6&, const Ip6&) = default;
};

void put(Bytes& out, const Ip6& address);

// An address from a /64 prefix (its first eight bytes) and the modified EUI-64 of a MAC address.
Ip6 eui64_address(const std::array<std::uint8_t, 8>& prefix, const Mac& mac);
Ip6 link_local(const Mac& mac);
// An address of the prefix with a small interface id (::1, ::53).
Ip6 prefixed(const std::array<std::uint8_t, 8>& prefix, std::uint16_t interface_id);
Ip6 solicited_node(const Ip6& target);
// 33-33 and the last four bytes of the multicast group.
Mac multicast_mac(const Ip6& group);

constexpr Ip6 kAllNodes{{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}};
constexpr Ip6 kAllRouters{{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02}};
constexpr Ip6 kAllMldRouters{{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x16}};
constexpr Ip6 kUnspecified{};

constexpr std::uint8_t kNextHopByHop = 0, kNextTcp = 6, kNextUdp = 17, kNextFragment = 44, kNextIcmp6 = 58,
                       kNextNone = 59, kNextDestination = 60;

// An extension header as it goes on the wire, without its first byte (the next header), which the
// datagram builder fills in: hop-by-hop and destination options, a fragment header.
struct Ip6Extension {
  std::uint8_t kind = kNextHopByHop;
  Bytes body;  // from the length byte on
};

Ip6Extension hop_by_hop_router_alert();
Ip6Extension destination_padding();
Ip6Extension fragment_header(std::uint16_t offset_bytes, bool more, std::uint32_t identification);

// An IPv6 datagram: the fixed header, the extension headers in order, then `payload` of type
// `protocol`. The payload length counts everything behind the fixed header.
Bytes ipv6(const Ip6& src, const Ip6& dst, std::uint8_t hop_limit, std::uint8_t protocol, const Bytes& payload,
           const std::vector<Ip6Extension>& extensions = {});

// Upper-layer checksums over the IPv6 pseudo-header (RFC 8200 8.1).
Bytes udp6(const Ip6& src, const Ip6& dst, std::uint16_t src_port, std::uint16_t dst_port, const Bytes& data);
Bytes tcp6(const Ip6& src, const Ip6& dst, const TcpSegment& segment, const Bytes& data);
Bytes icmp6(const Ip6& src, const Ip6& dst, std::uint8_t type, std::uint8_t code, const Bytes& body);

constexpr std::uint8_t kIcmp6EchoRequest = 128, kIcmp6EchoReply = 129, kIcmp6MldReport = 143,
                       kIcmp6RouterSolicit = 133, kIcmp6RouterAdvert = 134, kIcmp6NeighborSolicit = 135,
                       kIcmp6NeighborAdvert = 136;

// ICMPv6 bodies (behind type, code and checksum), RFC 4861.
Bytes echo6_body(std::uint16_t identifier, std::uint16_t sequence, const Bytes& data);
// A solicitation; with `source` unset (duplicate address detection) it carries no link-layer option.
Bytes neighbor_solicit_body(const Ip6& target, const Mac* source);
Bytes neighbor_advert_body(const Ip6& target, const Mac& target_mac, bool router, bool solicited);
Bytes router_solicit_body(const Mac& source);
Bytes router_advert_body(const Mac& router, const std::array<std::uint8_t, 8>& prefix, std::uint32_t mtu);
// MLDv2 report (RFC 3810): one change-to-exclude record for the group.
Bytes mld_report_body(const Ip6& group);

// DNS over any transport: a question for a name's AAAA record and its answer.
Bytes dns_query_aaaa(std::uint16_t id, std::string_view name);
Bytes dns_answer_aaaa(std::uint16_t id, std::string_view name, const std::vector<Ip6>& addresses, std::uint32_t ttl);

// RFC 2516. Discovery packets carry tags; session packets a PPP protocol number and its data.
constexpr std::uint8_t kPadi = 0x09, kPado = 0x07, kPadr = 0x19, kPads = 0x65, kPadt = 0xA7;
constexpr std::uint16_t kPppLcp = 0xC021, kPppIpcp = 0x8021, kPppIpv6cp = 0x8057, kPppIp = 0x0021,
                        kPppIp6 = 0x0057;

struct PppoeTag {
  std::uint16_t type = 0;
  Bytes value;
};
constexpr std::uint16_t kTagServiceName = 0x0101, kTagAcName = 0x0102, kTagHostUniq = 0x0103,
                        kTagAcCookie = 0x0104;

Bytes pppoe_discovery(std::uint8_t code, std::uint16_t session, const std::vector<PppoeTag>& tags);
Bytes pppoe_session(std::uint16_t session, std::uint16_t protocol, const Bytes& data);

// A PPP control packet (LCP, IPCP, IPV6CP): code, identifier, length, then its data.
Bytes ppp_control(std::uint8_t code, std::uint8_t identifier, const Bytes& data);
constexpr std::uint8_t kConfRequest = 1, kConfAck = 2, kTermRequest = 5, kTermAck = 6, kEchoRequest = 9,
                       kEchoReply = 10;
// A configuration option: type, length, value.
Bytes ppp_option(std::uint8_t type, const Bytes& value);

}  // namespace samples
