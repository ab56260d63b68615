// Today's frames: VLAN tags, PPPoE, IPv6 with its extension headers, and link headers without MAC
// addresses (BSD loopback, raw IP, Linux cooked), each decoded as the frame inside.
#include <gtest/gtest.h>

#include "decode_fixture.h"

namespace kv::test {
namespace {

// Decodes frames with further headers in front of layer 3, or without a MAC header at all, and
// checks that the protocol inside comes out as usual. Small builders nest byte strings into a
// frame, from the inner packet outwards. Most tests are tables: RunCases gives each row a new
// fixture, sets the link layer, decodes, and compares the classification through ExpectLayers and
// the addresses through L3Texts. The remaining tests cover slices that end inside a header, fields
// that survive from an earlier frame, and what the IPv6 decoder reports while it walks.
const Bytes kIpA = {10, 1, 1, 1};
const Bytes kIpB = {10, 1, 1, 2};
const Bytes kIp6A = {0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
const Bytes kIp6B = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x0C, 0xFF, 0xFE, 0x01, 0x02, 0x03};

// Network order, high byte first: 0x0800 becomes 08 00.
Bytes Word(std::uint16_t w) { return {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)}; }

// A VLAN tag as it follows a type field: priority 5 and the id, then the inner type or length.
Bytes Tag(std::uint16_t id, std::uint16_t inner) { return Concat({Word(static_cast<std::uint16_t>(0xA000 | id)), Word(inner)}); }

// An IPv6 fixed header (RFC 8200) with `next`, then `rest` (extension headers and payload).
Bytes Ipv6(std::uint8_t next, const Bytes& rest, const Bytes& source = kIp6A, const Bytes& destination = kIp6B) {
  // The payload length covers everything behind the 40 fixed bytes, extension headers included.
  // Behind it come the next header and a hop limit of 64.
  return Concat({{0x60, 0x00, 0x00, 0x00}, Word(static_cast<std::uint16_t>(rest.size())), {next, 64}, source, destination,
                 rest});
}
// An extension header of 8 * (units + 1) bytes: next header, length, padding.
Bytes Extension(std::uint8_t next, std::uint8_t units) {
  // The length field does not count the first 8 bytes, so units 0 is an 8-byte header and units 2
  // one of 24.
  Bytes b(static_cast<std::size_t>((units + 1) * 8), 0);
  b[0] = next;
  b[1] = units;
  return b;
}
// The offset counts units of 8 bytes and sits above three low bits, the lowest of which says that
// more fragments follow. Offset 185 stands for byte 1480 and is stored as 0x05C8. The last four
// bytes are the identification, which makes the header 8 bytes long.
Bytes Fragment(std::uint8_t next, std::uint16_t offset, bool more) {
  return Concat({{next, 0}, Word(static_cast<std::uint16_t>(offset << 3 | (more ? 1 : 0))), {0x12, 0x34, 0x56, 0x78}});
}
// An authentication header of 4 * (units + 2) bytes (RFC 4302).
Bytes Auth(std::uint8_t next, std::uint8_t units) {
  // Unlike the other extension headers this one counts words of four bytes, less two: units 4
  // gives 24 bytes.
  Bytes b(static_cast<std::size_t>((units + 2) * 4), 0);
  b[0] = next;
  b[1] = units;
  return b;
}
const Bytes kIcmp6Echo = {128, 0, 0x12, 0x34, 0, 1, 0, 1};
// A third station, so that a sender address in a cooked header differs from the addresses in the
// packets inside.
const Bytes kStationC = {0x02, 0x60, 0x8C, 0x44, 0x55, 0x66};
// Ports 1024 and 53, a length of 8 for the header alone, and no checksum.
const Bytes kUdpHeader = {0x04, 0x00, 0x00, 0x35, 0x00, 0x08, 0x00, 0x00};

// A PPPoE session header (RFC 2516) with the PPP protocol, then the payload.
Bytes PppoeSession(std::uint16_t protocol, const Bytes& payload) {
  // The length counts the two bytes of the PPP protocol as well as the payload, hence the + 2. Six
  // bytes of session header and two of protocol stand before the packet.
  return Concat({{0x11, 0x00, 0x12, 0x34}, Word(static_cast<std::uint16_t>(payload.size() + 2)), Word(protocol), payload});
}
// Session 0 and a length of 4, which is one tag with an empty value; only the code varies.
Bytes PppoeDiscovery(std::uint8_t code) { return {0x11, code, 0x00, 0x00, 0x00, 0x04, 0x01, 0x01, 0x00, 0x00}; }

// The frame-level expectation: the classification and the VLAN tags stepped over.
struct Layers {
  const char* kind;
  const char* l3;
  const char* l4;
  // Where a layer 3 header is decoded, it starts at macHdrLen + dlcHdrLen. An Ethernet type counts
  // towards the second, giving 12 and 2 for a plain frame, while an 802.3 length counts towards
  // the first, giving 14 and then 3 for LLC or 8 for SNAP.
  int macHdrLen;
  int dlcHdrLen;
  const char* flags;  // I(Pv4), A(RP), X (IPX), 6 (IPv6)
  int vlanDepth;
  // May be shorter than vlanDepth, because the record counts more tags than it keeps ids for.
  std::vector<int> vlanIds;
};

// An empty result means that no layer 3 decoder was chosen, even if L3_Protocol holds a name.
std::string Flags(const DecodedFrame& d) {
  std::string s;
  if (IsOn(d.frame.IP_Flag)) s += 'I';
  if (IsOn(d.frame.ARP_Flag)) s += 'A';
  if (IsOn(d.frame.IPX_Flag)) s += 'X';
  if (IsOn(d.frame.IP6_Flag)) s += '6';
  return s;
}

void ExpectLayers(const DecodedFrame& d, const Layers& want) {
  EXPECT_EQ(d.frame.DLC_Kind, want.kind);
  EXPECT_EQ(d.frame.L3_Protocol, want.l3);
  EXPECT_EQ(d.frame.L4_Protocol, want.l4);
  EXPECT_EQ(d.frame.MAC_HdrLen, want.macHdrLen);
  EXPECT_EQ(d.frame.DLC_HdrLen, want.dlcHdrLen);
  EXPECT_EQ(Flags(d), want.flags);
  EXPECT_EQ(d.frame.VLAN_Depth, want.vlanDepth);
  // Only the listed ids are compared. An id beyond them goes unnoticed here, so a row has to name
  // each id it wants checked.
  for (std::size_t i = 0; i < want.vlanIds.size(); ++i) EXPECT_EQ(d.frame.VLAN_Id[i], want.vlanIds[i]) << "tag " << i;
}

// The addresses of the layer 3 inside, as texts.
std::string L3Texts(const DecodedFrame& d) {
  // The flags choose which texts to show. ARP gives sender and target in the same form as IP, so a
  // row can expect equal text for both; it is the flags in Layers that tell them apart.
  if (IsOn(d.frame.IP6_Flag)) return std::string(d.texts.IP6_SourceText) + " > " + std::string(d.texts.IP6_DestinText);
  if (IsOn(d.frame.IP_Flag)) return std::string(d.texts.IP_SourceText) + " > " + std::string(d.texts.IP_DestinText);
  if (IsOn(d.frame.ARP_Flag))
    return std::string(d.texts.ARP_SenderIpText) + " > " + std::string(d.texts.ARP_TargetIpText);
  // Only the source is shown for IPX, as network and node.
  if (IsOn(d.frame.IPX_Flag))
    return std::string(d.texts.IPX_SourceNetText) + ":" + std::string(d.texts.IPX_SourceNodeText);
  return "";
}

struct FrameCase {
  const char* name;
  Bytes frame;
  Layers want;
  const char* texts;
};

// A new fixture for each row keeps values of one case from reaching the next through the kept
// fields.
void RunCases(LanKind lan, LinkLayer link, const std::vector<FrameCase>& cases) {
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    // Has to be set before Decode, which takes the layout of the link header from it.
    f.frame.Link = link;
    f.Decode(lan, c.frame);
    ExpectLayers(f.d(), c.want);
    EXPECT_EQ(L3Texts(f.d()), c.texts);
  }
}

