// Frames of link layers without MAC addresses: MAC_Addr counts only a sender the link header
// names, MAC_2P only frames with both sides.
#include <gtest/gtest.h>

#include "stats_fixture.h"

namespace kv::test {
namespace {

TEST(LinkLayers, MacTablesCountOnlyTheAddressesAFrameHolds) {
  const Mac kNode = MacOf(0x00, 0x00, 0x1B, 0x0A, 0x0B, 0x0C);
  const Mac kHub = MacOf(0x02, 0xAA, 0, 0, 0, 1);
  const struct {
    const char* name;
    Switch absent;
    Switch destinAbsent;
    int macAddr;
    int mac2P;
  } kCases[] = {
      {"LAN frame", Switch::Off, Switch::Off, 1, 1},
      {"Linux cooked sender", Switch::Off, Switch::On, 1, 0},
      {"no MAC addresses", Switch::On, Switch::On, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    StatsFixture f;
    f.NewFrame(60);
    f.SetMac(kHub, kNode);
    f.SetIp({10, 0, 0, 1}, {10, 0, 0, 2});
    f.d.frame.MAC_Absent = c.absent;
    f.d.frame.MAC_DestinAbsent = c.destinAbsent;
    f.TableSteps();
    EXPECT_EQ(f.t.MAC_Addr.TableCount(), c.macAddr);
    EXPECT_EQ(f.t.MAC_2P.TableCount(), c.mac2P);
    EXPECT_EQ(f.t.IP_Addr.TableCount(), 1);  // the IP tables count the frame whatever its link
  }
}

}  // namespace
}  // namespace kv::test
