// The station tables: messages of new and known stations, the gigabyte carry, IPX and ARP keys.
#include <gtest/gtest.h>

#include <functional>

#include "stats_fixture.h"

namespace kv::test {
namespace {

using Messages = std::vector<std::string>;

const Mac kHub = MacOf(0x02, 0xAA, 0, 0, 0, 1);
const Mac kNodeA = MacOf(0x00, 0x00, 0x1B, 0x0A, 0x0B, 0x0C);
const Mac kNodeB = MacOf(0x00, 0x00, 0x1B, 0xC0, 0xFF, 0xEE);

// One row runs the shared test below against one table: frame fills in the decoded frame for
// station 1 or 2, step processes it, and entry reads the result by entry number, counted from 1.
struct StationCase {
  const char* table;
  // A frame from station 1 or station 2 of the table.
  std::function<void(StatsFixture&, int)> frame;
  TableStep step;
  std::function<const StationEntry&(const Tables&, int)> entry;
  const char* label;  // e.g. "LookUp(MAC_Addr): " ... " MAC"
  const char* kind;
  const char* key1;
  const char* key2;
};

const StationCase kStationCases[] = {
    {"MAC_Addr", [](StatsFixture& f, int s) { f.SetMac(kHub, s == 1 ? kNodeA : kNodeB); }, stats::LookUpMacAddr,
     [](const Tables& t, int n) -> const StationEntry& { return t.MAC_Addr[n]; }, "LookUp(MAC_Addr): ", "MAC",
     "00-00-1B-0A-0B-0C", "00-00-1B-C0-FF-EE"},
    {"IPX_Addr",
     [](StatsFixture& f, int s) {
       // Only the last network byte changes, 0x01 or 0x2F, while the node stays kNodeA, so the two
       // stations differ by network alone.
       f.SetIpx({0, 0, 0, 9}, kHub, {0xC0, 0xA8, 0, std::uint8_t(s == 1 ? 0x01 : 0x2F)}, kNodeA);
     },
     stats::LookUpIpxAddr, [](const Tables& t, int n) -> const StationEntry& { return t.IPX_Addr[n]; },
     "LookUp(IPX_Addr): ", "IPX", "C0A80001:00-00-1B-0A-0B-0C", "C0A8002F:00-00-1B-0A-0B-0C"},
    {"IP_Addr (IP)",
     [](StatsFixture& f, int s) {
       f.SetIp({10, 0, 0, 1}, s == 1 ? Ip4{10, 0, 0, 200} : Ip4{10, 0, 0, 9});
     },
     stats::LookUpIpAddr, [](const Tables& t, int n) -> const StationEntry& { return t.IP_Addr[n]; },
     "LookUp(IP_Addr): ", "IP", "10.0.0.200", "10.0.0.9"},
    {"IP_Addr (ARP)",
     [](StatsFixture& f, int s) {
       // Both stations share the hardware address kNodeA, so the sender's IP address alone must
       // tell their entries apart.
       f.SetArp(kNodeA, s == 1 ? Ip4{10, 0, 0, 200} : Ip4{10, 0, 0, 9});
     },
     stats::LookUpIpAddr, [](const Tables& t, int n) -> const StationEntry& { return t.IP_Addr[n]; },
     "LookUp(IP_Addr): ", "IP", "10.0.0.200", "10.0.0.9"},
};

// First frame of a run, a known station, a new station: their messages and counts.
TEST(StationTables, NewAndKnownStationsWriteTheirMessagesAndCount) {
  for (const StationCase& c : kStationCases) {
    SCOPED_TRACE(c.table);
    StatsFixture f;
    const std::string label = c.label, kind = c.kind;
    auto text = [&](const std::string& what, const char* key) { return label + what + " <" + key + ">"; };

    // Frame 1 stores 1514 bytes on the LAN in a slice of 128.
    f.NewFrame(1514, 128);
    // Has to follow NewFrame, which resets the decoded frame and would wipe the addresses set
    // here.
    c.frame(f, 1);
    f.Step(c.step);
    // The table is still empty, so no search message is expected; the later frames have entries to
    // search and report that first.
    EXPECT_EQ(f.TakeMessages(), (Messages{text(kind + " not found", c.key1), text("init new " + kind, c.key1)}));

    f.NewFrame(60);
    c.frame(f, 1);
    f.Step(c.step);
    EXPECT_EQ(f.TakeMessages(),
              (Messages{text("search " + kind, c.key1), text(kind + " found", c.key1), text("old " + kind, c.key1)}));

    f.NewFrame(100);
    c.frame(f, 2);
    f.Step(c.step);
    EXPECT_EQ(f.TakeMessages(), (Messages{text("search " + kind, c.key2), text(kind + " not found", c.key2),
                                          text("init new " + kind, c.key2)}));

    const StationEntry& first = c.entry(f.t, 1);
    EXPECT_EQ(first.FramesTx, 2);
    // 1514 + 60 = 1574 counts the length on the LAN; with the 128 bytes of the slice it would be
    // 188.
    EXPECT_EQ(first.BytesTx, 1574);
    EXPECT_EQ(first.GigaBytesTx, 0);
    const StationEntry& second = c.entry(f.t, 2);
    EXPECT_EQ(second.FramesTx, 1);
    EXPECT_EQ(second.BytesTx, 100);
  }
}

TEST(StationTables, CarryTakesPlaceAboveOneGigabyteAndOnlyInTheCreditedEntry) {
  StatsFixture f;
  auto frameFrom = [&](const Mac& source, int length) {
    f.NewFrame(length);
    f.SetMac(kHub, source);
    f.Step(stats::LookUpMacAddr);
  };
  // These two frames create entries 1 and 2, which must exist before the direct writes below.
  frameFrom(kNodeA, 64);
  frameFrom(kNodeB, 64);
  Tables& t = f.t;
  // Seeds 999999936, so one more 64-byte frame lands exactly on 1000000000, which does not carry
  // yet; the next reaches 1000000064 and leaves 1 gigabyte and 64 bytes.
  t.MAC_Addr[1].BytesTx = 1000000000 - 64;
  t.MAC_Addr[2].BytesTx = 999999990;

  frameFrom(kNodeA, 64);
  EXPECT_EQ(t.MAC_Addr[1].BytesTx, 1000000000);
  EXPECT_EQ(t.MAC_Addr[1].GigaBytesTx, 0);
  frameFrom(kNodeA, 64);
  EXPECT_EQ(t.MAC_Addr[1].BytesTx, 64);
  EXPECT_EQ(t.MAC_Addr[1].GigaBytesTx, 1);
  // Entry 2 waits just under the limit, so a credit or carry that strayed from entry 1 would show
  // here.
  EXPECT_EQ(t.MAC_Addr[2].BytesTx, 999999990);
  EXPECT_EQ(t.MAC_Addr[2].GigaBytesTx, 0);

  // 999999990 + 20 = 1000000010, so the carry leaves 10 bytes.
  frameFrom(kNodeB, 20);
  EXPECT_EQ(t.MAC_Addr[2].BytesTx, 10);
  EXPECT_EQ(t.MAC_Addr[2].GigaBytesTx, 1);
  EXPECT_EQ(t.MAC_Addr[1].BytesTx, 64);
  EXPECT_EQ(t.MAC_Addr[1].GigaBytesTx, 1);
  EXPECT_EQ(t.MAC_Addr[1].TotalBytes(), 1000000064);
}

TEST(StationTables, IpxStationsWithOneNodeOnTwoNetworksAreTwoStations) {
  StatsFixture f;
  auto frameFrom = [&](const Ip4& net, const Mac& node) {
    f.NewFrame(80);
    f.SetIpx({0, 0, 0, 1}, kHub, net, node);
    f.Step(stats::LookUpIpxAddr);
  };
  frameFrom({0, 0, 0, 1}, kNodeA);
  frameFrom({0, 0, 0, 2}, kNodeA);
  frameFrom({0, 0, 0, 1}, kNodeB);
  // Repeats the first network and node, so it counts in entry 1 instead of adding a fourth.
  frameFrom({0, 0, 0, 1}, kNodeA);
  const auto& table = f.t.IPX_Addr;
  ASSERT_EQ(table.TableCount(), 3);
  EXPECT_EQ(table[1].FramesTx, 2);
  EXPECT_EQ(table[2].Network, (Ip4{0, 0, 0, 2}));
  EXPECT_EQ(table[2].Address, kNodeA);
  EXPECT_EQ(table[3].Address, kNodeB);
}

// An ARP request counts in MAC_Addr, MAC_2P and, by its sender's IP address, in IP_Addr.
TEST(StationTables, ArpFrameCreditsItsSenderIpAndTouchesNoIpxOrIpPairTable) {
  StatsFixture f;
  f.NewFrame(60);
  f.SetMac(MacOf(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), kNodeA);
  f.SetArp(kNodeA, {10, 0, 0, 5});
  f.TableSteps();
  // A frame that is neither IP, IPX nor ARP counts only in the MAC tables.
  f.NewFrame(90);
  // NewFrame has cleared the ARP flags and addresses, so the IP and ARP tables stay as the first
  // frame left them: IP_Addr holds 60 bytes, not 150.
  f.SetMac(kHub, kNodeB);
  f.TableSteps();

  const Tables& t = f.t;
  ASSERT_EQ(t.IP_Addr.TableCount(), 1);
  EXPECT_EQ(t.IP_Addr[1].Network, (Ip4{10, 0, 0, 5}));
  EXPECT_EQ(t.IP_Addr[1].BytesTx, 60);
  ASSERT_EQ(t.MAC_Addr.TableCount(), 2);
  EXPECT_EQ(t.MAC_Addr[1].Address, kNodeA);
  EXPECT_EQ(t.MAC_2P.TableCount(), 2);
  EXPECT_EQ(t.IPX_Addr.TableCount(), 0);
  EXPECT_EQ(t.IPX_2P.TableCount(), 0);
  EXPECT_EQ(t.IP__2P.TableCount(), 0);
  EXPECT_EQ(t.ARP_Tabl.TableCount(), 1);
}

}  // namespace
}  // namespace kv::test