// Builds the addresses, the first tag type, and then one tag for each id. Every tag ends with the
// type of whatever follows it: the next tag's type, or `inner` after the last. Types 0x88A8 and
// 0x8100 with ids 100 and 10 around IP give 88A8 A064 8100 A00A 0800. There must be a type for
// each id, and at least one.
Bytes Tagged(const std::vector<std::uint16_t>& tpids, const std::vector<std::uint16_t>& ids, std::uint16_t inner,
             const Bytes& payload) {
  Bytes b = Concat({kBroadcast, kStationA, Word(tpids[0])});
  for (std::size_t i = 0; i < ids.size(); ++i)
    b = Concat({b, Tag(ids[i], i + 1 < ids.size() ? tpids[i + 1] : inner)});
  return Concat({b, payload});
}

// Each tag adds four bytes to the MAC header: one gives 12 + 4 = 16 and five give 12 + 20 = 32. In
// the LLC and SNAP rows the inner value is a length, which adds two more and makes 18. For raw
// Novell the protocol is named but no flag is set, so its address text is empty.
TEST(DecodeLayers, VlanTaggedFramesDecodeAsTheFrameInside) {
  const Bytes ip = Ipv4(6, kIpA, kIpB);
  const Bytes arp = Arp(1, kStationA, kIpA, Bytes(6, 0), kIpB);
  const Bytes ipx = Ipx(0x11, {0, 0, 0xAB, 0xCD}, kStationB, {0, 0, 0, 1}, kStationA);
  RunCases(LanKind::Ethernet, LinkLayer::Lan,
           {
               {"802.1Q, IP", Tagged({0x8100}, {10}, 0x0800, ip), {"EtherType", "IP", "TCP", 16, 2, "I", 1, {10}},
                "10.1.1.1 > 10.1.1.2"},
               {"802.1Q, ARP", Tagged({0x8100}, {10}, 0x0806, arp), {"EtherType", "ARP", "?", 16, 2, "A", 1, {10}},
                "10.1.1.1 > 10.1.1.2"},
               {"802.1Q, IPX", Tagged({0x8100}, {4095}, 0x8137, ipx), {"EtherType", "IPX", "NetWare", 16, 2, "X", 1, {4095}},
                "00000001:00-00-0C-01-02-03"},
               {"802.1ad and 802.1Q, IP", Tagged({0x88A8, 0x8100}, {100, 10}, 0x0800, ip),
                {"EtherType", "IP", "TCP", 20, 2, "I", 2, {100, 10}}, "10.1.1.1 > 10.1.1.2"},
               {"QinQ 0x9100, ARP", Tagged({0x9100, 0x8100}, {7, 8}, 0x0806, arp),
                {"EtherType", "ARP", "?", 20, 2, "A", 2, {7, 8}}, "10.1.1.1 > 10.1.1.2"},
               {"802.1Q, 802.3 length, LLC IPX", Tagged({0x8100}, {3}, 33, Concat({{0xE0, 0xE0, 0x03}, ipx})),
                {"LLC", "IPX", "NetWare", 18, 3, "X", 1, {3}}, "00000001:00-00-0C-01-02-03"},
               {"802.1Q, SNAP IP", Tagged({0x8100}, {3}, 60, Concat({Snap(0x0800), ip})),
                {"LLC_SNAP", "IP", "TCP", 18, 8, "I", 1, {3}}, "10.1.1.1 > 10.1.1.2"},
               {"802.1Q, raw Novell", Tagged({0x8100}, {3}, 30, ipx), {"Novell", "IPX", "?", 16, 3, "", 1, {3}}, ""},
               // Five tags: all counted, the ids of the first four kept.
               {"five tags, IP", Tagged({0x88A8, 0x8100, 0x8100, 0x8100, 0x8100}, {1, 2, 3, 4, 5}, 0x0800, ip),
                {"EtherType", "IP", "TCP", 32, 2, "I", 5, {1, 2, 3, 4}}, "10.1.1.1 > 10.1.1.2"},
               // The slice ends inside the tag: the inner type reads as 0, a length.
               {"tag cut by the slice", Concat({kBroadcast, kStationA, {0x81, 0x00, 0xA0, 9}}),
                {"", "?", "?", 18, 0, "", 1, {9}}, ""},
           });
}

