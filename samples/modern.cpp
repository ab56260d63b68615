// The capture of today's office LAN: two minutes on a VLAN trunk (IPv4 and IPv6, Neighbor
// Discovery, ARP probes, a QinQ stretch) and on the router's PPPoE uplink.
#include <string>
#include <vector>

#include "ip6_frames.h"
#include "link_frames.h"
#include "scenarios.h"

namespace samples {

namespace {

// Builds a scripted capture of a small network as a list of timed frames. modern_trace describes
// the stations, then calls the helpers of Modern, which build a payload, wrap it in IP or ARP, let
// frame() add the VLAN tags or the PPPoE session of the sender, and store the result through
// emit(). Times are absolute offsets from the start of the capture, so frames are not added in
// time order. The helpers share one random generator, so adding, removing or moving a call that
// draws from it changes the ports, delays and payloads of the calls after it.
constexpr std::array<std::uint8_t, 8> kPrefix10{0x20, 0x01, 0x0D, 0xB8, 0x00, 0x10, 0x00, 0x00};
constexpr std::array<std::uint8_t, 8> kPrefix20{0x20, 0x01, 0x0D, 0xB8, 0x00, 0x20, 0x00, 0x00};
constexpr std::array<std::uint8_t, 8> kPrefixWan{0x20, 0x01, 0x0D, 0xB8, 0xFF, 0x00, 0x00, 0x00};

// These values are the positions of the add_interface calls in write_modern; the two places must
// agree.
constexpr std::uint32_t kTrunk = 0, kUplink = 1;  // the capture's two interfaces
// The note on the PADS frame spells this number out as text, so change both together.
constexpr std::uint16_t kSession = 0x2A17;        // the PPPoE session id the concentrator gives

// A station as the capture sees it on one link: the MAC address its frames carry (a host behind
// the PPPoE link is seen with the concentrator's), the tags or the PPPoE session they go in, and
// its addresses.
struct Station {
  std::string name;
  Mac mac;
  std::vector<VlanTag> tags;
  // Zero means no session: frame() then sends plain or tagged Ethernet.
  std::uint16_t pppoe = 0;
  std::uint32_t iface = kTrunk;
  IpHost ip4{};
  bool has4 = false;
  Ip6 ll{};      // link-local
  Ip6 global{};  // the address its IPv6 datagrams carry
  bool has6 = false;
};

// The station has no IP addresses yet. Call with4 or with6 before passing it to a helper that uses
// them, or its frames carry empty ones.
Station station(std::string name, const Mac& m, std::vector<VlanTag> tags) {
  Station s;
  s.name = std::move(name);
  s.mac = m;
  s.tags = std::move(tags);
  return s;
}

void with4(Station& s, const Ip4& a, std::uint8_t ttl) {
  s.ip4.address = a;
  s.ip4.ttl = ttl;
  s.ip4.next_id = static_cast<std::uint16_t>(a.octet[3] * 256 + 1);
  s.has4 = true;
}

// An id of 0 asks for an interface id made from the MAC address, so 0 cannot be used as a literal
// id. The MAC must already be set, because the link-local address is derived from it as well.
void with6(Station& s, const std::array<std::uint8_t, 8>& prefix, std::uint16_t id) {
  s.ll = link_local(s.mac);
  s.global = id == 0 ? eui64_address(prefix, s.mac) : prefixed(prefix, id);
  s.has6 = true;
}

struct Modern {
  Capture cap;
  // The fixed seed is what ties the random parts of the capture to the order of calls rather than
  // to the moment of the run.
  Prng prng{0x4B56'2025'0305ULL};
  std::uint32_t fragment_id = 0x5A17'0001;

  // The interface is set on the last frame of the list, which works because add() puts the new
  // frame at the end. It comes from the sender, so both directions of a link need stations with
  // the same iface.
  void emit(Micros t, const Station& from, Bytes frame, std::string note = {}) {
    cap.add(t, std::move(frame), std::move(note));
    cap.frames.back().interface_id = from.iface;
  }

  // An Ethernet type from a station to a MAC address, tagged or inside the PPPoE session.
  Bytes frame(const Station& from, const Mac& dst, std::uint16_t type, const Bytes& payload) {
    // Inside the session the Ethernet type becomes a PPP protocol number, and anything that is not
    // IPv4 is marked IPv6. ARP must therefore come from stations whose pppoe is 0.
    if (from.pppoe != 0)
      return ethernet_tagged(dst, from.mac, from.tags, kTypePppoeSession,
                             pppoe_session(from.pppoe, type == kTypeIp ? kPppIp : kPppIp6, payload));
    return ethernet_tagged(dst, from.mac, from.tags, type, payload);
  }

