// The report steps: open and close per trace file, chronological lines per frame, summaries per run.
#pragma once
#include "session/program.h"

namespace kv::reports {

// Names and states of the report file set at program start.
void InitReportFileSet(Program& p);
void OpenReportFiles(Program& p);
void CloseReportFiles(Program& p);
void WriteMacPairLine(Program& p);
void WriteBroadcastLine(Program& p);
void WriteIpxPairLine(Program& p);
void WriteIpPairLine(Program& p);
void WriteAllSummaryReports(Program& p);

}  // namespace kv::reports
