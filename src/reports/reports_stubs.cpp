// Placeholder report steps until the report unit exists.
#include "reports/reports.h"

namespace kv::reports {
void InitReportFileSet(Program&) {}
void OpenReportFiles(Program&) {}
void CloseReportFiles(Program&) {}
void WriteMacPairLine(Program&) {}
void WriteIpxPairLine(Program&) {}
void WriteIpPairLine(Program&) {}
void WriteAllSummaryReports(Program&) {}
}  // namespace kv::reports