  void send4(Micros t, Station& from, const Station& to, std::uint8_t protocol, const Bytes& payload,
             std::string note = {}) {
    emit(t, from, frame(from, to.mac, kTypeIp, ipv4(from.ip4, to.ip4.address, protocol, payload, true)),
         std::move(note));
  }

  // The MAC and IP addresses are separate arguments because they often do not belong to one
  // station: multicast groups, link-local sources and the unspecified address all pass through
  // here.
  void send6(Micros t, const Station& from, const Mac& dst_mac, const Ip6& src, const Ip6& dst, std::uint8_t protocol,
             const Bytes& payload, std::uint8_t hop_limit = 64, const std::vector<Ip6Extension>& ext = {},
             std::string note = {}) {
    emit(t, from, frame(from, dst_mac, kTypeIp6, ipv6(src, dst, hop_limit, protocol, payload, ext)), std::move(note));
  }

  void icmp6_to(Micros t, const Station& from, const Mac& dst_mac, const Ip6& src, const Ip6& dst, std::uint8_t type,
                const Bytes& body, std::string note = {}) {
    // Neighbor Discovery receivers discard messages whose hop limit is not 255, since a lower
    // value could have crossed a router. MLD needs 1 instead and has to call send6 directly.
    send6(t, from, dst_mac, src, dst, kNextIcmp6, icmp6(src, dst, type, 0, body), 255, {}, std::move(note));
  }

  void arp_frame(Micros t, const Station& from, const Mac& dst, std::uint16_t op, const Ip4& sender,
                 const Mac& target_hw, const Ip4& target, std::string note = {}) {
    emit(t, from, frame(from, dst, kTypeArp, arp(kArpHwEthernet, op, from.mac, sender, target_hw, target)),
         std::move(note));
  }

  // An ARP request and its answer.
  void arp_exchange(Micros t, const Station& asker, const Station& owner) {
    // The asker does not know the owner's MAC yet, so the request is broadcast with a zero target
    // address; the answer goes straight back to the asker.
    arp_frame(t, asker, kBroadcastMac, kArpRequest, asker.ip4.address, kZeroMac, owner.ip4.address);
    arp_frame(t + 180, owner, asker.mac, kArpReply, owner.ip4.address, asker.mac, asker.ip4.address);
  }

  // Address resolution over IPv6: a solicitation to the solicited-node group, the answer.
  void nd_exchange(Micros t, const Station& asker, const Station& owner, const Ip6& target, bool router) {
    // The group is formed from the last 24 bits of the target. For pc-ana, whose address ends in
    // 11:2201, it is ff02::1:ff11:2201, reached at MAC 33:33:FF:11:22:01. The answer then comes
    // from the target address itself.
    const Ip6 group = solicited_node(target);
    icmp6_to(t, asker, multicast_mac(group), asker.ll, group, kIcmp6NeighborSolicit,
             neighbor_solicit_body(target, &asker.mac));
    icmp6_to(t + 150, owner, asker.mac, target, asker.ll, kIcmp6NeighborAdvert,
             neighbor_advert_body(target, owner.mac, router, true));
  }

  Bytes random_bytes(std::size_t n) {
    Bytes out(n);
    // One draw is used per byte, keeping its top bits, so changing a payload size shifts the
    // random values of everything built later.
    for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(prng.next() >> 56);
    return out;
  }

  // The addresses go into the TCP builder as well as the IP one because the TCP checksum covers
  // them. With v6 set, both stations need a global address; otherwise both need an IPv4 one.
  void segment(Micros t, Station& from, Station& to, bool v6, const TcpSegment& s, const Bytes& data,
               std::string note = {}) {
    if (v6)
      send6(t, from, to.mac, from.global, to.global, kNextTcp, tcp6(from.global, to.global, s, data), 64, {},
            std::move(note));
    else
      send4(t, from, to, kProtoTcp, tcp(from.ip4.address, to.ip4.address, s, data), std::move(note));
  }

