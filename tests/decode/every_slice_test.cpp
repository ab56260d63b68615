// Every decoder over a table of frames cut at every slice length, watched in every way, against
// the digests recorded in every_slice.digests: any change to a decoded field, a routing total or
// a call to the probe shows as a changed line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_fixture.h"

namespace kv::test {
namespace {

// Records every call in a short form and can turn its byte-by-byte wish over at its n-th call
// (counted over Stage, Byte and Step), as a key read in a debug pause does.
class LoggingProbe final : public Probe {
 public:
  LoggingProbe(bool everyByte, bool watching, int flipAt = 0) : flipAt_(flipAt) { Wants(everyByte, watching); }
  std::string log;

  void Stage(std::string_view status, int colour) override {
    log += "\n[" + std::to_string(colour) + "]";
    log += status;
    log += '\n';
    Count();
  }
  void Byte(int position, std::uint8_t byte) override {
    log += ' ' + std::to_string(position) + '=' + HexByte(byte);
    Count();
  }
  void Step() override {
    log += '.';
    Count();
  }
  int calls() const { return calls_; }

 private:
  void Count() {
    if (++calls_ == flipAt_) Wants(!EveryByte(), Watching());
  }
  int flipAt_;
  int calls_ = 0;
};

template <typename Octets>
void Put(std::ostringstream& o, const char* name, const Octets& octets) {
  o << name << '=';
  for (auto b : octets) o << int(b) << '.';
  o << ' ';
}

// Every field of the decoded record, every address text and the routing totals.
std::string Fields(const DecodedFrame& d, const SR_Statistics& sr) {
  const FrameFields& g = d.frame;
  const KeptFields& k = d.kept;
  const AddressTexts& t = d.texts;
  std::ostringstream o;
  o << "L4=" << g.L4_Protocol << " SR_Type=" << g.SR_Type << " SR_Dir=" << g.SR_Direction << " DLC_Kind=" << g.DLC_Kind
    << " ARP_OpText=" << g.ARP_OpText << " IP_ProtoName=" << g.IP_ProtoName << " IPX_TypeName=" << g.IPX_TypeName
    << " L3=" << g.L3_Protocol << " MAC_HdrLen=" << g.MAC_HdrLen << " RIF=" << g.RIF_Length << " LF=" << g.SR_LFSize
    << " DLC_HdrLen=" << g.DLC_HdrLen << " L3_HdrLen=" << int(g.L3_HdrLen) << " flags=" << int(g.ARP_Flag)
    << int(g.IP_Flag) << int(g.IPX_Flag) << int(g.SR_Present) << int(g.ARP_TableFlag) << " hops=" << int(g.SR_Hops)
    << " op=" << int(g.ARP_OpCode) << " proto=" << int(g.IP_ProtoNum) << " ipx=" << int(g.IPX_PacketType) << ' ';
  Put(o, "ARP_SenderHw", g.ARP_SenderHw);
  Put(o, "ARP_TargetHw", g.ARP_TargetHw);
  Put(o, "IPX_SourceNode", g.IPX_SourceNode);
  Put(o, "IPX_DestinNode", g.IPX_DestinNode);
  Put(o, "ARP_SenderIp", g.ARP_SenderIp);
  Put(o, "ARP_TargetIp", g.ARP_TargetIp);
  Put(o, "IP_Source", g.IP_Source);
  Put(o, "IP_Destin", g.IP_Destin);
  Put(o, "IPX_SourceNet", g.IPX_SourceNet);
  Put(o, "IPX_DestinNet", g.IPX_DestinNet);
  Put(o, "MAC_Source", k.MAC_Source);
  Put(o, "MAC_Destin", k.MAC_Destin);
  Put(o, "rings", k.SR_Ring);
  Put(o, "bridges", k.SR_Bridge);
  o << "IP_Version=" << int(k.IP_Version) << " IP_HdrWords=" << int(k.IP_HdrWords) << " texts=" << t.MAC_SourceText
    << '/' << t.MAC_DestinText << '/' << t.ARP_SenderHwText << '/' << t.ARP_SenderIpText << '/' << t.ARP_TargetHwText
    << '/' << t.ARP_TargetIpText << '/' << t.IP_SourceText << '/' << t.IP_DestinText << '/' << t.IPX_SourceNetText
    << '/' << t.IPX_SourceNodeText << '/' << t.IPX_DestinNetText << '/' << t.IPX_DestinNodeText << ' ';
  Put(o, "hopCount", sr.SR_HopCount);
  Put(o, "typeCount", sr.SR_TypeCount);
  // What the ARP body's fixed fields make of the frame, for ARP frames only.
  if (g.ARP_Kind != ArpKind::None) o << "arpKind=" << int(g.ARP_Kind) << " operation=" << g.ARP_Operation;
  return o.str();
}

std::string Digest(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return std::string(out, 12);  // 48 bits tell a change
}

struct SliceCase {
  const char* name;
  LanKind lan;
  Bytes frame;
};

const Bytes kIpA = {10, 1, 1, 1};
const Bytes kIpB = {192, 168, 7, 2};
const Bytes kStationC = {0x02, 0x60, 0x8C, 0x44, 0x55, 0x66};

std::vector<SliceCase> Frames() {
  const Bytes arpRequest = Arp(1, kStationA, kIpA, {}, kIpB);
  const Bytes arpReply = Arp(2, kStationB, kIpB, kStationA, kIpA);
  const Bytes rarpRequest = Arp(3, kStationC, {}, kStationC, {});
  const Bytes rarpReply = Arp(4, kStationB, kIpB, kStationC, {10, 9, 8, 7});
  const Bytes ipx = Ipx(0x11, {0x00, 0x00, 0xAB, 0xCD}, kStationB, {0x00, 0x00, 0x00, 0x01}, kStationA);
  const Bytes ipxRip = Ipx(0x01, {0, 0, 0, 0}, kBroadcast, {0x00, 0x00, 0x12, 0x34}, kStationC);
  const Bytes tcp = Ipv4(6, kIpA, kIpB);
  const Bytes udpOptions = Ipv4(17, kIpB, kIpA, 7);
  const Bytes netbios = {0xF0, 0xF0, 0x03, 0x2C, 0x00, 0xFF, 0xEF, 0x08, 0x00};
  const std::vector<std::pair<int, int>> route3 = {{0x123, 1}, {0x456, 2}, {0x789, 3}};
  const std::vector<std::pair<int, int>> route8 = {{0x101, 1}, {0x102, 2}, {0x103, 3}, {0x104, 4},
                                                   {0x105, 5}, {0x106, 6}, {0x107, 7}, {0xFFF, 15}};
  const std::vector<std::pair<int, int>> route11 = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6},
                                                    {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}};
  const LanKind eth = LanKind::Ethernet, tok = LanKind::TokenRing;
  return {
      {"eth2-ip-tcp", eth, EthernetFrame(kStationB, kStationA, 0x0800, tcp)},
      {"eth2-ip-udp-options", eth, EthernetFrame(kStationA, kStationB, 0x0800, udpOptions)},
      {"eth2-ip-icmp-unpadded", eth, EthernetFrame(kStationC, kStationA, 0x0800, Ipv4(1, kIpA, kIpB), false)},
      {"eth2-arp-request", eth, EthernetFrame(kBroadcast, kStationA, 0x0806, arpRequest)},
      {"eth2-arp-reply", eth, EthernetFrame(kStationA, kStationB, 0x0806, arpReply)},
      {"eth2-rarp-request", eth, EthernetFrame(kBroadcast, kStationC, 0x8035, rarpRequest)},
      {"eth2-rarp-reply-as-arp", eth, EthernetFrame(kStationC, kStationB, 0x0806, rarpReply)},
      {"eth2-ipx", eth, EthernetFrame(kStationB, kStationA, 0x8137, ipx)},
      {"eth2-type-6003", eth, EthernetFrame(kBroadcast, kStationA, 0x6003, {0xE0, 0xE0, 0x03})},
      {"llc-ipx", eth, EthernetFrame(kBroadcast, kStationC, 33, Concat({{0xE0, 0xE0, 0x03}, ipxRip}))},
      {"llc-netbios", eth, EthernetFrame(kBroadcast, kStationA, 9, netbios)},
      {"llc-unknown-saps", eth, EthernetFrame(kStationA, kStationB, 3, {0x06, 0x07, 0x03})},
      {"snap-ip", eth, EthernetFrame(kStationA, kStationB, 60, Concat({Snap(0x0800), udpOptions}))},
      {"snap-arp", eth, EthernetFrame(kBroadcast, kStationA, 36, Concat({Snap(0x0806), arpRequest}))},
      {"snap-rarp-reply", eth, EthernetFrame(kStationC, kStationB, 36, Concat({Snap(0x0806), rarpReply}))},
      {"snap-appletalk", eth, EthernetFrame(kStationA, kStationB, 8, Snap(0x809B))},
      {"raw-8023-novell", eth, EthernetFrame(kStationA, kStationB, 30, ipx)},
      {"tr-ip-route3", tok, TokenRingFrame(kStationA, kStationB, Rif(0x08, 0x30, route3), Concat({Snap(0x0800), tcp}))},
      {"tr-arp-arb-route8-reverse", tok,
       TokenRingFrame(kBroadcast, kStationA, Rif(0x92, 0xB0, route8), Concat({Snap(0x0806), arpRequest}))},
      {"tr-rarp-srb-route2", tok,
       TokenRingFrame(kStationC, kStationB, Rif(0xC6, 0x10, {{7, 1}, {8, 2}}), Concat({Snap(0x0806), rarpReply}))},
      {"tr-ipx-llc-one-designator", tok,
       TokenRingFrame(kStationB, kStationA, Rif(0xC4, 0x70, {{0xABC, 0xD}}), Concat({{0xE0, 0xE0, 0x03}, ipx}))},
      {"tr-srb-broadcast-empty-route", tok, TokenRingFrame(kBroadcast, kStationC, Rif(0xC2, 0x00), netbios)},
      {"tr-route11-netbios", tok, TokenRingFrame(kStationA, kStationC, Rif(0x1A, 0x20, route11), netbios)},
      {"tr-ip-no-routing", tok, TokenRingFrame(kStationB, kStationA, {}, Concat({Snap(0x0800), udpOptions}))},
      {"unknown-lan-ip", LanKind::Unknown, EthernetFrame(kStationA, kStationB, 0x0800, tcp)},
  };
}

