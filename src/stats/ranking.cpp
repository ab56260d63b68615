// The ranking of a station table by bytes sent, as a list of entry numbers.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "stats/stats.h"

namespace kv::stats {

namespace {

// Puts the first `shown` places in order (all of them when shown is the whole list).
template <typename Item, typename Before>
void Order(std::vector<Item>& items, int shown, Before before) {
  if (static_cast<std::size_t>(shown) == items.size())
    std::sort(items.begin(), items.end(), before);
  else
    std::partial_sort(items.begin(), items.begin() + shown, items.end(), before);
}

// A place as one number when the byte count fits 40 bits (a terabyte) and the entry number 23:
// the count turned round above the entry number, so that ascending keys are descending counts
// with equal counts in entry order.
constexpr int kEntryBits = 23;
constexpr std::int64_t kKeyBytes = (std::int64_t{1} << 40) - 1;

// Ranks by the whole byte count, not by the part below the carry alone; equal counts keep the
// entry order. Only the first `places` places are put in order when fewer are wanted.
template <typename TableType>
void RankTable(Tables& t, const TableType& table, int places, Probe& probe) {
  const int n = table.TableCount();
  const int shown = std::min(n, places);
  const bool each = probe.EveryByte();
  t.RankIndex.resize(static_cast<std::size_t>(shown) + 1);
  t.RankIndex[0] = 0;
  t.RankCount = shown;

  std::vector<std::uint64_t> keys;
  keys.reserve(static_cast<std::size_t>(n));
  bool fits = true;
  for (int e = 1; e <= n; ++e) {
    const std::int64_t bytes = table[e].TotalBytes();
    fits = fits && bytes <= kKeyBytes;
    keys.push_back(static_cast<std::uint64_t>(kKeyBytes - bytes) << kEntryBits | static_cast<std::uint64_t>(e));
    if (each) probe.Step();
  }
  if (fits) {
    Order(keys, shown, std::less<>());
    for (int k = 1; k <= shown; ++k)
      t.RankIndex[static_cast<std::size_t>(k)] =
          static_cast<int>(keys[static_cast<std::size_t>(k - 1)] & ((std::uint64_t{1} << kEntryBits) - 1));
    return;
  }

  struct Ranked {
    std::int64_t bytes;
    int entry;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(static_cast<std::size_t>(n));
  for (int e = 1; e <= n; ++e) ranked.push_back({table[e].TotalBytes(), e});
  Order(ranked, shown, [](const Ranked& a, const Ranked& b) {
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.entry < b.entry;
  });
  for (int k = 1; k <= shown; ++k) t.RankIndex[static_cast<std::size_t>(k)] = ranked[static_cast<std::size_t>(k - 1)].entry;
}

}  // namespace

void RankPlaces(Tables& t, int kind, int places, Probe& probe) {
  if (kind == 4)
    RankTable(t, t.IP6_Addr, places, probe);
  else
    RankTable(t, kind == 1 ? t.MAC_Addr : (kind == 2 ? t.IP_Addr : t.IPX_Addr), places, probe);
}

void SortByBytes(Tables& t, int kind, Probe& probe) { RankPlaces(t, kind, std::numeric_limits<int>::max(), probe); }

}  // namespace kv::stats
