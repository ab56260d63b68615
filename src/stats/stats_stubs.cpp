// Placeholder table steps until the statistics unit exists.
#include "stats/stats.h"

namespace kv::stats {
// Leaves the per-frame look-ups empty, so frames change no table; release swaps in fresh tables,
// and ranking ignores its byte order, numbering places 1 to TableCount in entry order, so place 3
// is entry 3.
void LookUpMacAddr(Program&) {}
void LookUpMac2P(Program&) {}
void LookUpIpxAddr(Program&) {}
void LookUpIpx2P(Program&) {}
void LookUpIpAddr(Program&) {}
void LookUpIp2P(Program&) {}
void LookUpArpTabl(Program&) {}
void ReleaseAllTables(Program& p) { p.tables = Tables{}; }
void ResetAlarmState(Program&) {}
void SortByBytes(Program& p, int kind) {
  const auto& t = kind == 1 ? p.tables.MAC_Addr : (kind == 2 ? p.tables.IP_Addr : p.tables.IPX_Addr);
  p.tables.RankCount = t.TableCount();
  for (int i = 1; i <= t.TableCount(); ++i) p.tables.RankIndex[static_cast<std::size_t>(i)] = i;
}
}  // namespace kv::stats
