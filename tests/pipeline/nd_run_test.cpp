// Whole runs over captures with Neighbor Discovery: ND_Tabl and K_ND_1T.CSV, duplicate IPv6 events
// from two advertisers and from an answered probe, and VLANs that keep equal addresses apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/nd_frames.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

using namespace nd;

// The reports print these as dashed upper-case hex, so kA must read 00-00-0C-01-02-03 in the
// expected rows; a changed byte here also changes those strings and can change the order of the
// table's rows.
const Bytes kA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C},
    kProber{0x00, 0x00, 0x0C, 0x77, 0x00, 0x01}, kHostD{0x00, 0x00, 0x0C, 0x44, 0x00, 0x04},
    kRouter{0x00, 0x00, 0x0C, 0x99, 0x00, 0x01};

// Neighbor advertisement that binds Global(target) to `mac` through a type 2 (target link-layer)
// option. Its IPv6 source is a separate link-local address, fe80::105 for target 5, and the
// expected table has no row for it: an advertisement teaches its target, not its sender. `vlans`
// runs from the outer tag to the inner one.
Bytes Na(const Bytes& mac, unsigned target, std::initializer_list<unsigned> vlans = {}) {
  return NdFrame(mac, LinkLocal(0x100 + target), Advertisement(Global(target), LinkOption(2, mac)), vlans);
}

// Keeps the rows that start with a digit, which drops titles, column headings and the "Supported:"
// line.
std::vector<std::string> DataLines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(text))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') out.push_back(line);
  return out;
}

// Takes duplicate events of every kind, not just IP6, so comparing the whole list also shows that
// no other kind was logged.
std::vector<std::string> EventLines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(text))
    if (line.rfind("dup/", 0) == 0) out.push_back(line);
  return out;
}

// Frame 3 contradicts the binding learnt from frame 2, and frame 5 answers the probe of frame 4
// from another MAC. Frame 9 repeats what is known and must add neither an event nor a row.
TEST(NdRun, TwoAdvertisersAndAnAnsweredProbeAreDuplicateIpv6Events) {
  Harness h;
  CaptureBuilder c(kLinkEthernet);
  c.Packet(NdFrame(kRouter, LinkLocal(1), RouterAdvertisement(LinkOption(1, kRouter))))  // 1: fe80::1 at the router
      .Packet(Na(kA, 5))                                                                   // 2: ::5 at A
      .Packet(Na(kB, 5))                                                                   // 3: ::5 at B too
      .Packet(NdFrame(kProber, kUnspecified, Solicitation(Global(7), {})))                 // 4: who has ::7?
      .Packet(Na(kA, 7))                                                                   // 5: A answers
      .Packet(Na(kA, 9, {10}))                                                             // 6, 7: ::9 on two VLANs
      .Packet(Na(kB, 9, {20}))
      .Packet(NdFrame(kHostD, LinkLocal(4), Solicitation(Global(5), LinkOption(1, kHostD))))  // 8: fe80::4 at D
      .Packet(Na(kA, 5));                                                                  // 9: known binding
  c.WriteTo("ND.PCAP");
  ASSERT_EQ(h.Run({"ND.PCAP", "-B:ON", "-H:OFF", "-T:1024", "--json", "run.json"}), 1) << h.ErrorOutput();

  // The first column is the frame that revealed the conflict. The second is not the frame where
  // the earlier holder was seen: it is 0 for the probe, while the run document gives frame 4 for
  // the same event.
  EXPECT_EQ(DataLines(h.dir.Read("K_IP6DUP.CSV")),
            (std::vector<std::string>{"3;1;2001:db8::5;08-00-20-0A-0B-0C;00-00-0C-01-02-03;",
                                      "5;0;2001:db8::7;00-00-0C-01-02-03;00-00-0C-77-00-01;"}));
  EXPECT_NE(h.dir.Read("K_IP6DUP.CSV").find("Report: Duplicate IPv6 Addresses\r\n\r\nFrame # (A);Frame # (B);"
                                            "IPv6 Address;MAC Addr 1;MAC Addr 2;\r\n"),
            std::string::npos);
  EXPECT_EQ(EventLines(h.dir.Read("K_EVENTS.LOG")),
            (std::vector<std::string>{"dup/IP6;2001:db8::5;08-00-20-0A-0B-0C;00-00-0C-01-02-03;",
                                      "dup/IP6;2001:db8::7;00-00-0C-01-02-03;00-00-0C-77-00-01;"}));
  EXPECT_TRUE(DataLines(h.dir.Read("K_IP_DUP.CSV")).empty());
  const std::string table = h.dir.Read("K_ND_1T.CSV");
  EXPECT_NE(table.find("Report: ND table\r\nSupported: up to 512 ND table entries\r\n \r\n"
                       "Count;HW Address;IPv6 Address;VLAN;\r\n"),
            std::string::npos)
      << table;
  // Nine messages leave six rows: frame 3 loses to the binding A already holds, the probe of frame
  // 4 binds nothing, and frame 9 is known. Untagged rows come first, then VLAN 10 and 20; within
  // the untagged ones the MAC decides, then the address.
  EXPECT_EQ(DataLines(table), (std::vector<std::string>{"01;00-00-0C-01-02-03;2001:db8::5;;",
                                                        "02;00-00-0C-01-02-03;2001:db8::7;;",
                                                        "03;00-00-0C-44-00-04;fe80::4;;",
                                                        "04;00-00-0C-99-00-01;fe80::1;;",
                                                        "05;00-00-0C-01-02-03;2001:db8::9;10;",
                                                        "06;08-00-20-0A-0B-0C;2001:db8::9;20;"}));
  EXPECT_NE(h.Summary().find("Table ARP_Tabl: 0 entries\nTable ND_Tabl: 6 entries\nDuplicate IP events: 0\n"
                             "Duplicate MAC events: 0\nDuplicate IPv6 events: 2\n"),
            std::string::npos)
      << h.Summary();

  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  ExpectDocumentMatchesReports(d, h.dir);
  const auto& nd = d["tables"]["ND_Tabl"];
  EXPECT_EQ(nd["messages"].GetInt64(), 9);
  // Only frame 4 counts, as it comes from the unspecified address; the solicitation of frame 8 has
  // a source and a link option, so it teaches a binding instead.
  EXPECT_EQ(nd["probes"].GetInt64(), 1);
  // The run's -T:1024 gives this table 512 entries, not 1024.
  EXPECT_EQ(nd["capacity"].GetInt64(), 512);
  const auto& events = d["duplicates"];
  ASSERT_EQ(events.Size(), 2u);
  EXPECT_EQ(std::string(events[1]["kind"].GetString()), "IP6");
  EXPECT_EQ(std::string(events[1]["earlier"]["hw"].GetString()), "00-00-0C-77-00-01");
  EXPECT_EQ(events[1]["learntAt"]["frame"].GetInt64(), 4) << "the probe's frame";
}