// The slice holds 0x81 but not the 0x37 behind it. The missing byte reads as 0, and the resulting
// 0x8100 looks like a VLAN type. It must not be stepped over as a tag: the depth stays 0, the MAC
// header stays at 12, and the value is shown as an unnamed type.
TEST(DecodeLayers, UntaggedTypeCutAfterItsFirstByteIsNoTag) {
  DecodeFixture f;
  const Bytes frame = EthernetFrame(kBroadcast, kStationA, 0x8137, {});
  f.Decode(LanKind::Ethernet, Bytes(frame.begin(), frame.begin() + 13), 64);
  EXPECT_EQ(f.d().frame.VLAN_Depth, 0);
  EXPECT_EQ(f.d().frame.L3_Protocol, "0x8100");
  EXPECT_EQ(f.d().frame.MAC_HdrLen, 12);
}

struct Ip6Want {
  // The header at which the walk ended, not the field of the fixed header: with a hop-by-hop
  // header before ICMPv6 this is 58, not 0.
  int nextHeader;
  // The 40 fixed bytes and all extension headers stepped over.
  int hdrLen;
  const char* l4;
  bool fragment;
  // In units of 8 bytes, as in the header; 185 is not turned into 1480.
  int fragmentOffset;
};

TEST(DecodeLayers, Ipv6ExtensionHeadersToTheUpperLayer) {
  // Zeros will do, because only the next header number decides the name.
  const Bytes tcp(20, 0);
  const struct {
    const char* name;
    Bytes packet;
    Ip6Want want;
  } kCases[] = {
      {"ICMPv6", Ipv6(58, kIcmp6Echo), {58, 40, "ICMPv6", false, 0}},
      {"TCP", Ipv6(6, tcp), {6, 40, "TCP", false, 0}},
      {"no next header", Ipv6(59, {}), {59, 40, "No Next Header", false, 0}},
      {"hop-by-hop, ICMPv6", Ipv6(0, Concat({Extension(58, 0), kIcmp6Echo})), {58, 48, "ICMPv6", false, 0}},
      {"routing of 24 bytes, UDP", Ipv6(43, Concat({Extension(17, 2), kUdpHeader})), {17, 64, "UDP", false, 0}},
      {"destination options, TCP", Ipv6(60, Concat({Extension(6, 1), tcp})), {6, 56, "TCP", false, 0}},
      {"authentication of 24 bytes, TCP", Ipv6(51, Concat({Auth(6, 4), tcp})), {6, 64, "TCP", false, 0}},
      {"hop-by-hop, routing, destination options, UDP",
       Ipv6(0, Concat({Extension(43, 0), Extension(60, 0), Extension(17, 0), kUdpHeader})), {17, 64, "UDP", false, 0}},
      {"first fragment, UDP", Ipv6(44, Concat({Fragment(17, 0, true), kUdpHeader})), {17, 48, "UDP", true, 0}},
      {"later fragment, UDP", Ipv6(44, Concat({Fragment(17, 185, false), kUdpHeader})), {17, 48, "UDP", true, 185}},
      // A later fragment's payload is not read as the headers its next header names.
      {"later fragment behind destination options",
       Ipv6(60, Concat({Extension(44, 0), Fragment(60, 1, false), Extension(6, 0)})), {60, 56, "Dest Options", true, 1}},
      {"ESP ends the walk", Ipv6(50, Bytes(16, 0xAB)), {50, 40, "ESP", false, 0}},
      {"unlisted upper layer", Ipv6(0, Extension(253, 0)), {253, 48, "?", false, 0}},
      {"IPv4 protocol names below 18", Ipv6(4, Bytes(20, 0)), {4, 40, "(unassigned)", false, 0}},
  };
  // The lengths add up from the parts. Three extension headers of 8 bytes give 40 + 24 = 64, the
  // same as one routing or authentication header of 24. A fragment header adds 8 like the others.
  // ESP is not stepped over, so its length stays 40.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.Decode(LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x86DD, c.packet));
    const FrameFields& g = f.d().frame;
    // The outer classification is the same for every row, whatever the chain of extension headers.
    ExpectLayers(f.d(), {"EtherType", "IPv6", c.want.l4, 12, 2, "6", 0, {}});
    EXPECT_EQ(g.IP6_NextHeader, c.want.nextHeader);
    EXPECT_EQ(g.IP6_HdrLen, c.want.hdrLen);
    EXPECT_EQ(g.L3_HdrLen, c.want.hdrLen);
    EXPECT_EQ(IsOn(g.IP6_Fragment), c.want.fragment);
    EXPECT_EQ(g.IP6_FragmentOffset, c.want.fragmentOffset);
    EXPECT_EQ(f.d().texts.IP6_SourceText, "2001:db8::1");
    // Leading zeros are dropped within each group and the run of zero groups becomes two colons,
    // so 0200:0cff turns into 200:cff.
    EXPECT_EQ(f.d().texts.IP6_DestinText, "fe80::200:cff:fe01:203");
    EXPECT_EQ(g.IP_ProtoName, "?");  // the IPv4 fields stay as the reset left them
  }
}