  // A TCP connection: handshake, `exchanges` requests of `request` bytes each answered by
  // `response` bytes, then both sides close. Returns the time of its last frame.
  Micros tcp_session(Micros t, Station& client, Station& server, bool v6, std::uint16_t client_port,
                     std::uint16_t server_port, int exchanges, std::size_t request, std::size_t response,
                     Micros rtt, std::uint16_t mss) {
    // Random initial sequence numbers. From here on cseq and sseq hold the next number each side
    // will send, and the lambdas c and s read them by reference, so a header reflects the values
    // at the moment it is built.
    std::uint32_t cseq = static_cast<std::uint32_t>(prng.next()), sseq = static_cast<std::uint32_t>(prng.next());
    // The acknowledgment field stays 0 without the ACK flag, which is the case for the opening
    // SYN.
    auto c = [&](std::uint8_t flags) {
      return TcpSegment{client_port, server_port, cseq, flags & kTcpAck ? sseq : 0u, flags, 64240, 0};
    };
    auto s = [&](std::uint8_t flags) { return TcpSegment{server_port, client_port, sseq, cseq, flags, 65160, 0}; };
    TcpSegment syn = c(kTcpSyn);
    syn.mss = mss;
    segment(t, client, server, v6, syn, {});
    // A SYN uses up one sequence number although it carries no data: after a SYN numbered 1000 the
    // server acknowledges 1001 and the first data byte is 1001.
    ++cseq;
    TcpSegment synack = s(kTcpSyn | kTcpAck);
    synack.mss = mss;
    segment(t += rtt / 2, server, client, v6, synack, {});
    ++sseq;
    segment(t += rtt / 2, client, server, v6, c(kTcpAck), {});
    // Sends `bytes` in pieces of at most mss. With 14000 bytes and an mss of 1432 that is nine
    // full segments and one of 1112, acknowledged after every second one, so five ACKs. Zero bytes
    // produce no frames, but the clock still moves on.
    auto stream = [&](Station& from, Station& to, bool from_client, std::size_t bytes) {
      std::uint32_t& seq = from_client ? cseq : sseq;
      int unacked = 0;
      while (bytes > 0) {
        const std::size_t n = bytes < mss ? bytes : mss;
        bytes -= n;
        // PSH marks the last piece of the message; bytes has already been reduced, so 0 means
        // nothing is left to send.
        const auto flags = static_cast<std::uint8_t>(kTcpAck | (bytes == 0 ? kTcpPsh : 0));
        const TcpSegment seg = from_client ? c(flags) : s(flags);
        segment(t += 120, from, to, v6, seg, random_bytes(n));
        seq += static_cast<std::uint32_t>(n);
        if (++unacked == 2 || bytes == 0) {
          // The ACK is dated half a round trip ahead without moving t. With an rtt of 600 it lies
          // 300 µs later, while the next data follows after 120 µs, so list order and time order
          // differ. Its number covers just the data sent so far.
          segment(t + rtt / 2, to, from, v6, from_client ? s(kTcpAck) : c(kTcpAck), {});
          unacked = 0;
        }
      }
      // Moves past the last ACK, which lies at t + rtt / 2, so whatever comes next is at least 50
      // µs later.
      t += rtt / 2 + 50;
    };
    for (int i = 0; i < exchanges; ++i) {
      t += ms(prng.range(5, 400));
      stream(client, server, true, request);
      t += ms(prng.range(1, 8));
      stream(server, client, false, response);
    }
    // The client closes first. The server answers with its own FIN and the ACK in one segment, and
    // each FIN uses one sequence number like a SYN, hence the two increments before the final ACK.
    segment(t += ms(prng.range(20, 200)), client, server, v6, c(kTcpFin | kTcpAck), {});
    ++cseq;
    segment(t += rtt / 2, server, client, v6, s(kTcpFin | kTcpAck), {});
    ++sseq;
    segment(t += rtt / 2, client, server, v6, c(kTcpAck), {});
    return t;
  }

  // A connection attempt to a port nobody listens on: SYN, then RST.
  void refused(Micros t, Station& client, Station& server, bool v6, std::uint16_t client_port, std::uint16_t port) {
    const auto seq = static_cast<std::uint32_t>(prng.next());
    TcpSegment syn{client_port, port, seq, 0, kTcpSyn, 64240, 1460};
    segment(t, client, server, v6, syn, {});
    // The RST has sequence number 0 because the server never opened the connection; acknowledging
    // seq + 1 ties it to the SYN, which counts as one byte.
    segment(t + 200, server, client, v6, TcpSegment{port, client_port, 0, seq + 1, kTcpRst | kTcpAck, 0, 0}, {},
            "TCP reset: " + server.name + " refuses port " + std::to_string(port));
  }

  // A DNS question for a name's AAAA record over IPv6 and its answer.
  void dns6(Micros t, Station& client, Station& server, std::uint16_t id, const std::string& name,
            const std::vector<Ip6>& answer, const std::vector<Ip6Extension>& ext = {}, std::string note = {}) {
    // Client ports start at 49152 and stay below 65536 with a span of 16000. The answer swaps the
    // ports and repeats the id, which is how a reader pairs it with the question. Extension
    // headers go on the question alone.
    const auto port = static_cast<std::uint16_t>(49152 + prng.below(16000));
    send6(t, client, server.mac, client.global, server.global, kNextUdp,
          udp6(client.global, server.global, port, 53, dns_query_aaaa(id, name)), 64, ext, std::move(note));
    send6(t + ms(prng.range(1, 30)), server, client.mac, server.global, client.global, kNextUdp,
          udp6(server.global, client.global, 53, port, dns_answer_aaaa(id, name, answer, 300)));
  }

