// Today's frame builders: tags, IPv6 and its extension headers, ICMPv6, DNS AAAA, PPPoE and PPP.
#include "ip6_frames.h"

#include <stdexcept>

namespace samples {

// Each tag's TPID stands where an untagged frame has its type, so a parser steps through the tags
// until it meets the real type behind the last one. With no tags the result is plain Ethernet II.
Bytes ethernet_tagged(const Mac& dst, const Mac& src, const std::vector<VlanTag>& tags, std::uint16_t type,
                      const Bytes& payload) {
  Bytes out;
  put(out, dst);
  put(out, src);
  for (const VlanTag& t : tags) {
    put16(out, t.tpid);
    // The mask keeps a VLAN id to 12 bits so that it can't spill into the priority; bit 12, drop
    // eligible, stays 0. Priority 5 and id 100 give 0xA064.
    put16(out, static_cast<std::uint16_t>(t.priority << 13 | (t.vid & 0x0FFF)));
  }
  put16(out, type);
  put(out, payload);
  // The tags count towards the minimum: behind one tag (18 bytes of header), payloads under 42
  // bytes are padded.
  if (out.size() < 60) out.resize(60, 0);
  return out;
}

void put(Bytes& out, const Ip6& address) { out.insert(out.end(), address.octet.begin(), address.octet.end()); }

// MAC 00-11-22-33-44-55 becomes the interface id 0211:22FF:FE33:4455: FF FE goes between the two
// halves of the MAC.
Ip6 eui64_address(const std::array<std::uint8_t, 8>& prefix, const Mac& mac) {
  Ip6 a;
  for (std::size_t i = 0; i < 8; ++i) a.octet[i] = prefix[i];
  const auto& m = mac.octet;
  a.octet[8] = static_cast<std::uint8_t>(m[0] ^ 0x02);  // the universal/local bit, inverted
  a.octet[9] = m[1];
  a.octet[10] = m[2];
  a.octet[11] = 0xFF;
  a.octet[12] = 0xFE;
  a.octet[13] = m[3];
  a.octet[14] = m[4];
  a.octet[15] = m[5];
  return a;
}

Ip6 link_local(const Mac& mac) { return eui64_address({0xFE, 0x80, 0, 0, 0, 0, 0, 0}, mac); }

// Octets 8 to 13 keep the zeros Ip6 starts with, so an id of 0x53 ends the address in ::53.
Ip6 prefixed(const std::array<std::uint8_t, 8>& prefix, std::uint16_t interface_id) {
  Ip6 a;
  for (std::size_t i = 0; i < 8; ++i) a.octet[i] = prefix[i];
  a.octet[14] = static_cast<std::uint8_t>(interface_id >> 8);
  a.octet[15] = static_cast<std::uint8_t>(interface_id);
  return a;
}

// Only the low 24 bits of the target survive, so addresses that share them share a group: a target
// ending in 33:4455 gives ff02::1:ff33:4455, which multicast_mac turns into 33-33-FF-33-44-55.
Ip6 solicited_node(const Ip6& target) {
  Ip6 a{{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF, 0, 0, 0}};
  a.octet[13] = target.octet[13];
  a.octet[14] = target.octet[14];
  a.octet[15] = target.octet[15];
  return a;
}

Mac multicast_mac(const Ip6& group) {
  return mac(0x33, 0x33, group.octet[12], group.octet[13], group.octet[14], group.octet[15]);
}

Ip6Extension hop_by_hop_router_alert() {
  // Length 0 (8 bytes); router alert for MLD (RFC 2711), then a PadN of two bytes.
  return {kNextHopByHop, {0x00, 0x05, 0x02, 0x00, 0x00, 0x01, 0x00}};
}

Ip6Extension destination_padding() {
  // Length 0: a PadN option filling the six bytes.
  return {kNextDestination, {0x00, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00}};
}

Ip6Extension fragment_header(std::uint16_t offset_bytes, bool more, std::uint32_t identification) {
  if (offset_bytes % 8 != 0) throw std::invalid_argument("fragment offset not a multiple of 8");
  Ip6Extension e{kNextFragment, {}};
  put8(e.body, 0);
  // The field holds the offset in units of 8 bytes, shifted left by 3, which equals the byte
  // offset itself; the check above keeps the low three bits free for the flag. Offset 1480 with
  // more to come gives 0x05C9.
  put16(e.body, static_cast<std::uint16_t>(offset_bytes | (more ? 1 : 0)));
  put32(e.body, identification);
  return e;
}

// Next-header values form a chain: each header names the one behind it, and the last names
// `protocol`. With a hop-by-hop header before ICMPv6, the fixed header says 0 and the extension
// says 58.
Bytes ipv6(const Ip6& src, const Ip6& dst, std::uint8_t hop_limit, std::uint8_t protocol, const Bytes& payload,
           const std::vector<Ip6Extension>& extensions) {
  std::size_t length = payload.size();
  // The 1 is the next-header byte, which `body` leaves out.
  for (const Ip6Extension& e : extensions) length += 1 + e.body.size();
  if (length > 0xFFFF) throw std::invalid_argument("IPv6 payload too long");
  Bytes out;
  // Version 6, with traffic class and flow label 0.
  put32(out, 0x60000000);
  put16(out, static_cast<std::uint16_t>(length));
  put8(out, extensions.empty() ? protocol : extensions.front().kind);
  put8(out, hop_limit);
  put(out, src);
  put(out, dst);
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    put8(out, i + 1 < extensions.size() ? extensions[i + 1].kind : protocol);
    put(out, extensions[i].body);
  }
  put(out, payload);
  return out;
}