TEST(DecodeLayers, Ipv6CutBySlice) {
  // Without cuts the packet is 40 + 8 + 8 = 56 bytes: fixed header, hop-by-hop header and a
  // fragment header that names TCP.
  const Bytes frame = EthernetFrame(kStationB, kStationA, 0x86DD, Ipv6(0, Concat({Extension(44, 0), Fragment(6, 0, false)})));
  const struct {
    const char* name;
    std::size_t slice;
    int nextHeader;
    int hdrLen;
    const char* l4;
    const char* source;
  } kCases[] = {
      // The source address is cut: its bytes beyond the slice stay as the reset left them.
      {"inside the source", 14 + 12, 0, 40, "Hop-by-Hop", "2001:db8::"},
      {"before the fragment header", 14 + 48 + 1, 44, 48, "Fragment", "2001:db8::1"},
      {"whole", 14 + 56, 6, 56, "TCP", "2001:db8::1"},
      {"before the next header field", 14 + 6, 0, 0, "?", "::"},
  };
  // The walk stops at the last header it could reach and reports that one. With 12 bytes the next
  // header field at 6 is known, so the result is hop-by-hop with length 40. One byte of the
  // fragment header is not enough to step over it, although that byte already names TCP. With 6
  // bytes the field itself is missing and the length stays 0.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    // The stated frame length of 100 exceeds every slice, so it is the slice that limits the
    // reads.
    f.Decode(LanKind::Ethernet, Bytes(frame.begin(), frame.begin() + static_cast<long>(c.slice)), 100);
    EXPECT_EQ(f.d().frame.IP6_NextHeader, c.nextHeader);
    EXPECT_EQ(f.d().frame.IP6_HdrLen, c.hdrLen);
    EXPECT_EQ(f.d().frame.L4_Protocol, c.l4);
    EXPECT_EQ(f.d().texts.IP6_SourceText, c.source);
  }
}

