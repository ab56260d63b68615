// Table capacities, the refusal of new entries told to the observer, and the release of the tables.
#include "stats/storage.h"

#include <gtest/gtest.h>

#include <functional>

#include "stats_fixture.h"

namespace kv::test {
namespace {

struct CapacityCase {
  const char* table;
  int capacity;
  const char* storage;  // the name the refusal gives
  // A frame of key k, through the table's step.
  std::function<void(StatsFixture&, int)> feed;
  std::function<int(const Tables&)> count;
  // What the frames of key 0 have added up to in its entry.
  std::function<std::int64_t(const Tables&)> firstFrames;
};

const Mac kHub = MacOf(0x02, 0xAA, 0, 0, 0, 1);
const Ip4 kServer{192, 168, 0, 1};
const Ip4 kNet{0, 0, 0, 1};

const CapacityCase kCapacityCases[] = {
    {"MAC_Addr", 1024, "Ptr_ADDR_MAC_()",
     [](StatsFixture& f, int k) {
       f.NewFrame(64);
       f.SetMac(kHub, NumberedMac(k));
       f.Step(stats::LookUpMacAddr);
     },
     [](const Tables& t) { return t.MAC_Addr.TableCount(); }, [](const Tables& t) { return t.MAC_Addr[1].FramesTx; }},
    {"IPX_Addr", 1024, "Ptr_ADDR_IPX_()",
     [](StatsFixture& f, int k) {
       f.NewFrame(64);
       f.SetIpx(kNet, kHub, kNet, NumberedMac(k));
       f.Step(stats::LookUpIpxAddr);
     },
     [](const Tables& t) { return t.IPX_Addr.TableCount(); }, [](const Tables& t) { return t.IPX_Addr[1].FramesTx; }},
    {"IP_Addr", 1024, "Ptr_ADDR_IP_()",
     [](StatsFixture& f, int k) {
       f.NewFrame(64);
       f.SetIp(kServer, NumberedIp(k));
       f.Step(stats::LookUpIpAddr);
     },
     [](const Tables& t) { return t.IP_Addr.TableCount(); }, [](const Tables& t) { return t.IP_Addr[1].FramesTx; }},
    {"MAC_2P", 1024, "Ptr_MAC_2P_()",
     [](StatsFixture& f, int k) {
       f.NewFrame(64);
       f.SetMac(kHub, NumberedMac(k));
       f.Step(stats::LookUpMac2P);
     },
     [](const Tables& t) { return t.MAC_2P.TableCount(); }, [](const Tables& t) { return t.MAC_2P[1].FramesBtoA; }},
    {"IPX_2P", 1024, "Ptr_IP__2PX_()",
     [](StatsFixture& f, int k) {
       f.NewFrame(64);
       f.SetIpx(kNet, kHub, kNet, NumberedMac(k));
       f.Step(stats::LookUpIpx2P);
     },
     [](const Tables& t) { return t.IPX_2P.TableCount(); }, [](const Tables& t) { return t.IPX_2P[1].FramesBtoA; }},
    {"IP__2P", 1024, "Ptr_IP__2P_()",
     [](StatsFixture& f, int k) {
       f.NewFrame(64);
       f.SetIp(kServer, NumberedIp(k));
       f.Step(stats::LookUpIp2P);
     },
     [](const Tables& t) { return t.IP__2P.TableCount(); }, [](const Tables& t) { return t.IP__2P[1].FramesBtoA; }},
    {"ARP_Tabl", 512, "Ptr_ADDR_ARP_()",
     [](StatsFixture& f, int k) { f.Arp(NumberedMac(k), NumberedIp(k)); },
     [](const Tables& t) { return t.ARP_Tabl.TableCount(); }, nullptr},
};

// A full table refuses every new key: each refusal is told once, by its storage operation's name,
// the table keeps its entries, gives no "init new" message, and its known keys keep counting.
TEST(TableStorage, FullTableRefusesEachNewKeyAndKeepsCounting) {
  for (const CapacityCase& c : kCapacityCases) {
    SCOPED_TRACE(c.table);
    StatsFixture f;
    for (int k = 0; k < c.capacity; ++k) c.feed(f, k);
    ASSERT_EQ(c.count(f.t), c.capacity);
    EXPECT_TRUE(f.t.AllocOk);
    EXPECT_TRUE(f.o.Of("refused").empty());
    f.o.Take();

    for (int k : {c.capacity, c.capacity + 1}) {
      c.feed(f, k);
      EXPECT_FALSE(f.t.AllocOk);
      EXPECT_EQ(c.count(f.t), c.capacity);
      EXPECT_EQ(f.o.Of("refused"), std::vector<std::string>{std::string("refused ") + c.storage});
      for (const std::string& m : f.TakeMessages()) EXPECT_EQ(m.find("init new"), std::string::npos) << m;
    }

    if (c.firstFrames) {
      c.feed(f, 0);
      EXPECT_EQ(c.firstFrames(f.t), 2);
      EXPECT_TRUE(f.o.Of("refused").empty());
    }
  }
}

TEST(TableStorage, ReleaseEmptiesEveryTableAndTheNextRunStartsAtEntryOne) {
  StatsFixture f;
  stats::ReleaseAllTables(f.t);  // empty tables: nothing to do
  for (int k = 0; k < 300; ++k) {
    f.NewFrame(100);
    f.SetMac(kHub, NumberedMac(k));
    f.SetIp(kServer, NumberedIp(k % 1024));
    f.TableSteps();
  }
  for (int k = 300; k < 1024; ++k) {
    f.NewFrame(100);
    f.SetIp(kServer, NumberedIp(k));
    f.Step(stats::LookUpIp2P);
  }
  f.Arp(NumberedMac(1), NumberedIp(1));
  f.Arp(NumberedMac(2), NumberedIp(2));
  ASSERT_EQ(f.t.IP__2P.TableCount(), 1024);

  stats::ReleaseAllTables(f.t);
  const Tables& t = f.t;
  for (int n : {t.MAC_Addr.TableCount(), t.IPX_Addr.TableCount(), t.IP_Addr.TableCount(), t.MAC_2P.TableCount(),
                t.IPX_2P.TableCount(), t.IP__2P.TableCount(), t.ARP_Tabl.TableCount()})
    EXPECT_EQ(n, 0);

  // A station of the last run is new again, in an entry of its own.
  f.NewFrame(70);
  f.SetMac(kHub, NumberedMac(299));
  f.SetIp(kServer, NumberedIp(299));
  f.TableSteps();
  f.NewFrame(80);
  f.SetMac(kHub, NumberedMac(5));
  f.SetIp(kServer, NumberedIp(5));
  f.TableSteps();
  f.Arp(NumberedMac(2), NumberedIp(2));
  f.Arp(NumberedMac(3), NumberedIp(1));
  ASSERT_EQ(t.MAC_Addr.TableCount(), 2);
  EXPECT_EQ(t.MAC_Addr[1].Address, NumberedMac(299));
  EXPECT_EQ(t.MAC_Addr[1].FramesTx, 1);
  EXPECT_EQ(t.MAC_Addr[1].BytesTx, 70);
  EXPECT_EQ(t.MAC_Addr[2].Address, NumberedMac(5));
  EXPECT_EQ(t.MAC_Addr[2].FramesTx, 1);
  EXPECT_EQ(t.IP__2P.TableCount(), 2);
  EXPECT_EQ(t.IP__2P[2].FramesBtoA, 1);
  EXPECT_EQ(t.ARP_Tabl.TableCount(), 2);
}

}  // namespace
}  // namespace kv::test