  void dns4(Micros t, Station& client, Station& server, std::uint16_t id, const std::string& name, const Ip4& answer) {
    const auto port = static_cast<std::uint16_t>(49152 + prng.below(16000));
    send4(t, client, server, kProtoUdp, udp(client.ip4.address, server.ip4.address, port, 53, dns_query(id, name)));
    send4(t + ms(prng.range(5, 40)), server, client, kProtoUdp,
          udp(server.ip4.address, client.ip4.address, 53, port, dns_answer(id, name, answer, 300)));
  }

  // The addresses are passed apart from the stations so that the lab can ping between link-local
  // addresses and the others between global ones. Pings start a second apart, and a reply repeats
  // the id, sequence number and data of its request.
  void pings6(Micros t, Station& a, Station& b, const Ip6& from, const Ip6& to, int count, std::uint16_t id) {
    for (int i = 0; i < count; ++i) {
      const Bytes data = random_bytes(56);
      const auto seq = static_cast<std::uint16_t>(i + 1);
      const Micros at = t + seconds(static_cast<std::uint64_t>(i));
      send6(at, a, b.mac, from, to, kNextIcmp6, icmp6(from, to, kIcmp6EchoRequest, 0, echo6_body(id, seq, data)));
      send6(at + 400, b, a.mac, to, from, kNextIcmp6, icmp6(to, from, kIcmp6EchoReply, 0, echo6_body(id, seq, data)));
    }
  }