TEST(DecodeLayers, Ipv6BehindSnapAndTags) {
  // The tagged row swaps source and destination, so a decoder that mixed up the two would fail one
  // of the rows.
  RunCases(LanKind::Ethernet, LinkLayer::Lan,
           {
               {"SNAP", EthernetFrame(kStationB, kStationA, 60, Concat({Snap(0x86DD), Ipv6(58, kIcmp6Echo)})),
                {"LLC_SNAP", "IPv6", "ICMPv6", 14, 8, "6", 0, {}}, "2001:db8::1 > fe80::200:cff:fe01:203"},
               {"802.1Q", Tagged({0x8100}, {20}, 0x86DD, Ipv6(17, kUdpHeader, kIp6B, kIp6A)),
                {"EtherType", "IPv6", "UDP", 16, 2, "6", 1, {20}}, "fe80::200:cff:fe01:203 > 2001:db8::1"},
           });
  DecodeFixture f;
  f.Decode(LanKind::TokenRing, TokenRingFrame(kStationA, kStationB, {}, Concat({Snap(0x86DD), Ipv6(6, {})})));
  EXPECT_EQ(f.d().frame.L3_Protocol, "IPv6");
  EXPECT_EQ(f.d().texts.IP6_SourceText, "2001:db8::1");
}

// A session counts the type, the 6-byte session header and the PPP protocol as its link header: 2
// + 6 + 2 = 10. Protocols 0x0021 and 0x0057 lead on to the IP decoders. Any other shows "PPP" as
// layer 3, with its name, or "?", as layer 4. Discovery frames stop at the code, so their link
// header stays at 2.
TEST(DecodeLayers, Pppoe) {
  const Bytes ip = Ipv4(17, kIpA, kIpB);
  const auto eth = [](std::uint16_t type, const Bytes& payload) { return EthernetFrame(kStationB, kStationA, type, payload); };
  RunCases(LanKind::Ethernet, LinkLayer::Lan,
           {
               {"discovery PADI", eth(0x8863, PppoeDiscovery(0x09)), {"EtherType", "PPPoE-D", "PADI", 12, 2, "", 0, {}}, ""},
               {"discovery PADT", eth(0x8863, PppoeDiscovery(0xA7)), {"EtherType", "PPPoE-D", "PADT", 12, 2, "", 0, {}}, ""},
               {"discovery, unlisted code", eth(0x8863, PppoeDiscovery(0x42)), {"EtherType", "PPPoE-D", "?", 12, 2, "", 0, {}}, ""},
               {"session IPv4", eth(0x8864, PppoeSession(0x0021, ip)), {"PPPoE", "IP", "UDP", 12, 10, "I", 0, {}},
                "10.1.1.1 > 10.1.1.2"},
               {"session IPv6", eth(0x8864, PppoeSession(0x0057, Ipv6(58, kIcmp6Echo))),
                {"PPPoE", "IPv6", "ICMPv6", 12, 10, "6", 0, {}}, "2001:db8::1 > fe80::200:cff:fe01:203"},
               {"session LCP", eth(0x8864, PppoeSession(0xC021, {0x01, 0x01, 0x00, 0x04})),
                {"PPPoE", "PPP", "LCP", 12, 10, "", 0, {}}, ""},
               {"session CHAP", eth(0x8864, PppoeSession(0xC223, {})), {"PPPoE", "PPP", "CHAP", 12, 10, "", 0, {}}, ""},
               {"session IPCP", eth(0x8864, PppoeSession(0x8021, {})), {"PPPoE", "PPP", "IPCP", 12, 10, "", 0, {}}, ""},
               {"session, unlisted protocol", eth(0x8864, PppoeSession(0x0281, {})), {"PPPoE", "PPP", "?", 12, 10, "", 0, {}}, ""},
               {"802.1Q, session IPv4", Tagged({0x8100}, {10}, 0x8864, PppoeSession(0x0021, ip)),
                {"PPPoE", "IP", "UDP", 16, 10, "I", 1, {10}}, "10.1.1.1 > 10.1.1.2"},
           });
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, eth(0x8864, PppoeSession(0xC023, {})));
  EXPECT_EQ(f.d().frame.PPP_Protocol, 0xC023);
  EXPECT_EQ(f.d().frame.L4_Protocol, "PAP");
  // A plain IP frame through the same fixture must clear the PPP protocol of the session before
  // it.
  f.Decode(LanKind::Ethernet, eth(0x0800, ip));
  EXPECT_EQ(f.d().frame.PPP_Protocol, 0);
}