namespace {
// `protocol` is the upper-layer protocol even when extension headers precede it. The 40 bytes are
// an even number, so the caller's sum over the segment goes on at a 16-bit boundary.
std::uint32_t pseudo_header_sum6(const Ip6& src, const Ip6& dst, std::uint8_t protocol, std::size_t length) {
  Bytes pseudo;
  put(pseudo, src);
  put(pseudo, dst);
  put32(pseudo, static_cast<std::uint32_t>(length));
  put16(pseudo, 0);
  put8(pseudo, 0);
  put8(pseudo, protocol);
  return ones_complement_sum(pseudo.data(), pseudo.size());
}
}  // namespace

Bytes udp6(const Ip6& src, const Ip6& dst, std::uint16_t src_port, std::uint16_t dst_port, const Bytes& data) {
  Bytes out;
  put16(out, src_port);
  put16(out, dst_port);
  put16(out, static_cast<std::uint16_t>(8 + data.size()));
  put16(out, 0);
  put(out, data);
  const std::uint16_t sum = internet_checksum(out.data(), out.size(), pseudo_header_sum6(src, dst, kNextUdp, out.size()));
  // A UDP checksum of 0 means none was computed, which IPv6 doesn't normally allow; 0xFFFF is the
  // same value in ones' complement.
  set16(out, 6, sum == 0 ? 0xFFFF : sum);
  return out;
}

Bytes tcp6(const Ip6& src, const Ip6& dst, const TcpSegment& s, const Bytes& data) {
  // The IPv4 builder lays out the segment; only the pseudo-header differs.
  Bytes out = tcp(Ip4{}, Ip4{}, s, data);
  // The sum runs over the checksum field too, so the IPv4 result must be cleared first or it would
  // be counted in.
  set16(out, 16, 0);
  set16(out, 16, internet_checksum(out.data(), out.size(), pseudo_header_sum6(src, dst, kNextTcp, out.size())));
  return out;
}

Bytes icmp6(const Ip6& src, const Ip6& dst, std::uint8_t type, std::uint8_t code, const Bytes& body) {
  Bytes out{type, code, 0, 0};
  put(out, body);
  // Unlike ICMP for IPv4, the checksum covers the pseudo-header, so the addresses must be those
  // the datagram is sent with.
  set16(out, 2, internet_checksum(out.data(), out.size(), pseudo_header_sum6(src, dst, kNextIcmp6, out.size())));
  return out;
}

Bytes echo6_body(std::uint16_t identifier, std::uint16_t sequence, const Bytes& data) {
  Bytes out;
  put16(out, identifier);
  put16(out, sequence);
  put(out, data);
  return out;
}

namespace {
void put_link_option(Bytes& out, std::uint8_t type, const Mac& address) {
  put8(out, type);  // 1 source, 2 target link-layer address
  // Type, length and the 6-byte address make exactly one unit.
  put8(out, 1);     // in units of 8 bytes
  put(out, address);
}
}  // namespace

Bytes neighbor_solicit_body(const Ip6& target, const Mac* source) {
  Bytes out;
  put32(out, 0);
  put(out, target);
  if (source != nullptr) put_link_option(out, 1, *source);
  return out;
}

Bytes neighbor_advert_body(const Ip6& target, const Mac& target_mac, bool router, bool solicited) {
  Bytes out;
  // Override tells receivers to replace a link-layer address they have cached. A router answering
  // a solicitation sends 0xE0.
  put8(out, static_cast<std::uint8_t>((router ? 0x80 : 0) | (solicited ? 0x40 : 0) | 0x20));  // override set
  put8(out, 0);
  put16(out, 0);
  put(out, target);
  put_link_option(out, 2, target_mac);
  return out;
}

Bytes router_solicit_body(const Mac& source) {
  Bytes out;
  put32(out, 0);
  put_link_option(out, 1, source);
  return out;
}

