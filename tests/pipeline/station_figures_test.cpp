// Whole runs over generated captures: received counts against tshark's endpoint lists, where
// stations and pairs were first and last seen, their rates and VLANs, and K_STATION.CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/run_document.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

const Bytes kMacA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kMacB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C},
    kMacC{0x00, 0xA0, 0x24, 0x11, 0x22, 0x33}, kMulticast{0x33, 0x33, 0x00, 0x00, 0x00, 0x01};
const Bytes kIpA{10, 0, 0, 1}, kIpB{10, 0, 0, 2}, kIpC{10, 0, 0, 3}, kIpAll{10, 0, 0, 255};

Bytes Ip6(int k) { return Concat({{0x20, 0x01, 0x0d, 0xb8}, Repeat(0, 10), U16(static_cast<unsigned>(k))}); }
Bytes Ipv6(const Bytes& source, const Bytes& destination, std::size_t payload = 20) {
  return Concat({{0x60, 0, 0, 0}, U16(static_cast<unsigned>(payload)), {17, 64}, source, destination, Repeat(0, payload)});
}
// An 802.1Q tag of `vlan` in front of the type and payload.
Bytes Tagged(const Bytes& destination, const Bytes& source, unsigned vlan, unsigned type, const Bytes& payload) {
  return EthernetFrame(destination, source, 0x8100, Concat({U16(vlan), U16(type), payload}));
}

// A mix of untagged, tagged and double-tagged frames: IPv4 unicast and subnet broadcast, IPv6
// unicast and multicast, ARP, and a station (C) that receives before it sends. Frame k is
// stamped k - 1 seconds after 1997-01-01T00:00:00Z.
CaptureBuilder MixedCapture() {
  CaptureBuilder c(kLinkEthernet);
  c.Packet(EthernetFrame(kMacC, kMacA, 0x0800, Ipv4(6, kIpA, kIpC)), 1000)
      .Packet(Tagged(kMacA, kMacB, 10, 0x0800, Ipv4(6, kIpB, kIpA)))
      .Packet(EthernetFrame(kMacA, kMacC, 0x0800, Ipv4(6, kIpC, kIpA, 200)))
      .Packet(EthernetFrame(kBroadcast, kMacA, 0x0806, Concat({ArpBody(1, kMacA, kIpA, Repeat(0, 6), kIpB), Repeat(0, 18)})))
      .Packet(Tagged(kBroadcast, kMacB, 20, 0x0800, Ipv4(17, kIpB, kIpAll)))
      .Packet(EthernetFrame(kMacB, kMacA, 0x86DD, Ipv6(Ip6(1), Ip6(2))), 1514)
      .Packet(Tagged(kMulticast, kMacB, 10, 0x86DD, Ipv6(Ip6(2), {0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})))
      .Packet(EthernetFrame(kMacA, kMacB, 0x88A8, Concat({U16(30), U16(0x8100), U16(31), U16(0x86DD), Ipv6(Ip6(2), Ip6(1))})))
      .Packet(EthernetFrame(kMacB, kMacA, 0x0800, Ipv4(1, kIpA, kIpB, 60)));
  return c;
}

struct Figures {
  long long framesTx = 0, bytesTx = 0, framesRx = 0, bytesRx = 0;
  bool operator==(const Figures&) const = default;
};

// K_STATION.CSV's records by layer and address.
std::map<std::string, Figures> StationList(const std::string& text) {
  std::map<std::string, Figures> out;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f;
    std::stringstream line(lines[i]);
    for (std::string field; std::getline(line, field, ';');) f.push_back(field);
    if (f.size() < 6) continue;
    out[f[0] + " " + f[1]] = {std::stoll(f[2]), std::stoll(f[3]), std::stoll(f[4]), std::stoll(f[5])};
  }
  return out;
}

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// MAC addresses as the program writes them: "00-00-0C-01-02-03".
std::string MacForm(std::string tshark) {
  for (char& ch : tshark) ch = ch == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return tshark;
}

