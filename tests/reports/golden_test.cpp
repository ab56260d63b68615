// Golden files: the complete content of every report file for a few small traces, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "reports/report_test_support.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

struct GoldenCase {
  const char* name;  // folder under tests/golden
  const char* traceName;
  Bytes trace;
};

const Bytes kHostA{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, kHostB{0x08, 0x00, 0x20, 0xAB, 0xCD, 0xEF},
    kHostC{0x00, 0xA0, 0x24, 0x01, 0x02, 0x03};

// Ethernet: ARP request and reply, TCP both ways (one frame sliced), UDP broadcast, ICMP, a
// spanning tree frame to a multicast address; no IPX.
Bytes EthernetIpArpTrace() {
  const Bytes ipA{10, 0, 0, 1}, ipB{10, 0, 0, 2}, ipC{10, 0, 0, 3};
  return TraceBuilder('e')
      .Frame(EthernetFrame(kBroadcast, kHostA, 0x0806, ArpBody(1, kHostA, ipA, Repeat(0, 6), ipB)), 64)
      .Frame(EthernetFrame(kHostA, kHostB, 0x0806, ArpBody(2, kHostB, ipB, kHostA, ipA)), 64)
      .Frame(EthernetFrame(kHostB, kHostA, 0x0800, Ipv4(6, ipA, ipB)), 590)
      .Frame(EthernetFrame(kHostA, kHostB, 0x0800, Ipv4(6, ipB, ipA)), 64)
      .Frame(EthernetFrame(kBroadcast, kHostC, 0x0800, Ipv4(17, ipC, {10, 0, 0, 255}, 300)), 342)
      .Frame(EthernetFrame(kHostC, kHostA, 0x0800, Ipv4(1, ipA, ipC, 64)), 98)
      .Frame(EthernetFrame(kHostB, kHostA, 0x0800, Ipv4(6, ipA, ipB)), 64)
      .Frame(Ieee8023Frame({0x01, 0x80, 0xC2, 0x00, 0x00, 0x00}, kHostC, Concat({Llc(0x42, 0x42), Repeat(0, 35)})), 64)
      .bytes();
}

// Ethernet IPX in its three encapsulations: Ethernet type 0x8137, 802.2 LLC (SAP E0) and raw
// 802.3 (Novell, counted at the MAC layer only); a RIP broadcast among them.
Bytes EthernetIpxTrace() {
  const Bytes client{0x00, 0x00, 0x1B, 0x12, 0x34, 0x56}, server{0x00, 0x00, 0x1B, 0xAA, 0xBB, 0xCC},
      other{0x00, 0x00, 0x1B, 0x01, 0x01, 0x01};
  const Bytes netClient{0x00, 0x00, 0xAB, 0xCD}, netServer{0x00, 0x00, 0x00, 0x01};
  return TraceBuilder('e')
      .Frame(EthernetFrame(server, client, 0x8137, IpxHeader(0x11, netServer, server, netClient, client)), 90)
      .Frame(Ieee8023Frame(client, server, Concat({Llc(0xE0, 0xE0), IpxHeader(0x11, netClient, client, netServer,
                                                                                server)})),
             124)
      .Frame(Ieee8023Frame(server, other, IpxHeader(0x11, netServer, server, netServer, other)), 64)
      .Frame(EthernetFrame(kBroadcast, server, 0x8137,
                           IpxHeader(0x01, netServer, kBroadcast, netServer, server)),
             64)
      .Frame(EthernetFrame(server, client, 0x8137, IpxHeader(0x05, netServer, server, netClient, client)), 64)
      .bytes();
}

// Token Ring with source routing: an all-routes broadcast, non-broadcast frames over one hop and
// without route designators, specific routes over two hops and one hop, and a frame without
// routing information.
Bytes TokenRingRoutingTrace() {
  const Bytes a{0x10, 0x00, 0x5A, 0x01, 0x02, 0x03}, b{0x10, 0x00, 0x5A, 0x0A, 0x0B, 0x0C};
  const Bytes ipA{192, 168, 1, 10}, ipB{192, 168, 1, 20};
  return TraceBuilder('t')
      .Frame(TokenRingFrame(kBroadcast, a, {0x82, 0x30},
                            Concat({Snap(0x0806), ArpBody(1, a, ipA, Repeat(0, 6), ipB)})),
             58)
      .Frame(TokenRingFrame(a, b, {0x06, 0xB0, 0x00, 0x11, 0x00, 0x21},
                            Concat({Snap(0x0806), ArpBody(2, b, ipB, a, ipA)})),
             64)
      .Frame(TokenRingFrame(b, a, {0xC8, 0x30, 0x00, 0x11, 0x00, 0x21, 0x00, 0x32},
                            Concat({Snap(0x0800), Ipv4(6, ipA, ipB, 100)})),
             1500)
      .Frame(TokenRingFrame(a, b, {0xC6, 0xB0, 0x00, 0x11, 0x00, 0x21}, Concat({Snap(0x0800), Ipv4(6, ipB, ipA)})),
             62)
      .Frame(TokenRingFrame(b, a, {0xC6, 0x30, 0x00, 0x11, 0x00, 0x21}, Concat({Snap(0x0800), Ipv4(6, ipA, ipB)})),
             62)
      .Frame(TokenRingFrame(b, a, {0x02, 0x30}, Concat({Llc(0x04, 0x04), Repeat(0, 20)})), 40)
      .Frame(TokenRingFrame(b, a, {}, Concat({Llc(0xF0, 0xF0), Repeat(0, 20)})), 41)
      .bytes();
}

// ARP bindings that clash: the same IP address at a second hardware address, then the same
// hardware address with a second IP address, then the first binding again.
Bytes DuplicateAddressTrace() {
  const Bytes hw1{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, hw2{0x00, 0x00, 0x0C, 0x0A, 0x0B, 0x0C};
  const Bytes ip5{10, 0, 0, 5}, ip9{10, 0, 0, 9}, ip1{10, 0, 0, 1};
  return TraceBuilder('e')
      .Frame(EthernetFrame(kBroadcast, hw1, 0x0806, ArpBody(1, hw1, ip5, Repeat(0, 6), ip1)), 64)
      .Frame(EthernetFrame(kBroadcast, hw2, 0x0806, ArpBody(1, hw2, ip5, Repeat(0, 6), ip1)), 64)
      .Frame(EthernetFrame(kBroadcast, hw1, 0x0806, ArpBody(1, hw1, ip9, Repeat(0, 6), ip1)), 64)
      .Frame(EthernetFrame(kBroadcast, hw1, 0x0806, ArpBody(1, hw1, ip5, Repeat(0, 6), ip1)), 64)
      .bytes();
}

std::vector<GoldenCase> Cases() {
  return {
      {"eth_ip_arp", "TCPIP.ENF", EthernetIpArpTrace()},
      {"eth_ipx", "NETWARE.ENF", EthernetIpxTrace()},
      {"tok_routing", "RINGS.TRF", TokenRingRoutingTrace()},
      {"dup_addresses", "DUPS.ENF", DuplicateAddressTrace()},
  };
}

std::string ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Where two texts first differ, with CR and LF shown.
std::string FirstDifference(const std::string& want, const std::string& got) {
  const std::vector<std::string> a = Lines(want), b = Lines(got);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string wa = i < a.size() ? a[i] : "<none>", gb = i < b.size() ? b[i] : "<none>";
    if (wa != gb) {
      std::ostringstream out;
      out << "line " << i + 1 << "\n  golden: [" << wa << "]\n  now:    [" << gb << "]";
      return out.str();
    }
  }
  return "line ends differ";
}

TEST(Golden, EveryReportFileOfEachTraceMatchesItsGoldenFile) {
  // KV_UPDATE_GOLDEN=1 rewrites tests/golden/<case>/ from what the program writes now.
  const char* update = std::getenv("KV_UPDATE_GOLDEN");
  const bool rewrite = update != nullptr && std::string(update) == "1";
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.dir.Write(c.traceName, c.trace);
    ASSERT_EQ(h.Run({c.traceName, "-B:ON", "-H:OFF"}), 1) << h.ErrorOutput();
    std::vector<std::string> written;
    for (const std::string& name : h.dir.Files())
      if (name != c.traceName) written.push_back(name);
    const fs::path golden = fs::path(KV_SOURCE_DIR) / "tests" / "golden" / c.name;
    if (rewrite) {
      fs::remove_all(golden);
      fs::create_directories(golden);
      for (const std::string& name : written) {
        std::ofstream f(golden / name, std::ios::binary);
        const std::string text = h.dir.Read(name);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
      }
      continue;
    }
    std::vector<std::string> expected;
    if (fs::exists(golden))
      for (const auto& e : fs::directory_iterator(golden)) expected.push_back(e.path().filename().string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected) << "files written differ from " << golden;
    for (const std::string& name : written) {
      if (!fs::exists(golden / name)) continue;
      const std::string want = ReadFile(golden / name), got = h.dir.Read(name);
      EXPECT_TRUE(want == got) << name << ": " << FirstDifference(want, got);
    }
  }
}

}  // namespace
}  // namespace kv::test
