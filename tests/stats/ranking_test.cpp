// The ranking of a station table by the bytes its stations sent.
#include <gtest/gtest.h>

#include "stats_fixture.h"

namespace kv::test {
namespace {

struct Sent {
  std::int64_t giga, bytes;
};

struct RankCase {
  const char* name;
  int kind;                // 1 MAC_Addr, 2 IP_Addr, 3 IPX_Addr
  std::vector<Sent> sent;  // entries 1, 2, ...
  std::vector<int> ranking;
};

const RankCase kRankCases[] = {
    {"one entry", 1, {{0, 70}}, {1}},
    {"equal bytes keep the entry order", 1, {{0, 100}, {0, 300}, {0, 300}, {0, 50}}, {2, 3, 1, 4}},
    {"all equal", 2, {{0, 64}, {0, 64}, {0, 64}}, {1, 2, 3}},
    {"gigabytes count in full", 3, {{0, 900}, {1, 500}, {0, 999999999}, {1, 500}}, {2, 4, 3, 1}},
    {"ties across the carry", 2, {{1, 0}, {0, 1000000000}, {0, 999999999}}, {1, 2, 3}},
    {"totals past a terabyte", 1, {{0, 5}, {2000, 0}, {1500, 7}, {2000, 0}, {1099, 511627775}}, {2, 4, 3, 5, 1}},
};

TEST(Ranking, SortByBytesRanksEntriesByTotalBytesDescending) {
  for (const RankCase& c : kRankCases) {
    SCOPED_TRACE(c.name);
    StatsFixture f;
    Tables& t = f.t;
    auto& ranked = c.kind == 1 ? t.MAC_Addr : (c.kind == 2 ? t.IP_Addr : t.IPX_Addr);
    for (const Sent& s : c.sent) {
      StationEntry e;
      e.FramesTx = 1;
      e.GigaBytesTx = s.giga;
      e.BytesTx = s.bytes;
      ranked.entries.push_back(e);
    }
    // The other two tables hold five stations in ascending order of bytes.
    for (auto* other : {&t.MAC_Addr, &t.IP_Addr, &t.IPX_Addr}) {
      if (other == &ranked) continue;
      for (int i = 1; i <= 5; ++i) other->entries.push_back(StationEntry{{}, {}, 1, i * 10, 0});
    }

    stats::SortByBytes(t, c.kind, f.o);
    ASSERT_EQ(t.RankCount, static_cast<int>(c.ranking.size()));
    EXPECT_EQ(std::vector<int>(t.RankIndex.begin() + 1, t.RankIndex.begin() + 1 + t.RankCount), c.ranking);
    // The ESC check after every entry.
    EXPECT_EQ(f.o.Take(), std::vector<std::string>(c.ranking.size(), "step"));
  }
}

}  // namespace
}  // namespace kv::test
