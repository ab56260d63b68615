// The DLC classification: SAP pairs, SNAP, raw Novell and Ethernet types, on Ethernet and Token Ring.
#include "decode/dlc.h"

#include <gtest/gtest.h>

#include "decode_fixture.h"

namespace kv::test {
namespace {

struct Classified {
  const char* kind;
  int dlcHdrLen;
  const char* protocol;
  int macHdrLen;
  const char* flags;  // the raised flags: I(P), A(RP), X (IPX); "!" a table flag without the ARP flag
};

std::string RaisedFlags(const DecodedFrame& d) {
  std::string s;
  if (d.frame.IP_Flag == Switch::On) s += 'I';
  if (d.frame.ARP_Flag == Switch::On) s += 'A';
  if (d.frame.IPX_Flag == Switch::On) s += 'X';
  // The ARP decoder keeps the table flag only for a well-formed binding (the ARP tests).
  if (d.frame.ARP_TableFlag == Switch::On && d.frame.ARP_Flag != Switch::On) s += '!';
  return s;
}

void ExpectClassified(const DecodedFrame& d, const Classified& want) {
  EXPECT_EQ(d.frame.DLC_Kind, want.kind);
  EXPECT_EQ(d.frame.DLC_HdrLen, want.dlcHdrLen);
  EXPECT_EQ(d.frame.L3_Protocol, want.protocol);
  EXPECT_EQ(d.frame.MAC_HdrLen, want.macHdrLen);
  EXPECT_EQ(RaisedFlags(d), want.flags);
}

Bytes Eth(std::uint16_t typeOrLength, const Bytes& payload) {
  return EthernetFrame(kBroadcast, kStationA, typeOrLength, payload);
}

// An Ethernet type counts as DLC header: the MAC length drops from 14 to 12 and the type's two
// bytes are the DLC length. With an LLC header the MAC length stays 14 and the DLC length is 3, or
// 8 with SNAP.
TEST(ClassifyDlc, EthernetFrames) {
  const Bytes ip = Ipv4(6, {10, 1, 1, 1}, {10, 1, 1, 2});
  const struct {
    const char* name;
    Bytes frame;
    Classified want;
  } kCases[] = {
      // The SAP rule first reads 45 00 as an LLC pair; the type rule then takes over.
      {"type 0x0800", Eth(0x0800, ip), {"EtherType", 2, "IP", 12, "I"}},
      {"type 0x0806", Eth(0x0806, {}), {"EtherType", 2, "ARP", 12, "A"}},
      {"type 0x8137", Eth(0x8137, {}), {"EtherType", 2, "IPX", 12, "X"}},
      {"type 0x6003", Eth(0x6003, {}), {"EtherType", 2, "0x6003", 12, ""}},
      // A flag the SAP rule raised stays raised under the type rule.
      {"type 0x6003 before E0 E0", Eth(0x6003, {0xE0, 0xE0, 0x03}), {"EtherType", 2, "0x6003", 12, "X"}},
      {"802.3 NetBIOS", Eth(0x0030, {0xF0, 0xF0, 0x03}), {"LLC", 3, "NetBIOS", 14, ""}},
      {"802.3 IPX", Eth(0x0030, {0xE0, 0xE0, 0x03}), {"LLC", 3, "IPX", 14, "X"}},
      {"802.3 BPDU", Eth(0x0026, {0x42, 0x42, 0x03}), {"LLC", 3, "BPDU", 14, ""}},
      {"802.3 SNA", Eth(0x0030, {0x04, 0x04, 0x03}), {"LLC", 3, "SNA", 14, ""}},
      {"SAPs 06 06", Eth(0x0030, {0x06, 0x06, 0x03}), {"LLC", 3, "0x0606", 14, ""}},
      {"SAPs 04 05", Eth(0x0030, {0x04, 0x05, 0x03}), {"LLC", 3, "0x0405", 14, ""}},
      {"SAPs 00 00", Eth(0x0030, {0x00, 0x00, 0x03}), {"", 0, "?", 14, ""}},
      {"SNAP ARP", Eth(0x0030, Snap(0x0806)), {"LLC_SNAP", 8, "ARP", 14, "A"}},
      {"SNAP IP", Eth(0x0030, Snap(0x0800)), {"LLC_SNAP", 8, "IP", 14, "I"}},
      {"SNAP organisation 00 00 F8", Eth(0x0030, Snap(0x0806, {0x00, 0x00, 0xF8})),
       {"LLC_SNAP", 8, "LLC_SNAP", 14, ""}},
      {"SNAP AppleTalk", Eth(0x0030, Snap(0x809B)), {"LLC_SNAP", 8, "0x809B", 14, ""}},
      {"SNAP IPX type", Eth(0x0030, Snap(0x8137)), {"LLC_SNAP", 8, "0x8137", 14, ""}},
      {"raw Novell", Eth(0x0100, {0xFF, 0xFF, 0x00, 0x1E}), {"Novell", 3, "IPX", 12, ""}},
      {"raw Novell, length 0x05DC", Eth(0x05DC, {0xFF, 0xFF}), {"Novell", 3, "IPX", 12, ""}},
      // A type 0x06xx is not also a Novell length: the header is shortened once.
      {"type 0x0600 before FF FF", Eth(0x0600, {0xFF, 0xFF}), {"EtherType", 2, "0x0600", 12, ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each row, so no flag or octet of the row before reaches this one.
    DecodeFixture f;
    f.Decode(LanKind::Ethernet, c.frame);
    ExpectClassified(f.d(), c.want);
  }
}

// The routing field counts toward the MAC header: 14 + 6 = 20 and 14 + 18 = 32 for the two lengths
// used here.
TEST(ClassifyDlc, TokenRingFrames) {
  // 0x06 is the field's own length, two control bytes and two designators of two bytes; change it
  // together with the route.
  const Bytes rif6 = Rif(0x06, 0x30, {{1, 1}, {2, 1}});
  const struct {
    const char* name;
    Bytes frame;
    Classified want;
  } kCases[] = {
      {"NetBIOS", TokenRingFrame(kStationA, kStationB, {}, {0xF0, 0xF0, 0x03}), {"LLC", 3, "NetBIOS", 14, ""}},
      {"SNAP IP behind 6-byte field", TokenRingFrame(kStationA, kStationB, rif6, Snap(0x0800)),
       {"LLC_SNAP", 8, "IP", 20, "I"}},
      {"SNAP ARP behind 18-byte field",
       TokenRingFrame(kStationA, kStationB, Rif(0x12, 0x30, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}),
                      Snap(0x0806)),
       {"LLC_SNAP", 8, "ARP", 32, "A"}},
      // No type field on Token Ring: 00 00 and FF FF match no rule.
      {"SAPs 00 00", TokenRingFrame(kStationA, kStationB, {}, {0x00, 0x00, 0x03}), {"", 0, "?", 14, ""}},
      {"SAPs FF FF", TokenRingFrame(kStationA, kStationB, rif6, {0xFF, 0xFF, 0x03}), {"", 0, "?", 20, ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.Decode(LanKind::TokenRing, c.frame);
    ExpectClassified(f.d(), c.want);
  }
}

// The fixed positions beyond the slice read as 0, never as the bytes an earlier frame left there.
TEST(ClassifyDlc, PositionsBeyondTheSliceReadZero) {
  const Bytes snapIp = Eth(0x0030, Snap(0x0800));
  const Bytes typeIp = Eth(0x0800, Ipv4(6, {10, 1, 1, 1}, {10, 1, 1, 2}));
  const Bytes netbiosTok = TokenRingFrame(kStationA, kStationB, {}, {0xF0, 0xF0, 0x03});
  const auto first = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
  const struct {
    const char* name;
    LanKind lan;
    Bytes earlier;
    Bytes slice;
    // 64 with a shorter slice is a longer frame of which only the start was captured, and the MAC
    // header still counts as 14. Frame lengths of 1 and 0 limit it to 1 and 0.
    int frameLength;
    Classified want;
  } kCases[] = {
      {"SNAP type cut", LanKind::Ethernet, snapIp, first(snapIp, 20), 64, {"LLC_SNAP", 8, "0x0000", 14, ""}},
      {"SAPs cut", LanKind::Ethernet, snapIp, first(snapIp, 14), 64, {"", 0, "?", 14, ""}},
      {"type field cut", LanKind::Ethernet, typeIp, first(typeIp, 12), 64, {"", 0, "?", 14, ""}},
      {"one byte", LanKind::Ethernet, typeIp, {0xFF}, 1, {"", 0, "?", 1, ""}},
      {"no bytes", LanKind::Ethernet, typeIp, {}, 0, {"", 0, "?", 0, ""}},
      {"Token Ring SAPs cut", LanKind::TokenRing, netbiosTok, first(netbiosTok, 14), 64, {"", 0, "?", 14, ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.Decode(c.lan, c.earlier);
    // std::nullopt leaves the earlier frame's bytes in the shared buffer. In the first row the
    // slice ends at 20 while positions 20 and 21 still hold 08 00; reading them would give IP
    // where 0x0000 is expected.
    f.Decode(c.lan, c.slice, c.frameLength, std::nullopt);
    ExpectClassified(f.d(), c.want);
  }
}

}  // namespace
}  // namespace kv::test
