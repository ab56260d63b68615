// Decoding that nobody watches byte by byte takes its fields from the frame's bytes at once; it
// must leave the record exactly as the byte-by-byte walk does, also when the slice ends inside a
// header, and never read the bytes an earlier frame left beyond the slice.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "decode_fixture.h"

namespace kv::test {
namespace {

// Watches nothing: no passing texts, no walks byte by byte.
class UnwatchedProbe final : public Probe {
 public:
  UnwatchedProbe() { Wants(false, false); }
  void Stage(std::string_view, int) override {}
  void Byte(int, std::uint8_t) override {}
  void Step() override {}
};

template <typename Octets>
void Put(std::ostringstream& o, const char* name, const Octets& octets) {
  o << name << '=';
  for (auto b : octets) o << int(b) << '.';
  o << ' ';
}

// Every field of the record and the routing totals; of the address texts only those a frame of
// its protocols reads (a watched walk builds them all).
std::string Fields(const DecodedFrame& d, const SR_Statistics& sr) {
  std::ostringstream o;
  o << "L3_HdrLen=" << int(d.frame.L3_HdrLen) << " L4=" << d.frame.L4_Protocol << " ARP=" << int(d.frame.ARP_Flag)
    << " IP=" << int(d.frame.IP_Flag) << " IPX=" << int(d.frame.IPX_Flag) << " MAC_HdrLen=" << d.frame.MAC_HdrLen << ' ';
  Put(o, "MAC_Source", d.kept.MAC_Source);
  Put(o, "MAC_Destin", d.kept.MAC_Destin);
  o << "texts=" << d.texts.MAC_SourceText << '/' << d.texts.MAC_DestinText << " SR=" << int(d.frame.SR_Present) << ' '
    << int(d.frame.SR_Hops) << ' ' << d.frame.SR_Type << ' ' << d.frame.RIF_Length << ' ' << d.frame.SR_Direction << ' ' << d.frame.SR_LFSize << ' ';
  Put(o, "rings", d.kept.SR_Ring);
  Put(o, "bridges", d.kept.SR_Bridge);
  o << "DLC=" << d.frame.DLC_HdrLen << ' ' << d.frame.DLC_Kind << ' ' << d.frame.L3_Protocol << " ARP_Op=" << int(d.frame.ARP_OpCode) << ' '
    << d.frame.ARP_OpText << ' ';
  Put(o, "ARP_SenderHw", d.frame.ARP_SenderHw);
  Put(o, "ARP_SenderIp", d.frame.ARP_SenderIp);
  Put(o, "ARP_TargetHw", d.frame.ARP_TargetHw);
  Put(o, "ARP_TargetIp", d.frame.ARP_TargetIp);
  o << "IP_Header=" << int(d.kept.IP_Version) << ' ' << int(d.kept.IP_HdrWords) << ' ' << int(d.frame.IP_ProtoNum) << ' '
    << d.frame.IP_ProtoName << ' ';
  Put(o, "IP_Source", d.frame.IP_Source);
  Put(o, "IP_Destin", d.frame.IP_Destin);
  o << "IPX_Type=" << int(d.frame.IPX_PacketType) << ' ' << d.frame.IPX_TypeName << ' ';
  Put(o, "IPX_SourceNet", d.frame.IPX_SourceNet);
  Put(o, "IPX_SourceNode", d.frame.IPX_SourceNode);
  Put(o, "IPX_DestinNet", d.frame.IPX_DestinNet);
  Put(o, "IPX_DestinNode", d.frame.IPX_DestinNode);
  o << "ARP_Table=" << int(d.frame.ARP_TableFlag);
  if (IsOn(d.frame.ARP_Flag))
    o << " arp texts=" << d.texts.ARP_SenderHwText << '/' << d.texts.ARP_SenderIpText << '/' << d.texts.ARP_TargetHwText << '/'
      << d.texts.ARP_TargetIpText;
  if (IsOn(d.frame.IP_Flag)) o << " ip texts=" << d.texts.IP_SourceText << '/' << d.texts.IP_DestinText;
  if (IsOn(d.frame.IPX_Flag))
    o << " ipx texts=" << d.texts.IPX_SourceNetText << '/' << d.texts.IPX_SourceNodeText << '/' << d.texts.IPX_DestinNetText << '/'
      << d.texts.IPX_DestinNodeText;
  Put(o, " hops", sr.SR_HopCount);
  Put(o, "types", sr.SR_TypeCount);
  return o.str();
}

TEST(UnwatchedDecoding, LeavesWhatTheWatchedWalkLeavesForEverySlice) {
  const Bytes ipx = Ipx(0x11, {0, 0, 0, 1}, kStationB, {0, 0, 0, 2}, kStationA);
  const Bytes arp = Arp(2, kStationA, {10, 0, 0, 1}, kStationB, {10, 0, 0, 2});
  const struct {
    const char* name;
    LanKind lan;
    Bytes frame;
  } kFrames[] = {
      {"IP", LanKind::Ethernet, EthernetFrame(kStationA, kStationB, 0x0800, Ipv4(6, {10, 1, 1, 1}, {192, 168, 0, 2}))},
      {"IP with options behind SNAP", LanKind::Ethernet,
       EthernetFrame(kStationA, kStationB, 60, Concat({Snap(0x0800), Ipv4(17, {10, 1, 1, 1}, {10, 1, 1, 2}, 7)}))},
      {"ARP", LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0806, arp)},
      {"IPX by type", LanKind::Ethernet, EthernetFrame(kStationA, kStationB, 0x8137, ipx)},
      {"IPX behind LLC", LanKind::Ethernet, EthernetFrame(kStationA, kStationB, 33, Concat({{0xE0, 0xE0, 0x03}, ipx}))},
      {"raw Novell", LanKind::Ethernet, EthernetFrame(kStationA, kStationB, 30, ipx)},
      {"Token Ring IP with routing", LanKind::TokenRing,
       TokenRingFrame(kStationA, kStationB, Rif(0x08, 0x30, {{0x123, 1}, {0x456, 2}, {0x789, 3}}),
                      Concat({Snap(0x0800), Ipv4(1, {10, 2, 2, 2}, {10, 3, 3, 3})}))},
      {"Token Ring ARP", LanKind::TokenRing, TokenRingFrame(kBroadcast, kStationB, {}, Concat({Snap(0x0806), arp}))},
      {"unknown LAN", LanKind::Unknown, EthernetFrame(kStationA, kStationB, 0x0800, Ipv4(6, {10, 1, 1, 1}, {10, 1, 1, 2}))},
  };
  // What an earlier frame left in the record: the octets a short slice does not reach.
  const Bytes earlier = EthernetFrame(kStationB, kStationA, 0x0800, Ipv4(17, {9, 9, 9, 9}, {8, 8, 8, 8}));
  for (const auto& c : kFrames) {
    for (std::size_t slice = 0; slice <= c.frame.size(); ++slice) {
      for (const bool wholeLength : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", slice " + std::to_string(slice) + (wholeLength ? " of the whole frame" : ""));
        const Bytes part(c.frame.begin(), c.frame.begin() + static_cast<long>(slice));
        const int length = wholeLength ? static_cast<int>(c.frame.size()) : -1;
        DecodeFixture watched, unwatched;
        UnwatchedProbe quiet;
        watched.Decode(c.lan, earlier);
        unwatched.Load(c.lan, earlier);
        unwatched.DecodeAll(quiet);
        watched.Decode(c.lan, part, length);
        unwatched.Load(c.lan, part, length);
        unwatched.DecodeAll(quiet);
        ASSERT_EQ(Fields(unwatched.d(), unwatched.sr), Fields(watched.d(), watched.sr));
      }
    }
  }
}

}  // namespace
}  // namespace kv::test