// A link header, then the packet.
Bytes Loopback(std::uint32_t family, bool lowFirst, const Bytes& packet) {
  Bytes h = {std::uint8_t(family >> 24), std::uint8_t(family >> 16), std::uint8_t(family >> 8), std::uint8_t(family)};
  // Reverses the four bytes, as a machine that stores the low byte first would write them: family
  // 2 becomes 02 00 00 00.
  if (lowFirst) h = {h[3], h[2], h[1], h[0]};
  return Concat({h, packet});
}
Bytes Sll(std::uint16_t protocol, const Bytes& address, const Bytes& packet) {
  Bytes addr = address;
  // The address field always takes 8 bytes, whatever the true length, which goes into the field
  // before it. With the protocol behind it the header is 16 bytes long.
  addr.resize(8, 0);
  return Concat({Word(0), Word(1), Word(static_cast<std::uint16_t>(address.size())), addr, Word(protocol), packet});
}
Bytes Sll2(std::uint16_t protocol, const Bytes& address, const Bytes& packet) {
  Bytes addr = address;
  // The same padding as in Sll, but here the protocol comes first and the whole header takes 20
  // bytes.
  addr.resize(8, 0);
  return Concat({Word(protocol), Word(0), {0, 0, 0, 2}, Word(1), {0x00, static_cast<std::uint8_t>(address.size())}, addr,
                 packet});
}

