// A frame without a destination MAC address is no broadcast, whatever an earlier frame left in
// the kept destination.
#include <gtest/gtest.h>

#include "reports/report_test_support.h"
#include "reports/reports.h"

namespace kv::test {
namespace {

TEST(LinkLayers, AFrameWithoutDestinationReachesNoBroadcastRecord) {
  ReportProgram rp({"-S:,"});
  Program& p = rp.p();
  reports::OpenReportFiles(p);
  const std::string header = rp.dir.Read("K_BCASTS.CSV");
  DecodedFrame& d = p.run.decoded;
  d.kept.MAC_Destin = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  d.texts.MAC_SourceText = "00-00-0C-12-34-56";
  d.frame.L3_Protocol = "IP";
  p.run.frame.FrameLength = 64;
  p.run.frame.FrameNumber = 1;
  d.frame.MAC_DestinAbsent = Switch::On;
  reports::WriteMacPairLine(p);
  p.run.frame.FrameNumber = 2;
  d.frame.MAC_DestinAbsent = Switch::Off;
  d.texts.MAC_DestinText = "FF-FF-FF-FF-FF-FF";
  reports::WriteMacPairLine(p);
  reports::CloseReportFiles(p);
  EXPECT_EQ(rp.dir.Read("K_BCASTS.CSV"), header + "2,64,FF-FF-FF-FF-FF-FF, << ,00-00-0C-12-34-56,IP,\r\n");
  // The MAC record of every frame is written, with the empty text for the missing address.
  const std::vector<std::string> mac = Lines(rp.dir.Read("K_MAC_1P.CSV"));
  ASSERT_GE(mac.size(), 2u);
  EXPECT_EQ(mac[mac.size() - 2], "1,64,, << ,00-00-0C-12-34-56,IP,");
}

}  // namespace
}  // namespace kv::test
