// The table steps of the frame loop and the end-of-run release.
#pragma once
#include "session/program.h"

namespace kv::stats {

void LookUpMacAddr(Program& p);
void LookUpMac2P(Program& p);
void LookUpIpxAddr(Program& p);
void LookUpIpx2P(Program& p);
void LookUpIpAddr(Program& p);
void LookUpIp2P(Program& p);
void LookUpArpTabl(Program& p);
void ReleaseAllTables(Program& p);
// Start values of the alarm state (program start).
void ResetAlarmState(Program& p);
// Ranks a station table (1 MAC_Addr, 2 IP_Addr, 3 IPX_Addr) into RankIndex by bytes sent.
void SortByBytes(Program& p, int kind);

}  // namespace kv::stats
