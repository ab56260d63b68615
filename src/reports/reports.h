// The report steps: open and close per trace file, chronological lines per frame, the duplicate
// address records, summaries per run.
#pragma once
#include <string>
#include <vector>

#include "core/frame_record.h"
#include "core/probe.h"
#include "core/settings.h"
#include "core/values.h"
#include "decode/decoded_frame.h"
#include "reports/plain_tables.h"
#include "reports/report_files.h"
#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::reports {

// Names and states of the report file set at program start.
void InitReportFileSet(ReportFileSet& r, const SessionSettings& s);
void OpenReportFiles(ReportFileSet& r, const SessionSettings& s);
void CloseReportFiles(ReportFileSet& r);
// Opens a file that waits for its first record of the trace file (K_IP6DUP.CSV) with its header
// block, unless it is open already.
void OpenForRecord(ReportFileSet& r, const SessionSettings& s, int entry);

// The kinds of chronological line, as bits of the set a caller asks for (the MAC line brings the
// broadcast line with it).
enum ChronologicalLines : unsigned { kMacLine = 1, kIpxLine = 2, kIpLine = 4, kIp6Line = 8, kAllLines = 15 };

// The chronological lines of one frame among those `asked`: its MAC, broadcast, IPX, IP and IPv6
// lines, each where it applies, sharing the frame number and length texts.
void WriteChronologicalLines(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                             Probe& probe, unsigned asked = kAllLines);

// One duplicate address event: its line in the duplicate file of its kind and in the event log.
void WriteDuplicateRecord(ReportFileSet& r, const SessionSettings& s, const stats::DuplicateEvent& e);

// Every summary report whose condition holds, at the end of a run.
void WriteAllSummaryReports(ReportFileSet& r, const SessionSettings& s, Tables& t, const SR_Statistics& sr,
                            LanKind lan, Probe& probe);

// K_SERVICE.CSV and K_CONV.CSV, written anew at the end of every run: one heading row, then one
// row per service (most bytes first) or conversation (in the order they began).
// A trace file of the run as the CSV tables name it, and the decimals of a second its time stamps
// hold (its places' times show as many).
struct TraceLabel {
  std::string name;
  int timeDigits = 9;
};
// The time of a place as ISO 8601 UTC text in its trace's resolution; empty without a time.
std::string PlaceTime(const Seen& at, const std::vector<TraceLabel>& traces);

void WriteLayer4Tables(ReportFileSet& r, const SessionSettings& s, const Tables& t,
                       const std::vector<TraceLabel>& traces);

// K_STATION.CSV: every station of MAC_Addr, IPX_Addr, IP_Addr and IP6_Addr, then the addresses
// that only received, with sent and received counts and where each was first and last seen.
void WriteStationList(const std::string& name, const SessionSettings& s, const Tables& t,
                      const std::vector<TraceLabel>& traces);

}  // namespace kv::reports
