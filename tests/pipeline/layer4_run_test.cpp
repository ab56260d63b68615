// Whole runs over captures with TCP and UDP: the conversations against tshark's, the services,
// fragments, view 1's TCP and UDP rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/run_document.h"
#include "ui/run_support.h"

namespace kv::test {
namespace {

const Bytes kMacA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kMacB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C};
const Bytes kV4A{10, 0, 0, 1}, kV4B{10, 0, 0, 2}, kV4C{10, 0, 0, 3};
Bytes V6(int k) { return Concat({{0x20, 0x01, 0x0d, 0xb8}, Repeat(0, 10), U16(static_cast<unsigned>(k))}); }

Bytes U32(std::uint32_t v) { return Concat({U16(v >> 16), U16(v & 0xFFFF)}); }

// TCP (RFC 9293) with a 20-byte header, and UDP (RFC 768).
Bytes Tcp(unsigned source, unsigned destination, std::uint8_t flags, std::size_t data = 0) {
  return Concat({U16(source), U16(destination), U32(0x01020304), U32(0xA0B0C0D0), {0x50, flags}, U16(8192),
                 {0, 0, 0, 0}, Repeat(0x61, data)});
}
Bytes Udp(unsigned source, unsigned destination, std::size_t data = 0) {
  return Concat({U16(source), U16(destination), U16(static_cast<unsigned>(8 + data)), {0, 0}, Repeat(0x62, data)});
}

// IPv4 with flags and fragment offset (in 8-byte units), and IPv6 with an optional fragment header.
Bytes V4(std::uint8_t protocol, const Bytes& source, const Bytes& destination, const Bytes& payload,
         unsigned fragment = 0) {
  return EthernetFrame(kMacB, kMacA, 0x0800,
                       Concat({{0x45, 0x00}, U16(static_cast<unsigned>(20 + payload.size())), {0x12, 0x34},
                               U16(fragment), {0x40, protocol, 0, 0}, source, destination, payload}));
}
Bytes V6Frame(std::uint8_t next, const Bytes& source, const Bytes& destination, const Bytes& payload) {
  return EthernetFrame(kMacB, kMacA, 0x86DD,
                       Concat({{0x60, 0, 0, 0}, U16(static_cast<unsigned>(payload.size())), {next, 64}, source,
                               destination, payload}));
}
Bytes V6Fragment(std::uint8_t next, unsigned offset, bool more, const Bytes& payload) {
  return Concat({{next, 0}, U16(offset << 3 | (more ? 1 : 0)), {0, 0, 0, 7}, payload});
}

constexpr std::uint8_t kSyn = 0x02, kFin = 0x01, kRst = 0x04, kAck = 0x10, kPsh = 0x08;

// A capture of TCP with SYN / FIN / RST, UDP, fragments and ICMP over IPv4 and IPv6.
CaptureBuilder MixedCapture() {
  CaptureBuilder c(kLinkEthernet);
  c.Packet(V4(6, kV4A, kV4B, Tcp(1025, 80, kSyn)))
      .Packet(V4(6, kV4B, kV4A, Tcp(80, 1025, kSyn | kAck)))
      .Packet(V4(6, kV4A, kV4B, Tcp(1025, 80, kAck | kPsh, 120)))
      .Packet(V4(6, kV4B, kV4A, Tcp(80, 1025, kAck | kPsh, 300)))
      .Packet(V4(6, kV4A, kV4B, Tcp(1025, 80, kFin | kAck)))
      .Packet(V4(6, kV4B, kV4A, Tcp(80, 1025, kFin | kAck)))
      .Packet(V4(6, kV4C, kV4B, Tcp(3000, 23, kSyn)))
      .Packet(V4(6, kV4B, kV4C, Tcp(23, 3000, kRst | kAck)))
      .Packet(V4(17, kV4C, kV4B, Udp(5353, 53, 30)))
      .Packet(V4(17, kV4B, kV4C, Udp(53, 5353, 90)))
      // A UDP datagram in two fragments: only the first holds the ports.
      .Packet(V4(17, kV4A, kV4C, Udp(4000, 4001, 40), 0x2000))
      .Packet(V4(17, kV4A, kV4C, Repeat(0x63, 40), 6))
      .Packet(V4(1, kV4A, kV4B, Concat({{8, 0, 0, 0, 0, 1, 0, 1}, Repeat(0, 32)})))  // ICMP echo
      .Packet(V6Frame(6, V6(1), V6(2), Tcp(40000, 443, kSyn)))
      .Packet(V6Frame(6, V6(2), V6(1), Tcp(443, 40000, kSyn | kAck)))
      .Packet(V6Frame(6, V6(1), V6(2), Tcp(40000, 443, kRst)))
      .Packet(V6Frame(17, V6(1), V6(3), Udp(546, 547, 50)))
      .Packet(V6Frame(17, V6(3), V6(1), Udp(547, 546, 70)))
      .Packet(V6Frame(44, V6(2), V6(3), V6Fragment(17, 0, true, Udp(7000, 7001, 40))))
      .Packet(V6Frame(44, V6(2), V6(3), V6Fragment(17, 6, false, Repeat(0x64, 40))));
  return c;
}

// Frames and bytes one way, keyed by "protocol from:port>to:port".
using Directions = std::map<std::string, std::pair<long, long>>;

void Add(Directions& out, const std::string& protocol, const std::string& from, const std::string& to, long frames,
         long bytes) {
  if (frames == 0) return;
  out[protocol + " " + from + ">" + to] = {frames, bytes};
}

Directions OursFrom(const std::string& conv) {
  Directions out;
  std::istringstream rows(conv);
  std::string row;
  std::getline(rows, row);  // heading
  while (std::getline(rows, row)) {
    std::vector<std::string> f;
    std::istringstream cells(row);
    for (std::string cell; std::getline(cells, cell, ';');) f.push_back(cell);
    const std::string a = f[1] + ":" + f[2], b = f[3] + ":" + f[4];
    Add(out, f[0], a, b, std::stol(f[5]), std::stol(f[7]));
    Add(out, f[0], b, a, std::stol(f[6]), std::stol(f[8]));
  }
  return out;
}

// tshark's conversation lines: "A:port <-> B:port  frames(B to A) n bytes  frames(A to B) n bytes ...".
Directions TsharkFrom(const std::string& text) {
  Directions out;
  std::istringstream lines(text);
  std::string protocol, line;
  while (std::getline(lines, line)) {
    if (line.rfind("TCP Conversations", 0) == 0) protocol = "TCP";
    if (line.rfind("UDP Conversations", 0) == 0) protocol = "UDP";
    std::istringstream words(line);
    std::string a, arrow, b, unit1, unit2;
    long framesToA = 0, bytesToA = 0, framesToB = 0, bytesToB = 0;
    if (!(words >> a >> arrow >> b >> framesToA >> bytesToA >> unit1 >> framesToB >> bytesToB >> unit2)) continue;
    if (arrow != "<->" || unit1 != "bytes" || unit2 != "bytes") continue;
    Add(out, protocol, b, a, framesToA, bytesToA);
    Add(out, protocol, a, b, framesToB, bytesToB);
  }
  return out;
}

std::string Output(const std::string& command) {
  std::string text;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

TEST(Layer4Run, ConversationsEqualTsharksEachWay) {
  if (std::system("tshark --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark is not installed";
  Harness h;
  MixedCapture().WriteTo("MIX.PCAP");
  ASSERT_EQ(h.Run({"MIX.PCAP", "-B:ON", "-H:OFF", "-M:25"}), 1) << h.ErrorOutput();
  // Fragments are compared as they are on the wire: tshark would put a datagram's ports on its
  // last fragment once reassembled.
  const std::string tshark = Output("tshark -n -q -o ip.defragment:FALSE -o ipv6.defragment:FALSE -r '" +
                                    h.dir.path() + "/MIX.PCAP' -z conv,tcp -z conv,udp 2>/dev/null");
  const Directions theirs = TsharkFrom(tshark);
  ASSERT_EQ(theirs.size(), 12u) << tshark;  // seven conversations, two of them one way only
  EXPECT_EQ(OursFrom(h.dir.Read("K_CONV.CSV")), theirs) << h.dir.Read("K_CONV.CSV") << tshark;
}

TEST(Layer4Run, ServicesConversationsAndTheirFlags) {
  Harness h;
  MixedCapture().WriteTo("MIX.PCAP");
  ASSERT_EQ(h.Run({"MIX.PCAP", "-B:ON", "-H:OFF", "-M:25", "-S:,", "--json", "run.json"}), 1) << h.ErrorOutput();
  EXPECT_EQ(Lines(h.dir.Read("K_SERVICE.CSV")),
            (std::vector<std::string>{"Protocol,Port,Frames,Bytes,Clients,Servers,", "TCP,80,6,768,1,1,",
                                      "UDP,546,2,244,1,1,", "TCP,443,3,222,1,1,", "UDP,53,2,204,1,1,",
                                      "TCP,23,2,120,1,1,", "UDP,7000,1,110,1,1,", "UDP,4000,1,82,1,1,"}));
  const std::vector<std::string> conv = Lines(h.dir.Read("K_CONV.CSV"));
  ASSERT_EQ(conv.size(), 8u);
  // Side A sent the first frame; times are in the capture's resolution (microseconds: six decimals).
  EXPECT_EQ(conv[1].substr(0, conv[1].find(",1,1,") + 5), "TCP,10.0.0.1,1025,10.0.0.2,80,3,3,294,474,1,1,");
  EXPECT_NE(conv[1].find(",yes,yes,no,"), std::string::npos) << conv[1];
  EXPECT_NE(conv[2].find(",yes,no,yes,"), std::string::npos) << conv[2];  // SYN, then RST
  EXPECT_EQ(conv[5].substr(0, 28), "TCP,2001:db8::1,40000,2001:d");
  EXPECT_NE(h.Summary().find("Table Services: 7 entries\nTable Conversations: 7 entries\nTop services: TCP/80 768 "
                             "bytes, UDP/546 244 bytes, TCP/443 222 bytes, UDP/53 204 bytes, TCP/23 120 bytes\n"),
            std::string::npos)
      << h.Summary();
  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  const auto& first = d["conversations"]["rows"][0];
  EXPECT_EQ(std::string(first["first"]["time"].GetString()).size(), std::string("1970-01-01T00:00:00.000000Z").size());
  EXPECT_TRUE(first["syn"].GetBool());
  EXPECT_EQ(d["services"]["rows"][0]["port"].GetInt(), 80);
}

// A full conversation table refuses new conversations, counts them, and their frames still
// count in their service.
TEST(Layer4Run, AFullConversationTableRefusesAndSaysSo) {
  Harness h;
  CaptureBuilder c(kLinkEthernet);
  for (unsigned k = 0; k < 70; ++k) c.Packet(V4(17, kV4A, kV4B, Udp(2000 + k, 53)));
  c.WriteTo("FULL.PCAP");
  ASSERT_EQ(h.Run({"FULL.PCAP", "-B:ON", "-H:OFF", "-M:25", "-T:64"}), 1);
  EXPECT_NE(h.Summary().find("Table Services: 1 entries\nTable Conversations: 64 entries, 6 frames refused\n"),
            std::string::npos)
      << h.Summary();
  // One client address in all its 64 conversations held.
  EXPECT_EQ(Lines(h.dir.Read("K_SERVICE.CSV"))[1], "UDP;53;70;4200;1;1;");
}

// View 1's TCP and UDP rows, after the layer-3 rows and before the closing line.
TEST(Layer4Run, ViewOneShowsTheTcpAndUdpRows) {
  struct Case {
    const char* name;
    Bytes frame;
    std::string label, value;
  } cases[] = {
      {"TCP over IPv4", V4(6, kV4A, kV4B, Tcp(1025, 80, kSyn | kAck)), "TCP     Ports [SA]",
       "= 1025 > 80  Seq 16909060  Ack 2695938256"},
      {"UDP over IPv6", V6Frame(17, V6(1), V6(2), Udp(546, 547, 12)), "UDP     Ports", "= 546 > 547  Length 20"},
      {"TCP without flags", V4(6, kV4A, kV4B, Tcp(5, 6, 0)), "TCP     Ports [-]", "= 5 > 6  Seq 16909060  Ack 2695938256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    CaptureBuilder capture(kLinkEthernet);
    capture.Packet(c.frame).Packet(c.frame);
    capture.WriteTo("ONE.PCAP");
    platform::Screen seen;
    AtFrame(h, 1, 'x', &seen);
    ASSERT_EQ(h.Run({"ONE.PCAP", "-B:ON", "-H:OFF", "-M:25"}), 1);
    const std::string want = Cols({{2, c.label}, {28, c.value}});
    int row = 0;
    for (int r = 2; r <= 23 && row == 0; ++r)
      if (Trimmed(seen, r) == want) row = r;
    ASSERT_NE(row, 0) << want << "\n" << Dump(seen);
    EXPECT_EQ(seen.At(2, row).attr, Attr(10, 0));
    EXPECT_EQ(Trimmed(seen, row + 1), "");
    EXPECT_EQ(Trimmed(seen, row + 2), Cols({{2, "< No more decodes available / subject to development. >"}}));
  }
}

}  // namespace
}  // namespace kv::test
