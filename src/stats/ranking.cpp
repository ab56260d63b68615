// The ranking of a station table by bytes sent, as a list of entry numbers.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "stats/stats.h"

namespace kv::stats {

// Ranks by the whole byte count, not by the part below the carry alone; equal counts keep the
// entry order. Only the first `places` places are put in order when fewer are wanted.
void RankPlaces(Tables& t, int kind, int places, Probe& probe) {
  const auto& table = kind == 1 ? t.MAC_Addr : (kind == 2 ? t.IP_Addr : t.IPX_Addr);
  const int n = table.TableCount();
  struct Ranked {
    std::int64_t bytes;
    int entry;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(static_cast<std::size_t>(n));
  const bool each = probe.EveryByte();
  for (int e = 1; e <= n; ++e) {
    ranked.push_back({table[e].TotalBytes(), e});
    if (each) probe.Step();
  }
  const auto before = [](const Ranked& a, const Ranked& b) {
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.entry < b.entry;
  };
  const int shown = std::min(n, places);
  if (shown == n)
    std::sort(ranked.begin(), ranked.end(), before);
  else
    std::partial_sort(ranked.begin(), ranked.begin() + shown, ranked.end(), before);
  t.RankIndex.resize(static_cast<std::size_t>(shown) + 1);
  t.RankIndex[0] = 0;
  for (int k = 1; k <= shown; ++k) t.RankIndex[static_cast<std::size_t>(k)] = ranked[static_cast<std::size_t>(k - 1)].entry;
  t.RankCount = shown;
}

void SortByBytes(Tables& t, int kind, Probe& probe) { RankPlaces(t, kind, std::numeric_limits<int>::max(), probe); }

}  // namespace kv::stats
