// The IP, ARP and IPX decoders, behind Ethernet types, 802.3 LLC / SNAP and Token Ring routing.
#include "decode/layer3.h"

#include <gtest/gtest.h>

#include "decode_fixture.h"

namespace kv::test {
namespace {

// Checks the IP, ARP and IPX decoders on frames assembled from byte strings. For each protocol the
// tests ask whether the values are read correctly, whether the header is found behind different
// link headers, and what remains when the slice ends inside it. H in the case names is the offset
// of the layer 3 header from the start of the frame. Fields under `frame` restart with each frame
// while `kept` ones carry over, so the cut tests push several frames through one fixture in a
// fixed order.
const Bytes kIpA = {10, 1, 1, 1};
const Bytes kIpB = {10, 1, 1, 2};
// The routing field is two control bytes and eight hops of two bytes, 18 in all, which is the 0x12
// in the first argument.
const Bytes kRoute8 = Rif(0x12, 0x30, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}});

TEST(DecodeIp, TcpBehindEthernetType) {
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(6, kIpA, kIpB)));
  const DecodedFrame& d = f.d();
  EXPECT_EQ(d.kept.IP_Version, 4);
  EXPECT_EQ(d.kept.IP_HdrWords, 5);
  // The header length is counted in words of four bytes: 5 * 4 = 20.
  EXPECT_EQ(d.frame.L3_HdrLen, 20);
  EXPECT_EQ(d.frame.IP_ProtoNum, 6);
  EXPECT_EQ(d.frame.IP_ProtoName, "TCP");
  EXPECT_EQ(d.frame.L4_Protocol, "TCP");
  EXPECT_EQ(d.texts.IP_SourceText, "10.1.1.1");
  EXPECT_EQ(d.texts.IP_DestinText, "10.1.1.2");
  // The fields of the other two protocols stay at their start text when an IP frame is decoded.
  EXPECT_EQ(d.frame.ARP_OpText, "?");
  EXPECT_EQ(d.frame.IPX_TypeName, "?");
}

TEST(DecodeIp, HeaderPositionsBehindEachEncapsulation) {
  const Bytes ip = Ipv4(17, kIpA, kIpB);
  const struct {
    const char* name;
    LanKind lan;
    Bytes frame;
  } kCases[] = {
      {"Ethernet type, H 14", LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0800, ip)},
      {"802.3 SNAP, H 22", LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0030, Concat({Snap(0x0800), ip}))},
      {"Token Ring 6-byte field and SNAP, H 28", LanKind::TokenRing,
       TokenRingFrame(kStationB, kStationA, Rif(0x06, 0x30, {{1, 1}, {2, 1}}), Concat({Snap(0x0800), ip}))},
      {"Token Ring without routing, H 22", LanKind::TokenRing, TokenRingFrame(kStationB, kStationA, {}, Concat({Snap(0x0800), ip}))},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.Decode(c.lan, c.frame);
    EXPECT_EQ(f.d().frame.IP_ProtoName, "UDP");
    EXPECT_EQ(f.d().frame.L3_HdrLen, 20);
    EXPECT_EQ(f.d().texts.IP_SourceText, "10.1.1.1");
    EXPECT_EQ(f.d().texts.IP_DestinText, "10.1.1.2");
  }
}

// Numbers without a name show "?", the same text the reset leaves. IP_ProtoNum is what tells an
// unnamed protocol such as 89 from a header that was not read.
TEST(DecodeIp, ProtocolNames) {
  const struct {
    std::uint8_t number;
    const char* name;
  } kCases[] = {{1, "ICMP"}, {4, "(unassigned)"}, {5, "ST (Stream)"}, {10, "BBN-RCC-MON"}, {12, "PUP"},
                {13, "*"},   {14, "*"},            {16, "*"},           {17, "UDP"},          {0, "?"},
                {18, "?"},   {89, "?"},            {255, "?"}};
  for (const auto& c : kCases) {
    DecodeFixture f;
    f.Decode(LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(c.number, kIpA, kIpB)));
    EXPECT_EQ(f.d().frame.IP_ProtoNum, c.number);
    // The cast makes a failure print the number instead of a character.
    EXPECT_EQ(f.d().frame.IP_ProtoName, c.name) << int(c.number);
    EXPECT_EQ(f.d().frame.L4_Protocol, c.name) << int(c.number);
  }
}