// NULL headers are accepted in either byte order, and 24, 28 and 30 all mean IPv6, as the BSD
// systems do not share one number for it. Raw IP has no header, so the version in the first four
// bits chooses the decoder. The cooked headers count all but two bytes as MAC header, 14 of 16 and
// 18 of 20, also in SLL2, where the protocol stands at the front.
TEST(DecodeLayers, LinkLayersWithoutMacHeader) {
  const Bytes ip4 = Ipv4(6, kIpA, kIpB);
  const Bytes ip6 = Ipv6(58, kIcmp6Echo);
  const char* v4 = "10.1.1.1 > 10.1.1.2";
  const char* v6 = "2001:db8::1 > fe80::200:cff:fe01:203";
  const struct {
    const char* name;
    LinkLayer link;
    Bytes frame;
    Layers want;
    const char* texts;
    const char* macSource;  // empty: MAC_Absent
  } kCases[] = {
      {"NULL, IPv4, low byte first", LinkLayer::BsdNull, Loopback(2, true, ip4), {"Loopback", "IP", "TCP", 0, 4, "I", 0, {}}, v4, ""},
      {"NULL, IPv4, high byte first", LinkLayer::BsdNull, Loopback(2, false, ip4), {"Loopback", "IP", "TCP", 0, 4, "I", 0, {}}, v4, ""},
      {"NULL, IPv6 24", LinkLayer::BsdNull, Loopback(24, true, ip6), {"Loopback", "IPv6", "ICMPv6", 0, 4, "6", 0, {}}, v6, ""},
      {"NULL, IPv6 28", LinkLayer::BsdNull, Loopback(28, false, ip6), {"Loopback", "IPv6", "ICMPv6", 0, 4, "6", 0, {}}, v6, ""},
      {"NULL, IPv6 30", LinkLayer::BsdNull, Loopback(30, true, ip6), {"Loopback", "IPv6", "ICMPv6", 0, 4, "6", 0, {}}, v6, ""},
      {"NULL, family 7", LinkLayer::BsdNull, Loopback(7, true, ip4), {"Loopback", "?", "?", 0, 4, "", 0, {}}, "", ""},
      {"LOOP, IPv4", LinkLayer::BsdLoop, Loopback(2, false, ip4), {"Loopback", "IP", "TCP", 0, 4, "I", 0, {}}, v4, ""},
      {"LOOP, IPv6 30", LinkLayer::BsdLoop, Loopback(30, false, ip6), {"Loopback", "IPv6", "ICMPv6", 0, 4, "6", 0, {}}, v6, ""},
      // LOOP is in network order: a family written low byte first is none.
      {"LOOP, low byte first", LinkLayer::BsdLoop, Loopback(2, true, ip4), {"Loopback", "?", "?", 0, 4, "", 0, {}}, "", ""},
      {"raw, IPv4", LinkLayer::RawIp, ip4, {"Raw IP", "IP", "TCP", 0, 0, "I", 0, {}}, v4, ""},
      {"raw, IPv6", LinkLayer::RawIp, ip6, {"Raw IP", "IPv6", "ICMPv6", 0, 0, "6", 0, {}}, v6, ""},
      {"raw, version 5", LinkLayer::RawIp, Bytes{0x50, 0, 0, 0}, {"Raw IP", "?", "?", 0, 0, "", 0, {}}, "", ""},
      {"SLL, IPv4", LinkLayer::LinuxCooked, Sll(0x0800, kStationC, ip4), {"EtherType", "IP", "TCP", 14, 2, "I", 0, {}}, v4,
       "02-60-8C-44-55-66"},
      {"SLL, IPv6", LinkLayer::LinuxCooked, Sll(0x86DD, kStationC, ip6), {"EtherType", "IPv6", "ICMPv6", 14, 2, "6", 0, {}}, v6,
       "02-60-8C-44-55-66"},
      {"SLL, ARP", LinkLayer::LinuxCooked, Sll(0x0806, kStationC, Arp(2, kStationC, kIpA, kStationA, kIpB)),
       {"EtherType", "ARP", "?", 14, 2, "A", 0, {}}, v4, "02-60-8C-44-55-66"},
      {"SLL, 802.1Q, IPv4", LinkLayer::LinuxCooked, Sll(0x8100, kStationC, Concat({Tag(10, 0x0800), ip4})),
       {"EtherType", "IP", "TCP", 18, 2, "I", 1, {10}}, v4, "02-60-8C-44-55-66"},
      {"SLL, 802.2 LLC", LinkLayer::LinuxCooked, Sll(0x0004, kStationC, {0xF0, 0xF0, 0x03}),
       {"LLC", "NetBIOS", "?", 16, 3, "", 0, {}}, "", "02-60-8C-44-55-66"},
      {"SLL, no sender address", LinkLayer::LinuxCooked, Sll(0x0800, {}, ip4), {"EtherType", "IP", "TCP", 14, 2, "I", 0, {}},
       v4, ""},
      {"SLL, 4-byte sender address", LinkLayer::LinuxCooked, Sll(0x0800, kIpA, ip4),
       {"EtherType", "IP", "TCP", 14, 2, "I", 0, {}}, v4, ""},
      {"SLL2, IPv4", LinkLayer::LinuxCooked2, Sll2(0x0800, kStationC, ip4), {"EtherType", "IP", "TCP", 18, 2, "I", 0, {}}, v4,
       "02-60-8C-44-55-66"},
      {"SLL2, IPv6", LinkLayer::LinuxCooked2, Sll2(0x86DD, kStationC, ip6),
       {"EtherType", "IPv6", "ICMPv6", 18, 2, "6", 0, {}}, v6, "02-60-8C-44-55-66"},
      {"SLL2, PPPoE session IPv4", LinkLayer::LinuxCooked2, Sll2(0x8864, kStationC, PppoeSession(0x0021, ip4)),
       {"PPPoE", "IP", "TCP", 18, 10, "I", 0, {}}, v4, "02-60-8C-44-55-66"},
  };
  // Addresses that occur in none of the rows, so finding them afterwards proves that they were
  // left in place.
  const Mac earlierSource{0x40, 0, 0, 0, 0x99, 0x02};
  const Mac earlierDestin{0x40, 0, 0, 0, 0x99, 0x01};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    // An Ethernet frame first: a frame without MAC addresses leaves its kept addresses.
    f.Decode(LanKind::Ethernet, EthernetFrame({0x40, 0, 0, 0, 0x99, 0x01}, {0x40, 0, 0, 0, 0x99, 0x02}, 0x0800, Ipv4(6, {}, {})));
    // Changed only now, because the Ethernet frame above has to be decoded with the fixture's
    // initial link layer.
    f.frame.Link = c.link;
    f.Decode(LanKind::Ethernet, c.frame);
    const DecodedFrame& d = f.d();
    ExpectLayers(d, c.want);
    EXPECT_EQ(L3Texts(d), c.texts);
    // Only a sender address of six bytes counts as a MAC address. The rows with none or with four
    // bytes expect an empty text and MAC_Absent.
    const bool source = std::string_view(c.macSource).size() > 0;
    EXPECT_EQ(IsOn(d.frame.MAC_Absent), !source);
    // None of these link headers carries a destination, so this flag is on even where a sender is
    // known, and the kept destination is still the earlier frame's.
    EXPECT_TRUE(IsOn(d.frame.MAC_DestinAbsent));
    EXPECT_EQ(d.texts.MAC_SourceText, c.macSource);
    EXPECT_EQ(d.texts.MAC_DestinText, "");
    EXPECT_EQ(d.kept.MAC_Destin, earlierDestin);
    // With a sender address the kept source is not expected to survive, so it is compared only
    // when there is none.
    if (!source) {
      EXPECT_EQ(d.kept.MAC_Source, earlierSource);
    }
    EXPECT_EQ(d.frame.SR_Present, Switch::Off);
  }
}

