// The pair tables: the two directions of a pair, their messages, and what makes two pairs differ.
#include <gtest/gtest.h>

#include <functional>

#include "stats_fixture.h"

namespace kv::test {
namespace {

using Messages = std::vector<std::string>;

struct PairCase {
  const char* table;
  // A frame from station `from` to station `to` (1 = X, 2 = Y).
  std::function<void(StatsFixture&, int from, int to)> frame;
  TableStep step;
  std::function<const Table<PairEntry>&(const Tables&)> table_;
  const char* prefix;       // "LookUp(MAC_2P): "
  const char* foundPrefix;  // the "pair found" and "pair not found" messages have their own in IPX_2P
  bool useBeforeFound;
  const char* x;  // the texts the messages show for X and Y
  const char* y;
};

const Mac kX = MacOf(0x00, 0x00, 0x0C, 0x11, 0x11, 0x11);
const Mac kY = MacOf(0x00, 0x00, 0x0C, 0x22, 0x22, 0x22);

const PairCase kPairCases[] = {
    {"MAC_2P", [](StatsFixture& f, int from, int to) { f.SetMac(to == 1 ? kX : kY, from == 1 ? kX : kY); },
     stats::LookUpMac2P, [](const Tables& t) -> const Table<PairEntry>& { return t.MAC_2P; },
     "LookUp(MAC_2P): ", "LookUp(MAC_2P): ", true, "00-00-0C-11-11-11", "00-00-0C-22-22-22"},
    {"IPX_2P",
     [](StatsFixture& f, int from, int to) {
       const Ip4 netX{0, 0, 0, 0x1A}, netY{0, 0, 0, 0x2B};
       f.SetIpx(to == 1 ? netX : netY, to == 1 ? kX : kY, from == 1 ? netX : netY, from == 1 ? kX : kY);
     },
     stats::LookUpIpx2P, [](const Tables& t) -> const Table<PairEntry>& { return t.IPX_2P; },
     "LookUp(IPX_2P): ", "LookUp(IPX__2P): ", false, "0000001A", "0000002B"},
    {"IP__2P",
     [](StatsFixture& f, int from, int to) {
       const Ip4 x{10, 0, 0, 1}, y{192, 168, 7, 20};
       f.SetIp(to == 1 ? x : y, from == 1 ? x : y);
     },
     stats::LookUpIp2P, [](const Tables& t) -> const Table<PairEntry>& { return t.IP__2P; },
     "LookUp(IP__2P): ", "LookUp(IP__2P): ", false, "10.0.0.1", "192.168.7.20"},
};

TEST(PairTables, BothDirectionsCountInOneEntryWithTheirMessages) {
  for (const PairCase& c : kPairCases) {
    SCOPED_TRACE(c.table);
    StatsFixture f;
    const std::string p = c.prefix, fp = c.foundPrefix, x = c.x, y = c.y;
    auto send = [&](int from, int to, int length) {
      f.NewFrame(length);
      c.frame(f, from, to);
      f.Step(c.step);
      return f.TakeMessages();
    };
    // Known pair: "use" then "found" in MAC_2P, the other way round in the others.
    auto known = [&](const std::string& rev, const std::string& d, const std::string& s) {
      const std::string ends = d + "> <" + s + ">";
      const std::string use = p + "use pair (rev=" + rev + ") <" + ends, found = fp + "pair found <" + ends;
      return c.useBeforeFound ? Messages{p + "search pair <" + ends, use, found}
                              : Messages{p + "search pair <" + ends, found, use};
    };

    EXPECT_EQ(send(1, 2, 100),
              (Messages{fp + "pair not found <" + y + "> <" + x + ">", p + "init new pair <" + y + "> <" + x + ">"}));
    EXPECT_EQ(send(2, 1, 200), known("1", x, y));
    EXPECT_EQ(send(1, 2, 300), known("0", y, x));

    const auto& table = c.table_(f.t);
    ASSERT_EQ(table.TableCount(), 1);
    const PairEntry& e = table[1];
    EXPECT_EQ(e.FramesBtoA, 2);
    EXPECT_EQ(e.BytesBtoA, 400);
    EXPECT_EQ(e.FramesAtoB, 1);
    EXPECT_EQ(e.BytesAtoB, 200);
    EXPECT_EQ(stats::PairKeyText(e.A), y);
    EXPECT_EQ(stats::PairKeyText(e.B), x);
  }
}

TEST(PairTables, FrameToItselfIsAPairOfItsOwnCountedAsReverseLater) {
  StatsFixture f;
  auto send = [&](const Mac& from, const Mac& to) {
    f.NewFrame(64);
    f.SetMac(to, from);
    f.Step(stats::LookUpMac2P);
  };
  send(kX, kY);
  send(kX, kX);
  send(kX, kX);
  send(kX, kX);
  const auto& table = f.t.MAC_2P;
  ASSERT_EQ(table.TableCount(), 2);
  EXPECT_EQ(stats::PairKeyText(table[2].A), "00-00-0C-11-11-11");
  EXPECT_EQ(stats::PairKeyText(table[2].B), "00-00-0C-11-11-11");
  EXPECT_EQ(table[2].FramesBtoA, 1);
  EXPECT_EQ(table[2].FramesAtoB, 2);
  EXPECT_EQ(table[1].FramesBtoA, 1);
  EXPECT_EQ(table[1].FramesAtoB, 0);
}

// The messages show only the networks, but the nodes are part of the pair.
TEST(PairTables, IpxPairsOnTheSameNetworksDifferByNode) {
  StatsFixture f;
  const Ip4 net1{0, 0, 0, 1}, net2{0, 0, 0, 2};
  auto send = [&](const Mac& destinNode, const Mac& sourceNode) {
    f.NewFrame(64);
    f.SetIpx(net1, destinNode, net2, sourceNode);
    f.Step(stats::LookUpIpx2P);
  };
  send(kX, kY);
  send(kX, MacOf(0x00, 0x00, 0x0C, 0x33, 0x33, 0x33));
  send(kX, kY);
  const auto& table = f.t.IPX_2P;
  ASSERT_EQ(table.TableCount(), 2);
  EXPECT_EQ(table[1].FramesBtoA, 2);
  EXPECT_EQ(stats::PairKeyText(table[1].A), "00000001");
  EXPECT_EQ(stats::PairNodeText(table[1].A), "00-00-0C-11-11-11");
  EXPECT_EQ(stats::PairNodeText(table[1].B), "00-00-0C-22-22-22");
  EXPECT_EQ(stats::PairNodeText(table[2].B), "00-00-0C-33-33-33");
}

// An address the slice did not hold has the empty text, whatever octets an earlier frame left:
// such frames are one pair, and a held address with the same octets is another.
TEST(PairTables, AnAddressTheSliceDidNotHoldIsTheEmptyText) {
  StatsFixture f;
  auto send = [&](const Mac& to, bool held) {
    f.NewFrame(64);
    f.SetMac(to, kX);
    if (!held) f.d.texts.MAC_DestinText.clear();
    f.Step(stats::LookUpMac2P);
  };
  send(kY, false);
  send(MacOf(0x00, 0x00, 0x0C, 0x33, 0x33, 0x33), false);
  send(kY, true);
  const auto& table = f.t.MAC_2P;
  ASSERT_EQ(table.TableCount(), 2);
  EXPECT_EQ(stats::PairKeyText(table[1].A), "");
  EXPECT_EQ(stats::PairKeyText(table[1].B), "00-00-0C-11-11-11");
  EXPECT_EQ(table[1].FramesBtoA, 2);
  EXPECT_EQ(stats::PairKeyText(table[2].A), "00-00-0C-22-22-22");
}

}  // namespace
}  // namespace kv::test