// Six words give 24 bytes. Options come after the addresses, so the protocol at offset 9 and the
// addresses at 12 and 16 are found where they are in a header without options.
TEST(DecodeIp, OptionsLengthenTheHeaderNotTheFieldPositions) {
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(6, kIpA, kIpB, 6)));
  EXPECT_EQ(f.d().kept.IP_HdrWords, 6);
  EXPECT_EQ(f.d().frame.L3_HdrLen, 24);
  EXPECT_EQ(f.d().frame.IP_ProtoName, "TCP");
  EXPECT_EQ(f.d().texts.IP_SourceText, "10.1.1.1");
  EXPECT_EQ(f.d().texts.IP_DestinText, "10.1.1.2");
}

// A header cut by the slice yields the fields inside it; the kept version and header length
// survive frames that do not reach them.
TEST(DecodeIp, HeaderCutBySlice) {
  DecodeFixture f;
  const Bytes full = EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(6, kIpA, kIpB));
  f.Decode(LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(17, {1, 2, 3, 4}, {5, 6, 7, 8}, 7)));
  // The first frame must leave 7 here, so that the 5 expected next can only come from the cut
  // frame.
  ASSERT_EQ(f.d().kept.IP_HdrWords, 7);

  // Eighteen header bytes hold the whole source address, at 12 to 15, but only two octets of the
  // destination at 16 to 19.
  f.Decode(LanKind::Ethernet, Bytes(full.begin(), full.begin() + 14 + 18), 64, std::nullopt);
  EXPECT_EQ(f.d().kept.IP_HdrWords, 5);
  EXPECT_EQ(f.d().frame.IP_ProtoName, "TCP");
  EXPECT_EQ(f.d().texts.IP_SourceText, "10.1.1.1");
  EXPECT_EQ(f.d().texts.IP_DestinText, "10.1.0.0");  // the rest beyond the slice

  // The slice ends right after the Ethernet type. The type alone turns IP_Flag on, while no header
  // byte can be read, so L3_HdrLen stays 0 although the kept word count is still 5.
  f.Decode(LanKind::Ethernet, Bytes(full.begin(), full.begin() + 14), 64, std::nullopt);
  EXPECT_EQ(f.d().frame.IP_Flag, Switch::On);
  EXPECT_EQ(f.d().kept.IP_Version, 4) << "kept: the header is beyond the slice";
  EXPECT_EQ(f.d().kept.IP_HdrWords, 5);
  EXPECT_EQ(f.d().frame.L3_HdrLen, 0);
  EXPECT_EQ(f.d().frame.IP_ProtoName, "?");
  EXPECT_EQ(f.d().texts.IP_SourceText, "0.0.0.0");

  // An ARP frame carries no IP header and must leave the two kept fields alone too, while the
  // protocol number returns to 0.
  f.Decode(LanKind::Ethernet, EthernetFrame(kStationB, kStationA, 0x0806, Arp(1, kStationA, kIpA, {}, kIpB)));
  EXPECT_EQ(f.d().kept.IP_Version, 4);
  EXPECT_EQ(f.d().kept.IP_HdrWords, 5);
  EXPECT_EQ(f.d().frame.IP_ProtoNum, 0);
}

TEST(DecodeArp, Operations) {
  const struct {
    std::uint16_t operation;
    const char* text;
  } kCases[] = {{1, "ARP Request"}, {2, "ARP Reply"}, {3, "RARP Request"}, {4, "RARP Reply"}, {5, "?"},
                {0x0101, "ARP Request"}};  // only the low byte is read
  for (const auto& c : kCases) {
    DecodeFixture f;
    f.Decode(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0806, Arp(c.operation, kStationA, kIpA, {}, kIpB)));
    // Operation 5 is stored although it has no text; 0x0101 is stored as 1.
    EXPECT_EQ(f.d().frame.ARP_OpCode, c.operation & 0xFF);
    EXPECT_EQ(f.d().frame.ARP_OpText, c.text) << c.operation;
  }
}