// The same address on two VLANs, and a probe on one answered on the other, are no conflict; a
// priority tag (VLAN id 0) is on the untagged domain.
TEST(NdRun, TheSameAddressOnTwoVlansIsNoConflict) {
  Harness h;
  CaptureBuilder c(kLinkEthernet);
  c.Packet(Na(kA, 5, {10}))
      .Packet(Na(kB, 5, {20}))
      .Packet(NdFrame(kProber, kUnspecified, Solicitation(Global(6), {}), {10}))
      .Packet(Na(kB, 6, {20}))
      .Packet(Na(kA, 8, {100, 10}))  // the same inner VLAN behind another outer tag
      .Packet(Na(kB, 8, {200, 10}));
  c.WriteTo("VLANS.PCAP");
  ASSERT_EQ(h.Run({"VLANS.PCAP", "-B:ON", "-H:OFF", "--json", "run.json"}), 1) << h.ErrorOutput();
  EXPECT_FALSE(h.dir.Exists("K_IP6DUP.CSV")) << "a trace without a duplicate IPv6 event leaves the file alone";
  EXPECT_TRUE(EventLines(h.dir.Read("K_EVENTS.LOG")).empty());
  // ::5 on VLAN 10 and on 20, ::6 on 20, and ::8 once behind each outer tag; the probe adds none.
  // Comparing the inner id alone would merge the two ::8 rows into a conflict.
  EXPECT_EQ(DataLines(h.dir.Read("K_ND_1T.CSV")).size(), 5u);
  EXPECT_NE(h.Summary().find("Table ND_Tabl: 5 entries\n"), std::string::npos) << h.Summary();
  EXPECT_NE(h.Summary().find("Duplicate IPv6 events: 0\n"), std::string::npos) << h.Summary();
  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  ExpectDocumentMatchesReports(d, h.dir);

  // A second harness keeps this run's files apart from those above. Here the conflict must appear:
  // the untagged frame and the one tagged 0 share a domain, so B's claim to ::5 gives one row.
  Harness p;
  CaptureBuilder q(kLinkEthernet);
  q.Packet(Na(kA, 5)).Packet(Na(kB, 5, {0}));
  q.WriteTo("PRIO.PCAP");
  ASSERT_EQ(p.Run({"PRIO.PCAP", "-B:ON", "-H:OFF"}), 1) << p.ErrorOutput();
  EXPECT_EQ(DataLines(p.dir.Read("K_IP6DUP.CSV")).size(), 1u);
}

}  // namespace
}  // namespace kv::test
