// The ranking of a station table by bytes sent, as a list of entry numbers.
#include <algorithm>

#include "stats/stats.h"

namespace kv::stats {

// Ranks by the whole byte count, not by the part below the carry alone.
void SortByBytes(Tables& t, int kind, Probe& probe) {
  const auto& table = kind == 1 ? t.MAC_Addr : (kind == 2 ? t.IP_Addr : t.IPX_Addr);
  const int n = table.TableCount();
  auto first = t.RankIndex.begin() + 1, last = first + n;
  const bool each = probe.EveryByte();
  for (int e = 1; e <= n; ++e) {
    t.RankIndex[static_cast<std::size_t>(e)] = e;
    if (each) probe.Step();
  }
  std::stable_sort(first, last, [&](int a, int b) { return table[a].TotalBytes() > table[b].TotalBytes(); });
  t.RankCount = n;
}

}  // namespace kv::stats
