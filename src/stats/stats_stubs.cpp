// Placeholder table steps until the statistics unit exists.
#include "stats/stats.h"

namespace kv::stats {
void LookUpMacAddr(Program&) {}
void LookUpMac2P(Program&) {}
void LookUpIpxAddr(Program&) {}
void LookUpIpx2P(Program&) {}
void LookUpIpAddr(Program&) {}
void LookUpIp2P(Program&) {}
void LookUpArpTabl(Program&) {}
void ReleaseAllTables(Program& p) { p.tables = Tables{}; }
void ResetAlarmState(Program&) {}
}  // namespace kv::stats