// tshark's endpoint lists (-z endpoints,eth / ip / ipv6): per address its Tx and Rx figures, keyed
// as K_STATION.CSV's layer and address.
std::map<std::string, Figures> TsharkEndpoints(const std::string& capture) {
  std::map<std::string, Figures> out;
  const std::string text =
      Output("tshark -n -r '" + capture + "' -q -z endpoints,eth -z endpoints,ip -z endpoints,ipv6 2>/dev/null");
  std::string layer;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Ethernet Endpoints", 0) == 0) layer = "MAC";
    else if (line.rfind("IPv4 Endpoints", 0) == 0) layer = "IP";
    else if (line.rfind("IPv6 Endpoints", 0) == 0) layer = "IP6";
    std::stringstream fields(line);
    std::string address;
    long long packets, bytes;
    Figures f;
    if (layer.empty() || !(fields >> address >> packets >> bytes >> f.framesTx >> f.bytesTx >> f.framesRx >> f.bytesRx))
      continue;
    out[layer + " " + (layer == "MAC" ? MacForm(address) : address)] = f;
  }
  return out;
}

TEST(StationFigures, ReceivedCountsEqualTsharksEndpoints) {
  if (Output("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  Harness h;
  MixedCapture().WriteTo("MIX.PCAP");
  ASSERT_EQ(h.Run({"MIX.PCAP", "-B:ON", "-H:OFF"}), 1) << h.ErrorOutput();
  const auto ours = StationList(h.dir.Read("K_STATION.CSV"));
  const auto theirs = TsharkEndpoints(h.dir.path() + "/MIX.PCAP");
  ASSERT_GE(theirs.size(), 12u) << "tshark's endpoint lists were not read";
  for (const auto& [key, want] : theirs) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(ours.count(key));
    const Figures& got = ours.at(key);
    EXPECT_EQ(got.framesRx, want.framesRx);
    EXPECT_EQ(got.bytesRx, want.bytesRx);
    // IP_Addr also credits an ARP frame to its sender, which tshark's IPv4 list leaves out.
    if (key.rfind("IP ", 0) != 0) {
      EXPECT_EQ(got.framesTx, want.framesTx);
      EXPECT_EQ(got.bytesTx, want.bytesTx);
    }
  }
  for (const auto& [key, got] : ours) {
    if (got.framesRx == 0) continue;
    EXPECT_TRUE(theirs.count(key)) << key << " received frames tshark does not list";
  }
}

const rapidjson::Value& Entry(const rapidjson::Value& list, const char* field, const std::string& value) {
  for (const auto& e : list.GetArray())
    if (e.HasMember(field) && e[field].IsString() && value == e[field].GetString()) return e;
  static const rapidjson::Value none;
  ADD_FAILURE() << value << " not found";
  return none;
}

std::string TimeOf(const rapidjson::Value& place) { return place["time"].GetString(); }

TEST(StationFigures, FirstAndLastSeenRatesAndVlansInTheDocument) {
  Harness h;
  MixedCapture().WriteTo("MIX.PCAP");
  ASSERT_EQ(h.Run({"MIX.PCAP", "-B:ON", "-H:OFF", "--json", "run.json"}), 1) << h.ErrorOutput();
  const rapidjson::Document doc = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_TRUE(doc.IsObject());
  const auto& tables = doc["tables"];

  // C received frame 1 before it sent frame 3: its station entry keeps both, and C is no longer a
  // received-only address.
  const auto& macC = Entry(tables["MAC_Addr"]["stations"], "address", "00-A0-24-11-22-33");
  EXPECT_EQ(macC["framesRx"].GetInt64(), 1);
  EXPECT_EQ(macC["bytesRx"].GetInt64(), 1000);
  EXPECT_EQ(macC["first"]["frame"].GetInt64(), 1);
  EXPECT_EQ(TimeOf(macC["first"]), "1997-01-01T00:00:00.000000Z");
  EXPECT_EQ(macC["last"]["frame"].GetInt64(), 3);
  EXPECT_EQ(macC["durationSeconds"].GetDouble(), 2.0);
  EXPECT_DOUBLE_EQ(macC["bitsPerSecond"].GetDouble(), (1000.0 + 234) * 8 / 2);  // frame 3 is 234 bytes long
  EXPECT_EQ(macC["vlans"].Size(), 0u);
  for (const auto& e : tables["MAC_Addr"]["receivedOnly"]["stations"].GetArray())
    EXPECT_NE(std::string(e["address"].GetString()), "00-A0-24-11-22-33");

  // B sends on VLAN 10, 20 and (outermost tag) 30, first at frame 2, last at frame 9.
  const auto& macB = Entry(tables["MAC_Addr"]["stations"], "address", "08-00-20-0A-0B-0C");
  std::vector<int> vlans;
  for (const auto& v : macB["vlans"].GetArray()) vlans.push_back(v.GetInt());
  EXPECT_EQ(vlans, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(TimeOf(macB["first"]), "1997-01-01T00:00:01.000000Z");
  EXPECT_EQ(TimeOf(macB["last"]), "1997-01-01T00:00:08.000000Z");

  // The broadcast address only received: a received-only entry with one place, so no rate.
  const auto& broadcast = Entry(tables["MAC_Addr"]["receivedOnly"]["stations"], "address", "FF-FF-FF-FF-FF-FF");
  EXPECT_EQ(broadcast["framesRx"].GetInt64(), 2);
  EXPECT_EQ(broadcast["first"]["frame"].GetInt64(), 4);
  EXPECT_EQ(broadcast["last"]["frame"].GetInt64(), 5);
  EXPECT_EQ(broadcast["durationSeconds"].GetDouble(), 1.0);
  const auto& subnet = Entry(tables["IP_Addr"]["receivedOnly"]["stations"], "address", "10.0.0.255");
  EXPECT_TRUE(subnet["bitsPerSecond"].IsNull());
  EXPECT_EQ(subnet["durationSeconds"].GetDouble(), 0.0);

  // The IP pair of A and B: frames 2 and 9, on VLAN 10 (frame 2) and untagged (frame 9).
  bool pairFound = false;
  for (const auto& p : tables["IP__2P"]["pairs"].GetArray()) {
    if (std::string(p["A"].GetString()) != "10.0.0.1" || std::string(p["B"].GetString()) != "10.0.0.2") continue;
    pairFound = true;
    EXPECT_EQ(p["first"]["frame"].GetInt64(), 2);
    EXPECT_EQ(p["last"]["frame"].GetInt64(), 9);
    EXPECT_EQ(p["durationSeconds"].GetDouble(), 7.0);
    const double bytes = p["bytesAtoB"].GetDouble() + p["bytesBtoA"].GetDouble();
    EXPECT_DOUBLE_EQ(p["bitsPerSecond"].GetDouble(), bytes * 8 / 7);
    ASSERT_EQ(p["vlans"].Size(), 1u);
    EXPECT_EQ(p["vlans"][0].GetInt(), 10);
  }
  EXPECT_TRUE(pairFound);

  // Frames per VLAN of the trace, by the outermost tag.
  std::map<int, long long> perVlan;
  for (const auto& v : doc["traces"][0]["vlans"].GetArray()) perVlan[v["id"].GetInt()] = v["frames"].GetInt64();
  EXPECT_EQ(perVlan, (std::map<int, long long>{{10, 2}, {20, 1}, {30, 1}}));
}

TEST(StationFigures, ALandecoderTraceHasPlacesWithoutTimes) {
  Harness h;
  TraceBuilder('e')
      .Frame(EthernetFrame(kMacB, kMacA, 0x0800, Ipv4(6, kIpA, kIpB)))
      .Frame(EthernetFrame(kMacA, kMacB, 0x0800, Ipv4(6, kIpB, kIpA)))
      .WriteTo("T.ENF");
  ASSERT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF", "-S:,", "--json", "run.json"}), 1) << h.ErrorOutput();
  const rapidjson::Document doc = ParseRunDocument(h.dir.Read("run.json"));
  const auto& a = Entry(doc["tables"]["IP_Addr"]["stations"], "address", "10.0.0.1");
  EXPECT_TRUE(a["first"]["time"].IsNull());
  EXPECT_TRUE(a["durationSeconds"].IsNull());
  EXPECT_TRUE(a["bitsPerSecond"].IsNull());
  const std::vector<std::string> lines = Lines(h.dir.Read("K_STATION.CSV"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 14), "Layer,Address,");
  EXPECT_EQ(lines[3], "IP,10.0.0.1,1,60,1,60,T.ENF,1,,T.ENF,2,,,");
}

}  // namespace
}  // namespace kv::test