// A cooked sender address that the slice cuts is no address.
TEST(DecodeLayers, CookedSenderCutBySliceIsAbsent) {
  DecodeFixture f;
  f.frame.Link = LinkLayer::LinuxCooked;
  const Bytes frame = Sll(0x0800, kStationC, {});
  // The address starts at byte 6, so ten bytes hold four of its six octets. The length field
  // before it is complete and says 6, yet the partial address must not be shown.
  f.Decode(LanKind::Ethernet, Bytes(frame.begin(), frame.begin() + 10), 60);
  EXPECT_TRUE(IsOn(f.d().frame.MAC_Absent));
  EXPECT_EQ(f.d().texts.MAC_SourceText, "");
}

// In debug mode the IPv6 decoder walks as the IPv4 decoder does: the frame from its first byte
// to the end of the fixed header, then the extension headers, each byte followed by the ESC check.
TEST(DecodeLayers, Ipv6DebugWalk) {
  DecodeFixture f;
  // 14 + 40 + 8 + 8 = 70 bytes, of which the fixed IPv6 header ends at 54.
  const Bytes frame = EthernetFrame(kStationB, kStationA, 0x86DD, Ipv6(0, Concat({Extension(58, 0), kIcmp6Echo})));
  f.Load(LanKind::Ethernet, frame);
  f.DecodeAll();
  const std::vector<std::string> stages = f.o.Stages();
  const auto at = std::find(stages.begin(), stages.end(), "IPv6 Addresses ...");
  // Both guards are fatal because at[1] to at[3] are read next and would otherwise run past the
  // end of the list.
  ASSERT_NE(at, stages.end());
  ASSERT_GE(stages.end() - at, 4);
  EXPECT_EQ(at[1], " ");
  EXPECT_EQ(at[2], "IPv6 Parameters ...");
  EXPECT_EQ(at[3], " ");
  // Shown bytes: the MAC walk's 20, the address walk's 54 (positions 1 to 14 + 40), and the
  // header start (position 14) before the parameters walk, which shows none.
  const std::vector<std::string> bytes = f.o.Of("byte");
  // Positions count from 1 and the array from 0, so position 54 is frame[53], the last byte of the
  // destination address. It appears once, since the MAC walk ends at 20.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), "byte 54 " + HexByte(frame[53])), 1);
  // Position 14 holds the second byte of the type 0x86DD.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), "byte 14 DD"), 3);  // MAC walk, address walk, header start
  // The total of 75 also rules out bytes shown by the parameters walk. The unsigned literals match
  // the type of size().
  EXPECT_EQ(bytes.size(), 20u + 54u + 1u);
}

// Nobody watching: no IPv6 stage text and no byte, and the same fields.
TEST(DecodeLayers, Ipv6UnwatchedDecodesTheSame) {
  const Bytes frame = EthernetFrame(kStationB, kStationA, 0x86DD, Ipv6(44, Concat({Fragment(17, 0, true), kUdpHeader})));
  // Separate fixtures, so that the second result cannot consist of values left by the first.
  DecodeFixture watched, unwatched;
  watched.Decode(LanKind::Ethernet, frame);
  SilentProbe silent;
  unwatched.Load(LanKind::Ethernet, frame);
  // The silent probe takes the place of the one DecodeAll uses when called without an argument.
  unwatched.DecodeAll(silent);
  // A first fragment is a useful subject here: the fields compared depend on the extension header
  // walk and not just on the fixed header.
  const FrameFields& a = watched.d().frame;
  const FrameFields& b = unwatched.d().frame;
  EXPECT_EQ(a.IP6_NextHeader, b.IP6_NextHeader);
  EXPECT_EQ(a.IP6_HdrLen, b.IP6_HdrLen);
  EXPECT_EQ(a.IP6_Source, b.IP6_Source);
  EXPECT_EQ(a.IP6_Destin, b.IP6_Destin);
  EXPECT_EQ(a.L4_Protocol, b.L4_Protocol);
  EXPECT_EQ(watched.d().texts.IP6_SourceText, unwatched.d().texts.IP6_SourceText);
}

}  // namespace
}  // namespace kv::test