TEST(DecodeArp, AddressesBehindEachEncapsulation) {
  // All four addresses differ, so sender and target, or one field read at another's offset, cannot
  // be confused unnoticed.
  const Bytes body = Arp(1, kStationA, {192, 168, 1, 20}, kStationB, {192, 168, 1, 1});
  const struct {
    const char* name;
    LanKind lan;
    Bytes frame;
  } kCases[] = {
      {"Ethernet type, H 14", LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0806, body)},
      {"802.3 SNAP, H 22", LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0030, Concat({Snap(0x0806), body}))},
      {"Token Ring 18-byte field and SNAP, H 40", LanKind::TokenRing,
       TokenRingFrame(kBroadcast, kStationA, kRoute8, Concat({Snap(0x0806), body}))},
  };
  // The longest header here is 14 + 18 + 8 = 40 bytes, where the routing field moves the ARP body
  // furthest back.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.Decode(c.lan, c.frame);
    const DecodedFrame& d = f.d();
    EXPECT_EQ(d.frame.ARP_OpText, "ARP Request");
    EXPECT_EQ(d.texts.ARP_SenderHwText, "00-00-0C-01-02-03");
    EXPECT_EQ(d.texts.ARP_SenderIpText, "192.168.1.20");
    EXPECT_EQ(d.texts.ARP_TargetHwText, "08-00-20-0A-0B-0C");
    EXPECT_EQ(d.texts.ARP_TargetIpText, "192.168.1.1");
    EXPECT_EQ(d.frame.ARP_TableFlag, Switch::On);
    // ARP sets neither an upper protocol nor a header length, and its addresses do not reach the
    // IP fields.
    EXPECT_EQ(d.frame.L4_Protocol, "?");
    EXPECT_EQ(d.frame.L3_HdrLen, 0);
    EXPECT_EQ(d.texts.IP_SourceText, "0.0.0.0");
  }
}

TEST(DecodeArp, BodyCutBySlice) {
  DecodeFixture f;
  const Bytes full = EthernetFrame(kBroadcast, kStationA, 0x0806, Arp(2, kStationA, kIpA, kStationB, kIpB));
  f.Decode(LanKind::Ethernet, full);
  // The target hardware address begins at byte 18 of the ARP body, so 20 bytes hold only its first
  // two octets, 08 and 00. The other four must be zero, not the 20-0A-0B-0C of the full frame
  // decoded just before.
  f.Decode(LanKind::Ethernet, Bytes(full.begin(), full.begin() + 14 + 20), 64, std::nullopt);
  EXPECT_EQ(f.d().frame.ARP_OpText, "ARP Reply");
  EXPECT_EQ(f.d().texts.ARP_SenderIpText, "10.1.1.1");
  EXPECT_EQ(f.d().texts.ARP_TargetHwText, "08-00-00-00-00-00");
  EXPECT_EQ(f.d().texts.ARP_TargetIpText, "0.0.0.0");
}

// Type 0 has a name of its own, "Unknown", which differs from the "?" of an unlisted type.
TEST(DecodeIpx, PacketTypes) {
  const struct {
    std::uint8_t type;
    const char* name;
  } kCases[] = {{0, "Unknown"}, {1, "NW-RIP"}, {4, "PEP"}, {5, "SPP"}, {0x11, "NetWare"}, {0x14, "?"}, {6, "?"}};
  for (const auto& c : kCases) {
    DecodeFixture f;
    f.Decode(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x8137, Ipx(c.type, {}, {}, {}, {})));
    EXPECT_EQ(f.d().frame.IPX_PacketType, c.type);
    EXPECT_EQ(f.d().frame.IPX_TypeName, c.name) << int(c.type);
    EXPECT_EQ(f.d().frame.L4_Protocol, c.name) << int(c.type);
  }
}

