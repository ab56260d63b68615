// The IPv6 tables IP6_Addr and IP6_2P: messages, counts in both directions, capacity, ranking.
#include <gtest/gtest.h>

#include <algorithm>

#include "stats/storage.h"
#include "stats_fixture.h"

namespace kv::test {
namespace {

using Messages = std::vector<std::string>;

// The numbers become the last group of the address, so these three appear in the messages as
// 2001:db8::1, ::2 and ::3.
const Ip6 kRouter = NumberedIp6(1), kHost = NumberedIp6(2), kOther = NumberedIp6(3);

// The destination comes before the source. The station lookup runs before the pair lookup, which
// fixes the order of the expected messages. Messages pile up until TakeMessages is called.
void Ip6Frame(StatsFixture& f, int length, const Ip6& destination, const Ip6& source) {
  f.NewFrame(length);
  f.SetIp6(destination, source);
  f.Step(stats::LookUpIp6Addr);
  f.Step(stats::LookUpIp62P);
}

TEST(Ip6Tables, NewAndKnownStationsAndPairsWriteTheirMessagesAndCount) {
  StatsFixture f;
  // Both tables are still empty, so no "search" message is written; from the second frame on, each
  // lookup begins with one.
  Ip6Frame(f, 1514, kRouter, kHost);
  EXPECT_EQ(f.TakeMessages(), (Messages{"LookUp(IP6_Addr): IP6 not found <2001:db8::2>",
                                        "LookUp(IP6_Addr): init new IP6 <2001:db8::2>",
                                        "LookUp(IP6_2P): pair not found <2001:db8::1> <2001:db8::2>",
                                        "LookUp(IP6_2P): init new pair <2001:db8::1> <2001:db8::2>"}));
  // The reply: a new station, the known pair in the other direction.
  Ip6Frame(f, 100, kHost, kRouter);
  EXPECT_EQ(f.TakeMessages(), (Messages{"LookUp(IP6_Addr): search IP6 <2001:db8::1>",
                                        "LookUp(IP6_Addr): IP6 not found <2001:db8::1>",
                                        "LookUp(IP6_Addr): init new IP6 <2001:db8::1>",
                                        "LookUp(IP6_2P): search pair <2001:db8::2> <2001:db8::1>",
                                        "LookUp(IP6_2P): pair found <2001:db8::2> <2001:db8::1>",
                                        "LookUp(IP6_2P): use pair (rev=1) <2001:db8::2> <2001:db8::1>"}));
  // The first direction again, and a frame to itself: a pair of its own, found as rev=1 later.
  Ip6Frame(f, 60, kRouter, kHost);
  EXPECT_EQ(f.TakeMessages(), (Messages{"LookUp(IP6_Addr): search IP6 <2001:db8::2>",
                                        "LookUp(IP6_Addr): IP6 found <2001:db8::2>",
                                        "LookUp(IP6_Addr): old IP6 <2001:db8::2>",
                                        "LookUp(IP6_2P): search pair <2001:db8::1> <2001:db8::2>",
                                        "LookUp(IP6_2P): pair found <2001:db8::1> <2001:db8::2>",
                                        "LookUp(IP6_2P): use pair (rev=0) <2001:db8::1> <2001:db8::2>"}));
  // For a frame to itself both directions match. The first frame creates the pair and counts as B
  // to A; the second is found as rev=1 and counts as A to B.
  Ip6Frame(f, 70, kOther, kOther);
  Ip6Frame(f, 80, kOther, kOther);
  EXPECT_EQ(f.TakeMessages().back(), "LookUp(IP6_2P): use pair (rev=1) <2001:db8::3> <2001:db8::3>");

  const Tables& t = f.t;
  ASSERT_EQ(t.IP6_Addr.TableCount(), 3);
  EXPECT_EQ(t.IP6_Addr[1].Address, kHost);
  EXPECT_EQ(t.IP6_Addr[1].FramesTx, 2);
  // The host sent the first and third frames: 1514 + 60 = 1574 bytes.
  EXPECT_EQ(t.IP6_Addr[1].BytesTx, 1574);
  EXPECT_EQ(t.IP6_Addr[2].Address, kRouter);
  EXPECT_EQ(t.IP6_Addr[2].BytesTx, 100);
  EXPECT_EQ(t.IP6_Addr[3].FramesTx, 2);
  ASSERT_EQ(t.IP6_2P.TableCount(), 2);
  // A new pair stores the destination as A and the source as B. The host's two frames to the
  // router therefore count as B to A, and the 100-byte reply as A to B.
  const Ip6PairEntry& p = t.IP6_2P[1];
  EXPECT_EQ(p.A, kRouter);
  EXPECT_EQ(p.B, kHost);
  EXPECT_EQ((std::vector<std::int64_t>{p.FramesAtoB, p.FramesBtoA, p.BytesAtoB, p.BytesBtoA}),
            (std::vector<std::int64_t>{1, 2, 100, 1574}));
  const Ip6PairEntry& self = t.IP6_2P[2];
  EXPECT_EQ((std::vector<std::int64_t>{self.FramesAtoB, self.FramesBtoA, self.BytesAtoB, self.BytesBtoA}),
            (std::vector<std::int64_t>{1, 1, 80, 70}));
  EXPECT_EQ(stats::AddressText(t, "IP6", 16, 2), "2001:db8::1");
  // The table holds three stations, so number 4 is past its end and gives an empty text.
  EXPECT_EQ(stats::AddressText(t, "IP6", 16, 4), "");
}

// Frames that are not IPv6 leave the tables alone; the other tables are not touched by IPv6.
TEST(Ip6Tables, OnlyIpv6FramesReachThem) {
  StatsFixture f;
  f.NewFrame(64);
  f.SetMac(NumberedMac(1), NumberedMac(2));
  f.SetIp(NumberedIp(1), NumberedIp(2));
  f.TableSteps();
  EXPECT_EQ(f.t.IP6_Addr.TableCount(), 0);
  EXPECT_EQ(f.t.IP6_2P.TableCount(), 0);
  f.NewFrame(64);
  f.SetMac(NumberedMac(1), NumberedMac(2));
  f.SetIp6(kRouter, kHost);
  f.TableSteps();
  EXPECT_EQ(f.t.IP6_Addr.TableCount(), 1);
  EXPECT_EQ(f.t.IP_Addr.TableCount(), 1);
  EXPECT_EQ(f.t.IP__2P.TableCount(), 1);
  // Both frames have the same source MAC, so a count of 2 shows that the IPv6 frame did go through
  // the ordinary table steps.
  EXPECT_EQ(f.t.MAC_Addr[1].FramesTx, 2);
}

// A full table refuses every frame of a new key, by its storage name, and goes on counting known
// keys; the carry of a station works as in the other tables; watched or not, the same figures.
TEST(Ip6Tables, FullTablesRefuseNewKeysAndKeepCountingKnownOnes) {
  // The flag decides where the events are collected, in f.o or in f.quiet, while the counts must
  // come out the same.
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "unwatched");
    StatsFixture f;
    f.watched = watched;
    stats::SetTableCapacity(f.t, 64);
    // Stations 101 to 166 each send one frame to the router. The first 64 fill both tables, so the
    // last two are refused once in each.
    for (int k = 1; k <= 66; ++k) Ip6Frame(f, 100, kRouter, NumberedIp6(100 + k));
    // Station 101 is entry 1 and already has 100 bytes. This frame brings it to 1,000,000,050,
    // which is carried as 1 gigabyte and 50 bytes; the next frame makes that 150.
    Ip6Frame(f, 999999950, kRouter, NumberedIp6(101));
    Ip6Frame(f, 100, kRouter, NumberedIp6(101));
    const Tables& t = f.t;
    EXPECT_EQ(t.IP6_Addr.TableCount(), 64);
    EXPECT_EQ(t.IP6_2P.TableCount(), 64);
    EXPECT_EQ(t.IP6_Addr.Refused, 2);
    EXPECT_EQ(t.IP6_2P.Refused, 2);
    const std::vector<std::string>& events = watched ? f.o.events : f.quiet.events;
    EXPECT_EQ(std::count(events.begin(), events.end(), "refused Ptr_ADDR_IP6_()"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "refused Ptr_IP6_2P_()"), 2);
    EXPECT_EQ(t.IP6_Addr[1].FramesTx, 3);
    EXPECT_EQ(t.IP6_Addr[1].GigaBytesTx, 1);
    EXPECT_EQ(t.IP6_Addr[1].BytesTx, 150);
    // The pair table has no carry here: the same three frames stay one plain sum of 1,000,000,150.
    EXPECT_EQ(t.IP6_2P[1].BytesBtoA, 100 + 999999950 + 100);
    if (!watched) {
      // Unwatched, the lookup messages are not recorded, which leaves two refusals from each of
      // the two tables.
      EXPECT_EQ(f.quiet.events.size(), 4u) << "nothing but the refusals";
    }
  }
}

