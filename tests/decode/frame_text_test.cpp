// Byte and address text forms, TextBefore, the record's reset and FormatAddresses.
#include "core/address_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "decode_fixture.h"
#include "pipeline/frame_loop.h"

namespace kv::test {
namespace {

// Pins the exact text the byte and address helpers produce, and what a decoded record holds after
// a reset or a short frame. The helpers are called directly with tables of values. The record
// tests send frames through a DecodeFixture, whose record lives on from one Decode to the next:
// fields under `frame` go back to their start values, while those under `kept` stay until a later
// frame overwrites them. The order of the Decode calls is therefore part of these tests, as an
// earlier frame supplies the values that must vanish or survive.
TEST(FrameText, HexByteIsTwoUpperCaseDigits) {
  const struct {
    std::uint8_t byte;
    const char* text;
  } kCases[] = {{0, "00"}, {10, "0A"}, {171, "AB"}, {255, "FF"}};
  for (const auto& c : kCases) EXPECT_EQ(HexByte(c.byte), c.text) << int(c.byte);
}

// The two halves of 0xA5 differ, so an answer taken from the wrong half fails: the high four bits
// are 1010, or 10, and the low four 0101, or 5.
TEST(FrameText, NibbleTakesHighOrLowFourBitsForEitherCase) {
  EXPECT_EQ(Nibble('H', 0xA5), 0xA);
  EXPECT_EQ(Nibble('h', 0xA5), 0xA);
  EXPECT_EQ(Nibble('L', 0xA5), 0x5);
  EXPECT_EQ(Nibble('l', 0xA5), 0x5);
}

TEST(FrameText, AddressForms) {
  EXPECT_EQ(MacText({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "FF-FF-FF-FF-FF-FF");
  // Hardware octets are padded to two upper-case digits, so 0x0a becomes 0A.
  EXPECT_EQ(MacText({0x00, 0x0a, 0x10, 0xAB, 0x01, 0xF0}), "00-0A-10-AB-01-F0");
  EXPECT_EQ(IpText({192, 168, 0, 1}), "192.168.0.1");
  EXPECT_EQ(IpText({0, 0, 0, 0}), "0.0.0.0");
  // Decimal octets are not padded; octets of three, two and one digits stand side by side here to
  // show it.
  EXPECT_EQ(IpText({255, 100, 10, 9}), "255.100.10.9");
  EXPECT_EQ(NetText({0x00, 0x00, 0xAB, 0xCD}), "0000ABCD");
  EXPECT_EQ(NetText({0, 0, 0, 0}), "00000000");
}

TEST(FrameText, InlineFormsAgreeWithTheTextFormsForEveryOctet) {
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    const auto c = static_cast<std::uint8_t>(255 - v);
    const Ip4 ip{b, c, b, c};
    const Mac mac{b, c, b, c, b, c};
    IpText15 ipText;
    MacText17 macText;
    NetText8 netText;
    AssignIpText(ipText, ip);
    AssignMacText(macText, mac);
    AssignNetText(netText, ip);
    const std::string dotted = std::to_string(v) + "." + std::to_string(255 - v);
    // The longest forms are 17 and 8 characters, and snprintf needs one more for the terminating
    // null; a smaller buffer would cut the expected text.
    char hw[18], net[9];
    std::snprintf(hw, sizeof hw, "%02X-%02X-%02X-%02X-%02X-%02X", b, c, b, c, b, c);
    std::snprintf(net, sizeof net, "%02X%02X%02X%02X", b, c, b, c);
    EXPECT_EQ(ipText.view(), dotted + "." + dotted) << v;
    EXPECT_EQ(macText.view(), hw) << v;
    EXPECT_EQ(netText.view(), net) << v;
    EXPECT_EQ(MacText(mac), hw) << v;
    EXPECT_EQ(NetText(ip), net) << v;
    EXPECT_EQ(IpText(ip), dotted + "." + dotted) << v;
  }
}

// The first differing character decides. If one text is the beginning of the other, neither comes
// before the other, except that an empty text precedes a non-empty one. A false result in both
// directions therefore does not mean equal texts: "AB" and "ABC" give false either way round.
TEST(FrameText, TextBeforeComparesGrowingPrefixes) {
  const struct {
    const char* a;
    const char* b;
    bool before;
  } kCases[] = {
      {"ABC", "ABD", true},   {"ABD", "ABC", false}, {"AB", "ABC", false}, {"ABC", "AB", false},
      {"B", "AZ", false},     {"AZ", "B", true},     {"", "A", true},      {"A", "", false},
      {"", "", false},        {"ABC", "ABC", false}, {"B", "a", true},     {"z", "\xE9", true},  // by code, unsigned
      {"\xE9", "z", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(TextBefore(c.a, c.b), c.before) << '"' << c.a << "\" \"" << c.b << '"';
}

TEST(DecodedFrameReset, StartValuesAndKeptFields) {
  DecodeFixture f;
  // An IP frame on Token Ring with routing information fills nearly every field.
  f.Decode(LanKind::TokenRing, TokenRingFrame(kStationA, kStationB, Rif(0x06, 0x30, {{1, 1}, {2, 1}}),
                                 Concat({Snap(0x0800), Ipv4(6, {10, 1, 1, 1}, {10, 1, 1, 2})})));
  // Stops here unless the frame was decoded as IP, since a record that was never filled would pass
  // the checks below without any reset.
  ASSERT_EQ(f.d().frame.IP_Flag, Switch::On);
  // The ARP and IPX fields as an ARP and an IPX frame would have left them.
  DecodedFrame& filled = f.d();
  filled.frame.ARP_OpCode = 2;
  // Non-zero values, so that a field the reset skips differs from the zeros expected below.
  filled.frame.ARP_SenderHw = filled.frame.ARP_TargetHw = filled.frame.IPX_SourceNode = filled.frame.IPX_DestinNode = {1, 2, 3, 4, 5, 6};
  filled.frame.ARP_SenderIp = filled.frame.ARP_TargetIp = filled.frame.IPX_SourceNet = filled.frame.IPX_DestinNet = {9, 8, 7, 6};
  filled.frame.IPX_PacketType = 0x11;
  // The frame loop's reset: the record's reset and the further effects.
  pipeline::RunState run;
  // Copied only after all fields are filled, so both ways of resetting start from the same
  // contents: ResetFrameState works on this copy, ResetDecodedFrame on the fixture's own record.
  run.decoded = f.d();
  run.StopRequest = Switch::On;
  run.tables.ArpInsertPosition = 7;
  // One mark is Done and the other Off; the reset must bring both back to On.
  run.reports.files[rf::kMac2P].Mark = FileState::Done;
  run.reports.files[rf::kArp1T].Mark = FileState::Off;
  pipeline::ResetFrameState(run);

  decode::ResetDecodedFrame(f.d());
  for (const DecodedFrame* reset : {&f.d(), &run.decoded}) {
    const DecodedFrame& d = *reset;
    // A braced list in a range-based for needs a single element type, which is why the first entry
    // is converted explicitly.
    for (std::string_view text : {std::string_view(d.frame.L3_Protocol), d.frame.L4_Protocol, d.frame.IP_ProtoName, d.frame.IPX_TypeName,
                                  d.frame.ARP_OpText, d.frame.SR_Type, d.frame.SR_Direction, d.frame.DLC_Kind})
      EXPECT_EQ(text, "?");
    for (Switch flag : {d.frame.IP_Flag, d.frame.ARP_Flag, d.frame.IPX_Flag, d.frame.SR_Present, d.frame.ARP_TableFlag}) EXPECT_EQ(flag, Switch::Off);
    EXPECT_EQ(d.frame.MAC_HdrLen, 0);
    EXPECT_EQ(d.frame.DLC_HdrLen, 0);
    EXPECT_EQ(d.frame.L3_HdrLen, 0);
    EXPECT_EQ(d.frame.RIF_Length, 0);
    EXPECT_EQ(d.frame.SR_Hops, 0);
    EXPECT_EQ(d.frame.SR_LFSize, 0);
    EXPECT_EQ(d.frame.IP_ProtoNum, 0);
    EXPECT_EQ(d.frame.ARP_OpCode, 0);
    EXPECT_EQ(d.frame.IPX_PacketType, 0);
    for (const Ip4* ip :
         {&d.frame.IP_Source, &d.frame.IP_Destin, &d.frame.ARP_SenderIp, &d.frame.ARP_TargetIp, &d.frame.IPX_SourceNet, &d.frame.IPX_DestinNet})
      EXPECT_EQ(*ip, (Ip4{}));
    for (const Mac* hw : {&d.frame.ARP_SenderHw, &d.frame.ARP_TargetHw, &d.frame.IPX_SourceNode, &d.frame.IPX_DestinNode})
      EXPECT_EQ(*hw, (Mac{}));
    // Kept between frames.
    EXPECT_EQ(d.kept.MAC_Destin, (Mac{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(d.kept.MAC_Source, (Mac{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C}));
    // Index 1 is the second hop of the route {{1, 1}, {2, 1}}, hence ring 2.
    EXPECT_EQ(d.kept.SR_Ring[1], 2);
    EXPECT_EQ(d.kept.IP_Version, 4);
    EXPECT_EQ(d.kept.IP_HdrWords, 5);
  }
  // The further effects.
  EXPECT_EQ(run.StopRequest, Switch::Off);
  EXPECT_EQ(run.tables.ArpInsertPosition, 0);
  EXPECT_EQ(run.reports.files[rf::kMac2P].Mark, FileState::On);
  EXPECT_EQ(run.reports.files[rf::kArp1T].Mark, FileState::On);
}

// Only the three layer 3 flags are cleared. The table flag and the protocol name set by the ARP
// frame must still be there, so this is no substitute for the full reset.
TEST(DecodedFrameReset, ProtocolFlagsResetLeavesTheRest) {
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0806, Arp(1, kStationA, {10, 0, 0, 1}, {}, {10, 0, 0, 2})));
  decode::ResetProtocolFlags(f.d());
  EXPECT_EQ(f.d().frame.ARP_Flag, Switch::Off);
  EXPECT_EQ(f.d().frame.IP_Flag, Switch::Off);
  EXPECT_EQ(f.d().frame.IPX_Flag, Switch::Off);
  EXPECT_EQ(f.d().frame.ARP_TableFlag, Switch::On);
  EXPECT_EQ(f.d().frame.L3_Protocol, "ARP");
}

TEST(FormatAddresses, FrameWithoutLayerThreeShowsZeroForms) {
  DecodeFixture f;
  // After an IPX frame, whose texts the next frame must not show.
  f.Decode(LanKind::Ethernet,
           EthernetFrame(kBroadcast, kStationA, 0x8137, Ipx(0x11, {1, 2, 3, 4}, kStationB, {5, 6, 7, 8}, kStationA)));
  // Proves that the IPX texts were filled, so the zeros expected later come from the second frame.
  ASSERT_EQ(f.d().texts.IPX_SourceNetText, "05060708");
  // This type leads to no layer 3 decoder, so only the two MAC texts carry real addresses.
  f.Decode(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x6003, {0x01, 0x02}));
  const DecodedFrame& d = f.d();
  EXPECT_EQ(d.texts.MAC_DestinText, "FF-FF-FF-FF-FF-FF");
  EXPECT_EQ(d.texts.MAC_SourceText, "00-00-0C-01-02-03");
  for (const IpText15* ip : {&d.texts.IP_SourceText, &d.texts.IP_DestinText, &d.texts.ARP_SenderIpText, &d.texts.ARP_TargetIpText})
    EXPECT_EQ(*ip, "0.0.0.0");
  for (const MacText17* hw : {&d.texts.ARP_SenderHwText, &d.texts.ARP_TargetHwText, &d.texts.IPX_SourceNodeText, &d.texts.IPX_DestinNodeText})
    EXPECT_EQ(*hw, "00-00-00-00-00-00");
  EXPECT_EQ(d.texts.IPX_SourceNetText, "00000000");
  EXPECT_EQ(d.texts.IPX_DestinNetText, "00000000");
}

// The address texts check for ESC after every octet: 6 hardware-form texts of 6 octets, 4 IP
// texts and 2 network texts of 4 octets.
TEST(FormatAddresses, ChecksForEscapeAfterEveryOctet) {
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0800, Ipv4(6, {10, 1, 1, 1}, {10, 1, 1, 2})));
  // Discards what decoding has recorded so far, so the next Take returns only the steps of the
  // direct call.
  f.o.Take();
  decode::FormatAddresses(f.frame, f.lan, f.d(), f.o);
  // 36 + 16 + 8 makes 60 steps, with nothing else recorded between them.
  EXPECT_EQ(f.o.Take(), std::vector<std::string>(6 * 6 + 4 * 4 + 2 * 4, "step"));
  EXPECT_EQ(f.d().texts.IP_DestinText, "10.1.1.2");
}

// Frames too short for their addresses: the octets keep what an earlier frame left, the texts
// show only the addresses the frame holds.
TEST(FormatAddresses, ShortFramesShowOnlyTheAddressesTheyHold) {
  // Station B is both source and destination of the earlier frames, so a leftover address cannot
  // be mistaken for one in the short frame.
  const Bytes earlierEth = EthernetFrame(kStationB, kStationB, 0x0800, {});
  const Bytes earlierTok = TokenRingFrame(kStationB, kStationB, {}, {0xF0, 0xF0, 0x03});
  const Bytes eth = EthernetFrame(kBroadcast, kStationA, 0x0800, {}, false);
  const Bytes tok = TokenRingFrame(kBroadcast, kStationA, {}, {});
  // An address text needs all six octets in the slice. On Ethernet they end at bytes 6 and 12, on
  // Token Ring, after two leading bytes, at 8 and 14. Ten bytes thus give a destination but no
  // source on both, whatever the stated frame length.
  const struct {
    const char* name;
    LanKind lan;
    Bytes earlier;
    Bytes slice;
    int frameLength;
    const char* destination;
    const char* source;
  } kCases[] = {
      {"eth length 10", LanKind::Ethernet, earlierEth, Bytes(eth.begin(), eth.begin() + 10), 10, "FF-FF-FF-FF-FF-FF", ""},
      {"eth slice 10 of 64", LanKind::Ethernet, earlierEth, Bytes(eth.begin(), eth.begin() + 10), 64, "FF-FF-FF-FF-FF-FF", ""},
      {"eth slice 4 of 64", LanKind::Ethernet, earlierEth, Bytes(eth.begin(), eth.begin() + 4), 64, "", ""},
      {"eth slice 12 length 12", LanKind::Ethernet, earlierEth, Bytes(eth.begin(), eth.begin() + 12), 12, "FF-FF-FF-FF-FF-FF",
       "00-00-0C-01-02-03"},
      {"tok slice 10 of 64", LanKind::TokenRing, earlierTok, Bytes(tok.begin(), tok.begin() + 10), 64, "FF-FF-FF-FF-FF-FF", ""},
      {"tok slice 14 of 64", LanKind::TokenRing, earlierTok, tok, 64, "FF-FF-FF-FF-FF-FF", "00-00-0C-01-02-03"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    // The earlier frame must come first, or there would be no old address that could wrongly
    // appear.
    f.Decode(c.lan, c.earlier);
    f.Decode(c.lan, c.slice, c.frameLength);
    EXPECT_EQ(f.d().texts.MAC_DestinText, c.destination);
    EXPECT_EQ(f.d().texts.MAC_SourceText, c.source);
  }
  // The octets the slice does not hold are the earlier frame's.
  DecodeFixture f;
  f.Decode(LanKind::Ethernet, earlierEth);
  f.Decode(LanKind::Ethernet, Bytes(eth.begin(), eth.begin() + 4), 64);
  // Four octets come from the broadcast address and the last two, 0B and 0C, from station B.
  EXPECT_EQ(f.d().kept.MAC_Destin, (Mac{0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x0C}));
  EXPECT_EQ(f.d().kept.MAC_Source, (Mac{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C}));
}

}  // namespace
}  // namespace kv::test
