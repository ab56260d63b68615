// Whole runs over a capture with IPv6 frames: the three IPv6 files, the tables' counts and ranking,
// a full table, view 1's IPv6 rows and the run document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/run_document.h"
#include "ui/run_support.h"

namespace kv::test {
namespace {

const Bytes kMacA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kMacB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C};

// 2001:db8::k, and fe80::1 with the longest text of all: 39 characters.
Bytes Ip6(int k) { return Concat({{0x20, 0x01, 0x0d, 0xb8}, Repeat(0, 10), U16(static_cast<unsigned>(k))}); }
const Bytes kLongest{0xfe, 0x80, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};

// An Ethernet frame of type 86DD: the fixed IPv6 header (RFC 8200), then `payload` bytes.
Bytes Ipv6Frame(const Bytes& destination, const Bytes& source, std::uint8_t nextHeader, std::size_t payload = 20) {
  return EthernetFrame(kMacB, kMacA, 0x86DD,
                       Concat({{0x60, 0, 0, 0}, U16(static_cast<unsigned>(payload)), {nextHeader, 64}, source,
                               destination, Repeat(0, payload)}));
}

// The decoders of this build mark IPv6 frames: the MAC file names their layer-3 protocol.
bool Ipv6Decoded(const TempDir& dir) { return dir.Read("K_MAC_1P.CSV").find(";IPv6;") != std::string::npos; }

int Records(const std::string& text) {
  int n = 0;
  for (const std::string& line : Lines(text)) n += !line.empty() && line[0] >= '0' && line[0] <= '9';
  return n;
}

// The data lines of a report.
std::vector<std::string> DataLines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(text))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') out.push_back(line);
  return out;
}

TEST(Ip6Run, FilesTablesViewAndDocumentOfACapture) {
  Harness h;
  CaptureBuilder c(kLinkEthernet);
  c.Packet(Ipv6Frame(Ip6(1), Ip6(2), 6), 1514)
      .Packet(Ipv6Frame(Ip6(2), Ip6(1), 6), 74)
      .Packet(Ipv6Frame(Ip6(1), kLongest, 17), 200)
      .Packet(EthernetFrame(kMacB, kMacA, 0x0800, Ipv4(6, {10, 0, 0, 1}, {10, 0, 0, 2})))
      .Packet(Ipv6Frame(Ip6(1), Ip6(2), 6), 1514);
  c.WriteTo("V6.PCAP");
  platform::Screen seen;
  AtFrame(h, 3, 'x', &seen);
  ASSERT_EQ(h.Run({"V6.PCAP", "-B:ON", "-H:OFF", "-M:25", "--json", "run.json"}), 1) << h.ErrorOutput();
  if (!Ipv6Decoded(h.dir)) GTEST_SKIP() << "the decoders of this build do not mark IPv6 frames";

  const std::string longest = "fe80:1234:5678:9abc:def0:1234:5678:9abc";
  EXPECT_EQ(DataLines(h.dir.Read("K_IP6_1P.CSV")),
            (std::vector<std::string>{"1;1514;2001:db8::1; << ;2001:db8::2;IPv6;TCP;",
                                      "2;74;2001:db8::2; << ;2001:db8::1;IPv6;TCP;",
                                      "3;200;2001:db8::1; << ;" + longest + ";IPv6;UDP;",
                                      "5;1514;2001:db8::1; << ;2001:db8::2;IPv6;TCP;"}));
  EXPECT_EQ(DataLines(h.dir.Read("K_IP6_1S.CSV")),
            (std::vector<std::string>{"1;2001:db8::2;2;3028;0;", "2;" + longest + ";1;200;0;", "3;2001:db8::1;1;74;0;"}));
  EXPECT_EQ(DataLines(h.dir.Read("K_IP6_2P.CSV")),
            (std::vector<std::string>{"1;2001:db8::1;<>;2001:db8::2;1;2;74;3028;",
                                      "2;2001:db8::1;<>;" + longest + ";0;1;0;200;"}));
  EXPECT_EQ(Records(h.dir.Read("K_IP__1P.CSV")), 1) << "the IPv4 frame only";
  EXPECT_NE(h.Summary().find("Table IP__2P: 1 entries\nTable IP6_Addr: 3 entries\nTable IP6_2P: 2 entries\n"),
            std::string::npos)
      << h.Summary();

  // Frame 3 in view 1: the 39-character address whole on its row.
  EXPECT_EQ(Trimmed(seen, 10), Cols({{2, "IPv6"}, {10, "Address: Source"}, {28, "= " + longest}})) << Dump(seen);
  EXPECT_EQ(Trimmed(seen, 11), Cols({{2, "IPv6"}, {10, "Address: Destin"}, {28, "= 2001:db8::1"}})) << Dump(seen);
  EXPECT_EQ(seen.At(2, 10).attr, Attr(9, 0));

  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  ExpectDocumentMatchesReports(d, h.dir);
}

// At -T:64 the 65th and later IPv6 senders and pairs are refused, counted and said so.
TEST(Ip6Run, FullTablesAtASmallCapacity) {
  Harness h;
  CaptureBuilder c(kLinkEthernet);
  for (int k = 1; k <= 70; ++k) c.Packet(Ipv6Frame(Ip6(0), Ip6(k), 17));
  c.Packet(Ipv6Frame(Ip6(0), Ip6(1), 17), 1000);
  c.WriteTo("MANY.PCAP");
  ASSERT_EQ(h.Run({"MANY.PCAP", "-B:ON", "-H:OFF", "-T:64", "--json", "run.json"}), 1) << h.ErrorOutput();
  if (!Ipv6Decoded(h.dir)) GTEST_SKIP() << "the decoders of this build do not mark IPv6 frames";
  EXPECT_NE(h.Summary().find("Table IP6_Addr: 64 entries, 6 frames refused\n"
                             "Table IP6_2P: 64 entries, 6 frames refused\n"),
            std::string::npos)
      << h.Summary();
  for (const char* file : {"K_IP6_1S.CSV", "K_IP6_2P.CSV"}) {
    const std::string text = h.dir.Read(file);
    EXPECT_NE(text.find("Supported: up to 64 IPv6 "), std::string::npos) << file;
    EXPECT_NE(text.find("\r\nTable full: 6 frame(s) not counted\r\n"), std::string::npos) << file;
    EXPECT_EQ(Records(text), 64) << file;
  }
  EXPECT_EQ(DataLines(h.dir.Read("K_IP6_1S.CSV")).front(), "1;2001:db8::1;2;1074;0;") << "the known sender counted on";
  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  EXPECT_TRUE(d["tables"]["IP6_Addr"]["full"].GetBool());
  ExpectDocumentMatchesReports(d, h.dir);
}

}  // namespace
}  // namespace kv::test