TEST(Ip6Tables, RankingAndRelease) {
  StatsFixture f;
  int k = 0;
  for (int bytes : {100, 300, 300, 50}) Ip6Frame(f, bytes, kRouter, NumberedIp6(++k));
  SilentProbe probe;
  stats::SortByBytes(f.t, 4, probe);
  // Ranks start at index 1, so element 0 is skipped. Stations 2 and 3 tie at 300 bytes and keep
  // their table order, followed by 100 and then 50.
  EXPECT_EQ(std::vector<int>(f.t.RankIndex.begin() + 1, f.t.RankIndex.end()), (std::vector<int>{2, 3, 1, 4}));
  stats::ReleaseAllTables(f.t);
  EXPECT_EQ(f.t.IP6_Addr.TableCount(), 0);
  EXPECT_EQ(f.t.IP6_2P.TableCount(), 0);
  // This address was entry 2 before the release. Becoming entry 1 with a single frame shows that
  // neither its old place nor its old counts survived.
  Ip6Frame(f, 60, kRouter, NumberedIp6(2));
  EXPECT_EQ(f.t.IP6_Addr.TableCount(), 1);
  EXPECT_EQ(f.t.IP6_Addr[1].FramesTx, 1) << "a station of the last run is new again";
  EXPECT_EQ(f.t.IP6_2P[1].FramesBtoA, 1);
}

}  // namespace
}  // namespace kv::test
