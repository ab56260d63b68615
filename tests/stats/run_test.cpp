// The tables inside whole runs: the order of the table steps in the frame loop, and one set of
// tables for all trace files of a run.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/report_test_support.h"
#include "session/run_driver.h"
#include "pipeline/frame_loop.h"
#include "stats_fixture.h"
#include "support/harness.h"

namespace kv::test {
namespace {

using Messages = std::vector<std::string>;

const Bytes kHwA{0x00, 0x00, 0x0C, 0x0A, 0x0A, 0x0A};
const Bytes kHwB{0x00, 0x00, 0x0C, 0x0B, 0x0B, 0x0B};
const Bytes kHwC{0x00, 0x00, 0x0C, 0x0C, 0x0C, 0x0C};
const Bytes kIp5{10, 0, 0, 5}, kIp7{10, 0, 0, 7}, kIp9{10, 0, 0, 9};

Bytes ArpFrom(const Bytes& hw, const Bytes& ip) {
  return EthernetFrame(kBroadcast, hw, 0x0806, ArpBody(1, hw, ip, Repeat(0, 6), kIp9));
}
Bytes IpFrame(const Bytes& fromHw, const Bytes& fromIp, const Bytes& toHw, const Bytes& toIp) {
  return EthernetFrame(toHw, fromHw, 0x0800, Ipv4(17, fromIp, toIp));
}

// Every table step of an IPX, an IP and an ARP frame writes its messages in the frame loop's
// order MAC_Addr, MAC_2P, IPX_Addr, IPX_2P, IP_Addr, IP__2P, ARP_Tabl.
TEST(TablesInARun, FrameLoopRunsTheTableStepsInTheirOrder) {
  TempDir dir;
  TraceBuilder('e')
      .Frame(EthernetFrame(kHwB, kHwA, 0x8137,
                           IpxHeader(4, {0, 0, 0, 2}, kHwB, {0, 0, 0, 1}, kHwA)))
      .Frame(IpFrame(kHwA, kIp5, kHwB, kIp7))
      .Frame(ArpFrom(kHwB, kIp7))
      .WriteTo("T.ENF");
  ProgramFixture f({"-H:OFF"});  // the command line's settings
  f.p().settings.CurrentTrace.Name = "T.ENF";
  RecordingObserver o;
  pipeline::ProcessTraceFile(f.p().run, f.p().settings, o);

  Messages steps;
  for (const std::string& m : o.Stages())
    if (m.rfind("LookUp(", 0) == 0 || m.rfind("Adding IP", 0) == 0) steps.push_back(m);
  const std::string a = "00-00-0C-0A-0A-0A", b = "00-00-0C-0B-0B-0B", bc = "FF-FF-FF-FF-FF-FF";
  EXPECT_EQ(steps, (Messages{
                       "LookUp(MAC_Addr): MAC not found <" + a + ">",
                       "LookUp(MAC_Addr): init new MAC <" + a + ">",
                       "LookUp(MAC_2P): pair not found <" + b + "> <" + a + ">",
                       "LookUp(MAC_2P): init new pair <" + b + "> <" + a + ">",
                       "LookUp(IPX_Addr): IPX not found <00000001:" + a + ">",
                       "LookUp(IPX_Addr): init new IPX <00000001:" + a + ">",
                       "LookUp(IPX__2P): pair not found <00000002> <00000001>",
                       "LookUp(IPX_2P): init new pair <00000002> <00000001>",
                       // frame 2
                       "LookUp(MAC_Addr): search MAC <" + a + ">",
                       "LookUp(MAC_Addr): MAC found <" + a + ">",
                       "LookUp(MAC_Addr): old MAC <" + a + ">",
                       "LookUp(MAC_2P): search pair <" + b + "> <" + a + ">",
                       "LookUp(MAC_2P): use pair (rev=0) <" + b + "> <" + a + ">",
                       "LookUp(MAC_2P): pair found <" + b + "> <" + a + ">",
                       "LookUp(IP_Addr): IP not found <10.0.0.5>",
                       "LookUp(IP_Addr): init new IP <10.0.0.5>",
                       "LookUp(IP__2P): pair not found <10.0.0.7> <10.0.0.5>",
                       "LookUp(IP__2P): init new pair <10.0.0.7> <10.0.0.5>",
                       // frame 3
                       "LookUp(MAC_Addr): search MAC <" + b + ">",
                       "LookUp(MAC_Addr): MAC not found <" + b + ">",
                       "LookUp(MAC_Addr): init new MAC <" + b + ">",
                       "LookUp(MAC_2P): search pair <" + bc + "> <" + b + ">",
                       "LookUp(MAC_2P): pair not found <" + bc + "> <" + b + ">",
                       "LookUp(MAC_2P): init new pair <" + bc + "> <" + b + ">",
                       "LookUp(IP_Addr): search IP <10.0.0.7>",
                       "LookUp(IP_Addr): IP not found <10.0.0.7>",
                       "LookUp(IP_Addr): init new IP <10.0.0.7>",
                       "Adding IP Address to ARP Table ...",
                   }));
}

// The lines of a report file from the header block of one trace file on.
std::vector<std::string> LinesFrom(const std::string& text, const std::string& traceName) {
  const std::vector<std::string> all = Lines(text);
  const auto at = std::find(all.begin(), all.end(), "Trace File: " + traceName);
  return std::vector<std::string>(at, all.end());
}

// Counters and bindings carry over from file to file: a station of both files has one entry,
// and a duplicate between the files is reported into the second file's block.
TEST(TablesInARun, TheTablesCoverEveryTraceFileOfTheRun) {
  TempDir dir;
  TraceBuilder('e').Frame(IpFrame(kHwA, kIp5, kHwB, kIp7), 100).Frame(ArpFrom(kHwA, kIp5), 64).WriteTo("A.ENF");
  TraceBuilder('e').Frame(ArpFrom(kHwC, kIp5), 64).Frame(IpFrame(kHwA, kIp5, kHwB, kIp7), 200).WriteTo("B.ENF");
  ProgramFixture f({"-B:ON", "-H:OFF", "-M:25"});
  ListMarkedTraceFiles(f.p(), {"A.ENF", "B.ENF"});
  session::RunDriver(f.p());

  const std::vector<std::string> stations = Lines(dir.Read("K_MAC_1S.CSV"));
  EXPECT_EQ(std::count(stations.begin(), stations.end(), "1;00-00-0C-0A-0A-0A;3;364;0;"), 1);
  EXPECT_EQ(std::count(stations.begin(), stations.end(), "2;00-00-0C-0C-0C-0C;1;64;0;"), 1);
  const std::vector<std::string> ipPairs = Lines(dir.Read("K_IP__2P.CSV"));
  EXPECT_EQ(std::count(ipPairs.begin(), ipPairs.end(), "1;10.0.0.7;<>;10.0.0.5;0;2;0;300;"), 1);

  const std::vector<std::string> ipDup = LinesFrom(dir.Read("K_IP_DUP.CSV"), "B.ENF");
  ASSERT_FALSE(ipDup.empty());
  EXPECT_EQ(ipDup.back(), "1;1;10.0.0.5;00-00-0C-0C-0C-0C;00-00-0C-0A-0A-0A;");
  const std::vector<std::string> events = LinesFrom(dir.Read("K_EVENTS.LOG"), "B.ENF");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "dup/IP;10.0.0.5;00-00-0C-0C-0C-0C;00-00-0C-0A-0A-0A;");
  // The tables are empty again once the run has ended.
  EXPECT_EQ(f.p().run.tables.MAC_Addr.TableCount(), 0);
  EXPECT_EQ(f.p().run.tables.ARP_Tabl.TableCount(), 0);
}

}  // namespace
}  // namespace kv::test