// What an earlier frame left: addresses, routing designators and the IP header's first byte
// that a short slice does not reach.
Bytes EarlierFrame(LanKind lan) {
  const Bytes ip = Ipv4(17, {9, 9, 9, 9}, {8, 8, 8, 8}, 6);
  if (lan == LanKind::TokenRing)
    return TokenRingFrame({0x40, 0x00, 0x00, 0x00, 0x99, 0x01}, {0x40, 0x00, 0x00, 0x00, 0x99, 0x02},
                          Rif(0x12, 0x40, {{0x901, 9}, {0x902, 9}, {0x903, 9}, {0x904, 9}, {0x905, 9}, {0x906, 9},
                                           {0x907, 9}, {0x908, 9}}),
                          Concat({Snap(0x0800), ip}));
  return EthernetFrame({0x40, 0x00, 0x00, 0x00, 0x99, 0x01}, {0x40, 0x00, 0x00, 0x00, 0x99, 0x02}, 0x0800, ip);
}

// The record and the probe's calls after the earlier frame and then the frame cut to `slice`
// bytes of a frame `frameLength` long (-1: the slice is the frame).
std::string DecodeText(const SliceCase& c, std::size_t slice, int frameLength, LoggingProbe& probe) {
  DecodeFixture f;
  f.Load(c.lan, EarlierFrame(c.lan));
  f.DecodeAll(probe);
  probe.log.clear();
  f.Load(c.lan, Bytes(c.frame.begin(), c.frame.begin() + static_cast<long>(slice)), frameLength);
  f.DecodeAll(probe);
  return Fields(f.d(), f.sr) + "|" + probe.log;
}