  void pings4(Micros t, Station& a, Station& b, int count, std::uint16_t id) {
    for (int i = 0; i < count; ++i) {
      const Bytes data = random_bytes(56);
      const auto seq = static_cast<std::uint16_t>(i + 1);
      const Micros at = t + seconds(static_cast<std::uint64_t>(i));
      send4(at, a, b, kProtoIcmp, icmp_echo(kIcmpEchoRequest, id, seq, data));
      send4(at + 900, b, a, kProtoIcmp, icmp_echo(kIcmpEchoReply, id, seq, data));
    }
  }
};

}  // namespace

// The sections are grouped by subject, not by time: the lab starts at 5 s but is written after
// printer traffic at 36 s. A new section needs a start time that follows the address resolution it
// depends on.
Capture modern_trace() {
  Modern m;
  // Tags are listed from the outside in: in qinq the service tag 100 comes before the customer tag
  // 30.
  const std::vector<VlanTag> v10{{kTypeVlan, 0, 10}}, v20{{kTypeVlan, 0, 20}},
      qinq{{kTypeService, 0, 100}, {kTypeVlan, 0, 30}};

  Station gw10 = station("gw", mac(0x00, 0x1B, 0x54, 0x0A, 0x00, 0x01), v10);
  with4(gw10, ip(10, 10, 10, 1), 64);
  with6(gw10, kPrefix10, 1);
  // The three gw stations are one router seen on different VLANs. They share gw10's MAC, and gw20
  // therefore gets the same link-local address as gw10.
  Station gw20 = station("gw", gw10.mac, v20);
  with6(gw20, kPrefix20, 1);
  Station gw30 = station("gw", gw10.mac, qinq);
  with4(gw30, ip(10, 30, 0, 1), 255);
  Station branch = station("branch-rtr", mac(0x00, 0x1B, 0x54, 0x0B, 0x00, 0x01), qinq);
  with4(branch, ip(10, 30, 0, 2), 255);

  Station ana = station("pc-ana", mac(0x3C, 0x52, 0x82, 0x11, 0x22, 0x01), v10);
  with4(ana, ip(10, 10, 10, 21), 128);
  with6(ana, kPrefix10, 0);
  Station ben = station("pc-ben", mac(0xF8, 0x75, 0xA4, 0x33, 0x44, 0x02), v10);
  with4(ben, ip(10, 10, 10, 22), 128);
  with6(ben, kPrefix10, 0);
  Station printer = station("printer", mac(0x00, 0x1E, 0x0B, 0x55, 0x66, 0x03), v10);
  with4(printer, ip(10, 10, 10, 30), 64);
  Station nas = station("nas", mac(0x00, 0x11, 0x32, 0x77, 0x88, 0x04), v10);
  with4(nas, ip(10, 10, 10, 40), 64);
  with6(nas, kPrefix10, 0x40);
  Station lab1 = station("lab1", mac(0x52, 0x54, 0x00, 0xAA, 0x00, 0x11), v20);
  with6(lab1, kPrefix20, 0);
  Station lab2 = station("lab2", mac(0x52, 0x54, 0x00, 0xAA, 0x00, 0x12), v20);
  with6(lab2, kPrefix20, 0);

  // The uplink: the router's WAN port and the access concentrator; hosts on the internet are
  // seen with the concentrator's MAC address.
  Station wan = station("gw-wan", mac(0x00, 0x1B, 0x54, 0x0A, 0x00, 0xFE), {});
  wan.iface = kUplink;
  with4(wan, ip(198, 51, 100, 7), 64);
  with6(wan, kPrefixWan, 7);
  // The concentrator gets no IP addresses, so it may appear in discovery and PPP control frames
  // but not in the IP helpers.
  Station bras = station("bras", mac(0x00, 0x90, 0x1A, 0x42, 0x00, 0x01), {});
  bras.iface = kUplink;
  // Session and interface are set here because replies are framed from the sender's own settings;
  // without them an answer from the internet would be recorded untagged on the trunk.
  auto remote = [&](std::string name) {
    Station s = station(std::move(name), bras.mac, {});
    s.iface = kUplink;
    s.pppoe = kSession;
    return s;
  };
  Station dns_a = remote("dns-a");
  with4(dns_a, ip(203, 0, 113, 53), 58);
  with6(dns_a, {0x20, 0x01, 0x0D, 0xB8, 0x00, 0x53, 0, 0}, 0x53);
  Station web = remote("web");
  with4(web, ip(192, 0, 2, 80), 52);
  with6(web, {0x20, 0x01, 0x0D, 0xB8, 0x00, 0x80, 0, 0}, 0x80);

  // Router advertisements every 30 s on both VLANs.
  for (Micros t = ms(200); t < seconds(120); t += seconds(30)) {
    m.icmp6_to(t, gw10, multicast_mac(kAllNodes), gw10.ll, kAllNodes, kIcmp6RouterAdvert,
               router_advert_body(gw10.mac, kPrefix10, 1500), t == ms(200) ? "router advertisement, VLAN 10" : "");
    m.icmp6_to(t + 700, gw20, multicast_mac(kAllNodes), gw20.ll, kAllNodes, kIcmp6RouterAdvert,
               router_advert_body(gw20.mac, kPrefix20, 1500));
  }

  // The uplink comes up: PPPoE discovery, LCP, IPCP and IPV6CP.
  {
    // The concentrator returns the client's Host-Uniq tag in PADO and PADS, and the client returns
    // the concentrator's cookie in PADR. Both values are shared by these frames so that they
    // match. The session id stays 0 until PADS assigns it.
    const Bytes uniq{0x4B, 0x56, 0x00, 0x01};
    const Bytes cookie{0x9E, 0x31, 0x77, 0x02, 0xC4, 0x18, 0x5D, 0x60};
    Micros t = ms(1000);
    m.emit(t, wan,
           ethernet_tagged(kBroadcastMac, wan.mac, {}, kTypePppoeDiscovery,
                           pppoe_discovery(kPadi, 0, {{kTagServiceName, {}}, {kTagHostUniq, uniq}})),
           "PPPoE PADI");
    m.emit(t += ms(4), bras,
           ethernet_tagged(wan.mac, bras.mac, {}, kTypePppoeDiscovery,
                           pppoe_discovery(kPado, 0,
                                           {{kTagAcName, text_bytes("bras-fra-01")},
                                            {kTagServiceName, {}},
                                            {kTagAcCookie, cookie},
                                            {kTagHostUniq, uniq}})));
    m.emit(t += ms(2), wan,
           ethernet_tagged(bras.mac, wan.mac, {}, kTypePppoeDiscovery,
                           pppoe_discovery(kPadr, 0, {{kTagServiceName, {}}, {kTagHostUniq, uniq}, {kTagAcCookie, cookie}})));
    m.emit(t += ms(5), bras,
           ethernet_tagged(wan.mac, bras.mac, {}, kTypePppoeDiscovery,
                           pppoe_discovery(kPads, kSession, {{kTagServiceName, {}}, {kTagHostUniq, uniq}})),
           "PPPoE PADS: session 0x2A17");
    // Builds the session frame itself because frame() knows just the two IP protocols, and
    // wan.pppoe is still 0 at this point.
    auto ppp = [&](Micros at, const Station& from, const Station& to, std::uint16_t protocol, const Bytes& packet) {
      m.emit(at, from, ethernet_tagged(to.mac, from.mac, {}, kTypePppoeSession, pppoe_session(kSession, protocol, packet)));
    };
    // 0x05D4 is 1492: the 1500 bytes of an Ethernet payload less 6 for the PPPoE header and 2 for
    // the PPP protocol number.
    const Bytes mru = ppp_option(1, {0x05, 0xD4});  // 1492
    // The same four bytes are repeated by hand in the echo requests and replies below, as each
    // side sends its own magic number there.
    const Bytes wan_magic = ppp_option(5, {0x1D, 0x3F, 0x8A, 0x21}), bras_magic = ppp_option(5, {0x62, 0x0B, 0x4E, 0x99});
    Bytes wan_lcp = mru, bras_lcp = mru;
    put(wan_lcp, wan_magic);
    put(bras_lcp, ppp_option(3, {0xC0, 0x23}));  // authentication: PAP
    put(bras_lcp, bras_magic);
    ppp(t += ms(3), wan, bras, kPppLcp, ppp_control(kConfRequest, 1, wan_lcp));
    ppp(t += ms(2), bras, wan, kPppLcp, ppp_control(kConfRequest, 1, bras_lcp));
    // An Ack repeats the id and the options of the request it accepts, so each side gets back
    // exactly the bytes it proposed.
    ppp(t += ms(1), bras, wan, kPppLcp, ppp_control(kConfAck, 1, wan_lcp));
    ppp(t += ms(1), wan, bras, kPppLcp, ppp_control(kConfAck, 1, bras_lcp));
    // PAP: peer id and password, then the concentrator's welcome.
    Bytes pap{5};
    // A length byte precedes each text: the initial 5 counts this peer id, and the 6 below counts
    // the password. Changing either text means changing its count, and the 7 before the welcome
    // text works the same way.
    put_text(pap, "k@isp");
    put8(pap, 6);
    put_text(pap, "secret");
    ppp(t += ms(2), wan, bras, 0xC023, ppp_control(1, 1, pap));
    Bytes welcome{7};
    put_text(welcome, "Welcome");
    ppp(t += ms(30), bras, wan, 0xC023, ppp_control(2, 1, welcome));
    Bytes address4 = ppp_option(3, {0, 0, 0, 0});
    ppp(t += ms(2), wan, bras, kPppIpcp, ppp_control(kConfRequest, 1, address4));
    ppp(t += ms(2), bras, wan, kPppIpcp, ppp_control(3, 1, ppp_option(3, {198, 51, 100, 7})));  // Configure-Nak
    ppp(t += ms(1), wan, bras, kPppIpcp, ppp_control(kConfRequest, 2, ppp_option(3, {198, 51, 100, 7})));
    ppp(t += ms(1), bras, wan, kPppIpcp, ppp_control(kConfAck, 2, ppp_option(3, {198, 51, 100, 7})));
    // The interface id comes from the WAN MAC 00:1B:54:0A:00:FE: FF FE is inserted in the middle
    // and bit 0x02 of the first byte is flipped, giving 02 1B 54 FF FE 0A 00 FE.
    const Bytes iid = ppp_option(1, {0x02, 0x1B, 0x54, 0xFF, 0xFE, 0x0A, 0x00, 0xFE});
    ppp(t += ms(1), wan, bras, kPppIpv6cp, ppp_control(kConfRequest, 1, iid));
    ppp(t += ms(1), bras, wan, kPppIpv6cp, ppp_control(kConfAck, 1, iid));
    // LCP echoes every 20 s while the session is up, then the router ends it.
    for (Micros e = seconds(20); e < seconds(118); e += seconds(20)) {
      // The echoes fall at 20, 40, 60, 80 and 100 s and get the ids 1 to 5.
      const auto id = static_cast<std::uint8_t>(e / seconds(20));
      ppp(e, wan, bras, kPppLcp, ppp_control(kEchoRequest, id, {0x1D, 0x3F, 0x8A, 0x21}));
      ppp(e + ms(9), bras, wan, kPppLcp, ppp_control(kEchoReply, id, {0x62, 0x0B, 0x4E, 0x99}));
    }
    // Traffic inside the session has to fit between the last IPV6CP frame at 1.058 s and this
    // request at 118 s. LCP closes first, then PADT ends the PPPoE session.
    ppp(seconds(118), wan, bras, kPppLcp, ppp_control(kTermRequest, 9, {}));
    ppp(seconds(118) + ms(8), bras, wan, kPppLcp, ppp_control(kTermAck, 9, {}));
    m.emit(seconds(118) + ms(20), wan,
           ethernet_tagged(bras.mac, wan.mac, {}, kTypePppoeDiscovery, pppoe_discovery(kPadt, kSession, {})),
           "PPPoE PADT: the router ends the session");
  }
  wan.pppoe = kSession;  // its IP traffic from here on goes in the session

  // pc-ana: addresses resolved, then its work on the NAS over IPv6 and IPv4.
  m.arp_exchange(ms(1500), ana, gw10);
  m.nd_exchange(ms(1700), ana, gw10, gw10.global, true);
  // Resolves the NAS 100 ms before the first ping to it. The last argument tells whether the
  // answering station is a router, so it is true for gw10 and false here.
  m.nd_exchange(ms(2600), ana, nas, nas.global, false);
  m.pings6(ms(2700), ana, nas, ana.global, nas.global, 4, 0x0A01);

  // pc-ben boots at 3 s: MLD with a hop-by-hop router alert, duplicate address detection, a
  // router solicitation, then IPv4: three ARP probes (RFC 5227) and the announcement.
  {
    const Micros boot = seconds(3);
    const Ip6 ll_group = solicited_node(ben.ll);
    // Sent through send6 since MLD requires hop limit 1. The source is unspecified because pc-ben
    // has not yet checked its link-local address.
    m.send6(boot, ben, multicast_mac(kAllMldRouters), kUnspecified, kAllMldRouters, kNextIcmp6,
            icmp6(kUnspecified, kAllMldRouters, kIcmp6MldReport, 0, mld_report_body(ll_group)), 1,
            {hop_by_hop_router_alert()}, "MLDv2 report behind a hop-by-hop header");
    // While an address is being checked it may not be used as a source, and a solicitation from
    // the unspecified address must not carry a link-layer option, hence the nullptr.
    m.icmp6_to(boot + ms(310), ben, multicast_mac(ll_group), kUnspecified, ll_group, kIcmp6NeighborSolicit,
               neighbor_solicit_body(ben.ll, nullptr), "duplicate address detection: pc-ben's link-local address");
    // About a second after the check without an objection, the link-local address can serve as
    // source. The router answers 5 ms later, outside its 30 s rhythm.
    m.icmp6_to(boot + ms(1320), ben, multicast_mac(kAllRouters), ben.ll, kAllRouters, kIcmp6RouterSolicit,
               router_solicit_body(ben.mac));
    m.icmp6_to(boot + ms(1325), gw10, multicast_mac(kAllNodes), gw10.ll, kAllNodes, kIcmp6RouterAdvert,
               router_advert_body(gw10.mac, kPrefix10, 1500));
    // The global address depends on the prefix in that advertisement, so its own check has to come
    // later, at 1400 ms.
    const Ip6 global_group = solicited_node(ben.global);
    m.icmp6_to(boot + ms(1400), ben, multicast_mac(global_group), kUnspecified, global_group, kIcmp6NeighborSolicit,
               neighbor_solicit_body(ben.global, nullptr));
    for (int i = 0; i < 3; ++i)
      m.arp_frame(boot + ms(500 + 1100 * static_cast<std::uint64_t>(i)), ben, kBroadcastMac, kArpRequest, Ip4{},
                  kZeroMac, ben.ip4.address, i == 0 ? "ARP probe: pc-ben checks 10.10.10.22" : "");
    m.arp_frame(boot + ms(4700), ben, kBroadcastMac, kArpRequest, ben.ip4.address, kZeroMac, ben.ip4.address,
                "gratuitous ARP: pc-ben announces 10.10.10.22");
    // An unasked advertisement to all nodes, one second after the check of the global address, so
    // both final flags are false.
    m.icmp6_to(boot + ms(2400), ben, multicast_mac(kAllNodes), ben.global, kAllNodes, kIcmp6NeighborAdvert,
               neighbor_advert_body(ben.global, ben.mac, false, false));
  }

  // DNS: the clients ask the router over IPv6; the router asks upstream through the uplink.
  const std::vector<Ip6> files_addr{nas.global};
  m.dns6(ms(8000), ana, gw10, 0x1101, "nas.office.example", files_addr);
  m.dns6(ms(9200), ben, gw10, 0x2201, "nas.office.example", files_addr, {destination_padding()},
         "DNS query behind a destination options header");
  m.dns6(ms(9800), ana, gw10, 0x1102, "www.example.com", {web.global});
  m.dns6(ms(9810), wan, dns_a, 0x7701, "www.example.com", {web.global});
  // This literal must stay equal to web's IPv4 address, which the session at 70 s uses.
  m.dns4(ms(9900), wan, dns_a, 0x7702, "www.example.com", ip(192, 0, 2, 80));

  // A large answer (many AAAA records) in two fragments: the only fragmented datagram.
  {
    std::vector<Ip6> pool;
    for (std::uint16_t i = 1; i <= 64; ++i) pool.push_back(prefixed({0x20, 0x01, 0x0D, 0xB8, 0x00, 0x80, 0, 0}, i));
    const Micros t = ms(14000);
    const auto port = static_cast<std::uint16_t>(50000);
    m.send6(t, ana, gw10.mac, ana.global, gw10.global, kNextUdp,
            udp6(ana.global, gw10.global, port, 53, dns_query_aaaa(0x1103, "pool.cdn.example")));
    // The UDP datagram is built whole before it is cut, so its length and checksum cover both
    // fragments. The answer must be longer than the cut point below for the split to be valid.
    const Bytes whole = udp6(gw10.global, ana.global, 53, port, dns_answer_aaaa(0x1103, "pool.cdn.example", pool, 60));
    // Fragment offsets count units of 8 bytes, so the cut must be a multiple of 8: 1232 = 154 * 8.
    // With the 40-byte IPv6 header and the 8-byte fragment header the first packet is 1280 bytes,
    // the smallest MTU IPv6 allows.
    const std::size_t first = 1232;
    // Both fragments need the same id to be joined again; the increment leaves a fresh one for a
    // further datagram.
    const std::uint32_t id = m.fragment_id++;
    m.send6(t + ms(12), gw10, ana.mac, gw10.global, ana.global, kNextUdp, Bytes(whole.begin(), whole.begin() + first),
            64, {fragment_header(0, true, id)}, "IPv6 fragment 1 of 2 (a DNS answer)");
    m.send6(t + ms(12) + 30, gw10, ana.mac, gw10.global, ana.global, kNextUdp,
            Bytes(whole.begin() + first, whole.end()), 64,
            {fragment_header(static_cast<std::uint16_t>(first), false, id)}, "IPv6 fragment 2 of 2");
  }

  // The office's sessions.
  m.tcp_session(ms(15000), ana, nas, true, 51001, 443, 6, 420, 48000, 600, 1440);
  m.arp_exchange(ms(18000), ben, nas);
  m.tcp_session(ms(18200), ben, nas, false, 50110, 445, 10, 180, 24000, 500, 1460);
  m.arp_exchange(ms(24000), ana, printer);
  // A one-way job: the 96000 bytes are the client's request, and the response size of 0 adds no
  // data from the printer.
  m.tcp_session(ms(24300), ana, printer, false, 50200, 9100, 1, 96000, 0, 900, 1460);
  m.refused(ms(31000), ana, printer, false, 50201, 631);
  m.refused(ms(33500), ben, nas, true, 50300, 8080);
  m.arp_exchange(ms(36000), printer, nas);
  m.tcp_session(ms(36100), printer, nas, false, 40100, 445, 2, 120, 600, 500, 1460);

  // The lab VLAN, IPv6 only: resolution, pings over link-local addresses and a shell session.
  m.nd_exchange(ms(5000), lab1, lab2, lab2.ll, false);
  m.pings6(ms(5200), lab1, lab2, lab1.ll, lab2.ll, 3, 0x0B01);
  m.nd_exchange(ms(12000), lab1, lab2, lab2.global, false);
  m.tcp_session(ms(12200), lab1, lab2, true, 53022, 22, 40, 52, 180, 300, 1440);
  m.nd_exchange(ms(60000), lab2, gw20, gw20.global, true);

  // The QinQ stretch: the provider's service tag 100 around the customer's VLAN 30 to the branch.
  m.arp_frame(ms(40000), gw30, kBroadcastMac, kArpRequest, gw30.ip4.address, kZeroMac, branch.ip4.address,
              "QinQ: service tag 100 around VLAN 30");
  // Written out instead of using arp_exchange so that the request can carry a note and the reply
  // can take 900 µs, the same delay as the pings that follow.
  m.arp_frame(ms(40000) + 900, branch, gw30.mac, kArpReply, branch.ip4.address, gw30.mac, gw30.ip4.address);
  m.pings4(ms(40100), gw30, branch, 5, 0x0C01);
  m.tcp_session(ms(46000), gw30, branch, false, 179, 179, 3, 19, 19, 2000, 1460);

  // Through the uplink: a web session each way of IP, pings over IPv6.
  m.tcp_session(ms(50000), wan, web, true, 40443, 443, 3, 517, 14000, 18000, 1432);
  m.tcp_session(ms(70000), wan, web, false, 40444, 443, 2, 517, 9000, 21000, 1452);
  m.pings6(ms(90000), wan, dns_a, wan.global, dns_a.global, 3, 0x0D01);

  // Later traffic on the office VLAN: more file work, ARP refreshes, another lookup.
  m.arp_exchange(ms(80000), nas, ana);
  m.nd_exchange(ms(85000), nas, ana, ana.global, false);
  // A client port not used before keeps this session apart from the earlier one between the same
  // two hosts and server port.
  m.tcp_session(ms(86000), ana, nas, true, 51002, 443, 4, 380, 36000, 600, 1440);
  // The empty list gives an answer without addresses: the printer has no IPv6 address.
  m.dns6(ms(100000), ben, gw10, 0x2202, "printer.office.example", {});
  m.tcp_session(ms(101000), ben, nas, false, 50111, 445, 6, 200, 16000, 500, 1460);

  // Must stay last: it receives the capture with the frames added so far and goes on drawing from
  // the same generator.
  finish_capture(m.cap, m.prng, 0, {64});
  return m.cap;
}

}  // namespace samples