// Twelve fixed bytes, then three options of 8, 8 and 32 bytes; each option's length byte must
// match what is written behind it, since receivers use it to find the next option.
Bytes router_advert_body(const Mac& router, const std::array<std::uint8_t, 8>& prefix, std::uint32_t mtu) {
  Bytes out;
  put8(out, 64);    // current hop limit
  put8(out, 0);     // no managed or other configuration
  put16(out, 1800); // router lifetime, seconds
  put32(out, 0);    // reachable time: unspecified
  put32(out, 0);    // retransmission timer: unspecified
  put_link_option(out, 1, router);
  put8(out, 5);  // MTU
  put8(out, 1);
  put16(out, 0);
  put32(out, mtu);
  put8(out, 3);  // prefix information
  put8(out, 4);
  // Prefix length in bits, matching the eight bytes of `prefix`.
  put8(out, 64);
  put8(out, 0xC0);  // on-link, autonomous
  // Valid lifetime of 30 days, then preferred lifetime of 7 days, in seconds.
  put32(out, 2592000);
  put32(out, 604800);
  put32(out, 0);
  for (std::uint8_t b : prefix) put8(out, b);
  // The prefix field is a full 16-byte address, so the lower half is filled up.
  put_zeros(out, 8);
  return out;
}

Bytes mld_report_body(const Ip6& group) {
  Bytes out;
  put16(out, 0);
  put16(out, 1);  // one record
  put8(out, 4);   // change to exclude mode: join
  put8(out, 0);
  // No sources: excluding none means listening to all senders.
  put16(out, 0);
  put(out, group);
  return out;
}

namespace {
void put_name(Bytes& out, std::string_view name) {
  while (!name.empty()) {
    const std::size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    put8(out, static_cast<std::uint8_t>(label.size()));
    put_text(out, label);
    name = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  }
  put8(out, 0);
}

void put_header(Bytes& out, std::uint16_t id, std::uint16_t flags, std::uint16_t answers) {
  put16(out, id);
  put16(out, flags);
  put16(out, 1);
  put16(out, answers);
  put16(out, 0);
  put16(out, 0);
}
}  // namespace

Bytes dns_query_aaaa(std::uint16_t id, std::string_view name) {
  Bytes out;
  put_header(out, id, 0x0100, 0);
  put_name(out, name);
  put16(out, 28);  // AAAA
  put16(out, 1);
  return out;
}

// With no addresses this is a successful response without records. The question is repeated ahead
// of the answers, and they refer back to its name.
Bytes dns_answer_aaaa(std::uint16_t id, std::string_view name, const std::vector<Ip6>& addresses, std::uint32_t ttl) {
  Bytes out;
  put_header(out, id, 0x8180, static_cast<std::uint16_t>(addresses.size()));
  put_name(out, name);
  put16(out, 28);
  put16(out, 1);
  for (const Ip6& a : addresses) {
    // Compression pointer to offset 12, where the question's name starts right behind the 12-byte
    // header.
    put16(out, 0xC00C);
    put16(out, 28);
    put16(out, 1);
    put32(out, ttl);
    put16(out, 16);
    put(out, a);
  }
  return out;
}

Bytes pppoe_discovery(std::uint8_t code, std::uint16_t session, const std::vector<PppoeTag>& tags) {
  Bytes body;
  for (const PppoeTag& t : tags) {
    put16(body, t.type);
    put16(body, static_cast<std::uint16_t>(t.value.size()));
    put(body, t.value);
  }
  Bytes out{0x11, code};  // version 1, type 1
  put16(out, session);
  // The length counts the tags only, not the 6-byte header, so they are built first.
  put16(out, static_cast<std::uint16_t>(body.size()));
  put(out, body);
  return out;
}

Bytes pppoe_session(std::uint16_t session, std::uint16_t protocol, const Bytes& data) {
  Bytes out{0x11, 0x00};
  put16(out, session);
  // The 2 is the PPP protocol number, which belongs to the PPPoE payload.
  put16(out, static_cast<std::uint16_t>(2 + data.size()));
  put16(out, protocol);
  put(out, data);
  return out;
}

Bytes ppp_control(std::uint8_t code, std::uint8_t identifier, const Bytes& data) {
  Bytes out{code, identifier};
  // Unlike the PPPoE length, this one includes its own header of four bytes.
  put16(out, static_cast<std::uint16_t>(4 + data.size()));
  put(out, data);
  return out;
}

Bytes ppp_option(std::uint8_t type, const Bytes& value) {
  // The length counts the type and itself, so a value can have at most 253 bytes. Type 1 with
  // value 05 D4 gives 01 04 05 D4.
  Bytes out{type, static_cast<std::uint8_t>(2 + value.size())};
  put(out, value);
  return out;
}

}  // namespace samples