// One line per frame and slice: the digests unwatched, with passing texts watched, and byte by
// byte, each for the slice as the whole frame and as part of a longer one; then the digest of
// every byte-by-byte run turned off at its n-th call, and of every run with passing texts turned
// byte by byte at its n-th call.
struct SliceLine {
  std::string line;
  std::vector<std::string> texts;  // the plain runs, for a message
};

SliceLine Line(const SliceCase& c, std::size_t slice) {
  SliceLine out;
  out.line = std::string(c.name) + " " + std::to_string(slice) + ":";
  const struct {
    bool everyByte, watching;
  } kModes[] = {{false, false}, {false, true}, {true, true}};
  for (const auto& m : kModes) {
    for (const int length : {-1, static_cast<int>(c.frame.size())}) {
      LoggingProbe probe(m.everyByte, m.watching);
      out.texts.push_back(DecodeText(c, slice, length, probe));
      out.line += " " + Digest(out.texts.back());
    }
  }
  const int length = static_cast<int>(c.frame.size());
  for (const bool fromEveryByte : {true, false}) {
    std::string all;
    for (int flipAt = 1;; ++flipAt) {
      LoggingProbe probe(fromEveryByte, true, flipAt);
      all += DecodeText(c, slice, length, probe) + "#";
      if (probe.calls() < flipAt) break;  // the last run did not reach its turn
    }
    out.line += " " + Digest(all);
  }
  return out;
}

std::string FixturePath() { return std::string(KV_SOURCE_DIR) + "/tests/decode/every_slice.digests"; }

TEST(EverySlice, DecodesAsRecorded) {
  std::vector<SliceLine> lines;
  for (const SliceCase& c : Frames())
    for (std::size_t slice = 0; slice <= c.frame.size(); ++slice) lines.push_back(Line(c, slice));

  // KV_UPDATE_GOLDEN=1 records the digests of what the decoders do now.
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::ofstream out(FixturePath(), std::ios::binary | std::ios::trunc);
    for (const SliceLine& l : lines) out << l.line << '\n';
    ASSERT_TRUE(out.good());
    GTEST_SKIP() << "recorded " << FixturePath();
  }

  std::ifstream in(FixturePath(), std::ios::binary);
  ASSERT_TRUE(in.good()) << FixturePath();
  std::vector<std::string> want;
  for (std::string l; std::getline(in, l);) want.push_back(l);
  ASSERT_EQ(want.size(), lines.size());
  int shown = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].line, want[i]);
    if (lines[i].line != want[i] && shown++ < 3)
      for (const std::string& t : lines[i].texts) ADD_FAILURE() << "now: " << t;
  }
}

}  // namespace
}  // namespace kv::test