TEST(DecodeIpx, AddressesBehindEachEncapsulation) {
  // The arguments after the type are destination network and node, then source network and node.
  const Bytes header = Ipx(0x11, {0x00, 0x00, 0xAB, 0xCD}, kBroadcast, {0x00, 0x00, 0x00, 0x01},
                           {0x00, 0x1B, 0x00, 0x00, 0x00, 0x01});
  const struct {
    const char* name;
    LanKind lan;
    Bytes frame;
  } kCases[] = {
      {"Ethernet type, H 14", LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x8137, header)},
      {"802.3 LLC E0 E0, H 17", LanKind::Ethernet,
       EthernetFrame(kBroadcast, kStationA, 0x0030, Concat({{0xE0, 0xE0, 0x03}, header}))},
      {"Token Ring LLC E0 E0, H 17", LanKind::TokenRing, TokenRingFrame(kBroadcast, kStationA, {}, Concat({{0xE0, 0xE0, 0x03}, header}))},
  };
  // An LLC header of three bytes puts the IPX header at 14 + 3 = 17, an odd offset, on both kinds
  // of LAN.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.Decode(c.lan, c.frame);
    const DecodedFrame& d = f.d();
    EXPECT_EQ(d.frame.L3_HdrLen, 30);
    EXPECT_EQ(d.frame.IPX_TypeName, "NetWare");
    EXPECT_EQ(d.texts.IPX_DestinNetText, "0000ABCD");
    EXPECT_EQ(d.texts.IPX_DestinNodeText, "FF-FF-FF-FF-FF-FF");
    EXPECT_EQ(d.texts.IPX_SourceNetText, "00000001");
    EXPECT_EQ(d.texts.IPX_SourceNodeText, "00-1B-00-00-00-01");
  }
}

TEST(DecodeIpx, HeaderCutBySlice) {
  DecodeFixture f;
  const Bytes full = EthernetFrame(kBroadcast, kStationA, 0x8137,
                                   Ipx(0x11, {0x00, 0x00, 0xAB, 0xCD}, kStationB, {0x00, 0x00, 0x00, 0x01}, kStationA));
  f.Decode(LanKind::Ethernet, full);
  // Eighteen bytes reach exactly to the source network. The destination is complete and the source
  // is zero, even though the frame before had filled it.
  f.Decode(LanKind::Ethernet, Bytes(full.begin(), full.begin() + 14 + 18), 64, std::nullopt);
  const DecodedFrame& d = f.d();
  EXPECT_EQ(d.frame.IPX_TypeName, "NetWare");
  EXPECT_EQ(d.texts.IPX_DestinNetText, "0000ABCD");
  EXPECT_EQ(d.texts.IPX_DestinNodeText, "08-00-20-0A-0B-0C");
  EXPECT_EQ(d.texts.IPX_SourceNetText, "00000000");
  EXPECT_EQ(d.texts.IPX_SourceNodeText, "00-00-00-00-00-00");

  // Two bytes hold only the checksum, so neither the length nor the packet type is there to read.
  f.Decode(LanKind::Ethernet, Bytes(full.begin(), full.begin() + 14 + 2), 64, std::nullopt);
  EXPECT_EQ(f.d().frame.L3_HdrLen, 0) << "the length field is beyond the slice";
  EXPECT_EQ(f.d().frame.IPX_TypeName, "?");
}

// The value 0x0100 is a length of 256 and the IPX header follows it directly, without LLC. Such a
// frame is recognised by kind only: the flag stays off and no address is read, as the zero network
// text shows.
TEST(DecodeIpx, RawNovellIsNotDecoded) {
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0100,
                                Ipx(0x11, {0x00, 0x00, 0xAB, 0xCD}, kStationB, {0x00, 0x00, 0x00, 0x01}, kStationA)));
  EXPECT_EQ(f.d().frame.DLC_Kind, "Novell");
  EXPECT_EQ(f.d().frame.IPX_Flag, Switch::Off);
  EXPECT_EQ(f.d().frame.L3_HdrLen, 0);
  EXPECT_EQ(f.d().frame.L4_Protocol, "?");
  EXPECT_EQ(f.d().texts.IPX_DestinNetText, "00000000");
}

}  // namespace
}  // namespace kv::test
