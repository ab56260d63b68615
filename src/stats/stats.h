// The table steps of the frame loop, the end-of-run release and the ranking by bytes sent.
#pragma once
#include "session/program.h"

namespace kv::stats {

// The steps in the frame loop's order: MAC_Addr, MAC_2P, IPX_Addr, IPX_2P, IP_Addr, IP__2P, ARP_Tabl.
void LookUpMacAddr(Program& p);
void LookUpMac2P(Program& p);
void LookUpIpxAddr(Program& p);
void LookUpIpx2P(Program& p);
void LookUpIpAddr(Program& p);
void LookUpIp2P(Program& p);
void LookUpArpTabl(Program& p);
// Empties the seven tables (end of a run).
void ReleaseAllTables(Program& p);
// Start values of the alarm state (program start).
void ResetAlarmState(Program& p);
// Ranks a station table (1 MAC_Addr, 2 IP_Addr, 3 IPX_Addr) into RankIndex: most bytes sent
// first, equal totals in ascending entry number.
void SortByBytes(Program& p, int kind);

}  // namespace kv::stats
