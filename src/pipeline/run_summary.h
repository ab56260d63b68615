// The results of a run in one small record: per trace file, per table, the duplicate address
// events, a stop; the batch summary (and anything else that reports a run) reads them here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/reports.h"
#include "stats/table_observer.h"
#include "stats/tables.h"
#include "trace/trace_source.h"

namespace kv::pipeline {

struct TraceResult {
  std::string name;          // as given, whole
  std::int64_t frames = 0;   // whole frame records read
  bool cutShort = false;     // the file ended inside a record; `frames` is the last whole frame
  std::string problem;       // why the file cannot be read as a trace; empty when it can
  TraceFormat format = TraceFormat::Unknown;
  int dataLink = -1;         // a capture's link type; -1 for a LANdecoder trace
  std::int64_t bytes = 0;    // the frame lengths added up
  bool timed = false;        // a capture with at least one frame: the two time stamps hold
  std::int64_t firstTime = 0, lastTime = 0;  // nanoseconds since 1970, UTC
  // Some time stamp had a fraction of a microsecond: the places' times show nine decimals, else six.
  bool timeNanoseconds = false;
  struct VlanFrames {
    int id;
    std::int64_t frames;
  };
  std::vector<VlanFrames> vlans{};  // the VLAN ids seen (outermost tags), ascending
};

// One duplicate IP or duplicate MAC event: the frame's binding against the earlier one, and
// where each was seen. Trace files are numbered in run order from 0.
struct DuplicateResult {
  stats::DuplicateKind kind;
  std::int32_t trace = 0;
  std::int64_t frame = 0;
  std::string ip, hw;                // the frame's binding
  std::string earlierIp, earlierHw;  // the binding stored before
  std::int32_t learntTrace = 0;
  std::int64_t learntFrame = 0;
  std::string l3Protocol;
};

struct TableResult {
  std::string_view name;     // MAC_Addr, MAC_2P, IPX_Addr, IPX_2P, IP_Addr, IP__2P, IP6_Addr, IP6_2P, ARP_Tabl
  std::int64_t entries = 0;
  std::int64_t refused = 0;  // frames whose new entry the full table refused
};

struct RunSummary {
  bool ran = false;
  std::vector<TraceResult> traces;  // in the order processed
  std::array<TableResult, 9> tables{{{"MAC_Addr"}, {"MAC_2P"}, {"IPX_Addr"}, {"IPX_2P"}, {"IP_Addr"}, {"IP__2P"},
                                     {"IP6_Addr"}, {"IP6_2P"}, {"ARP_Tabl"}}};
  std::int64_t duplicateIp = 0, duplicateMac = 0;
  std::vector<DuplicateResult> duplicates;  // in the order raised
  bool stopped = false;             // ESC ended the run in the last file of `traces`
  std::int64_t stoppedAtFrame = 0;
  std::string folder;               // where the reports are
};

// At the end of a trace file: what the reader found in it, and whether the run stopped there.
void RecordTraceFile(RunSummary& run, const TraceInput& in, bool stopped, std::int32_t frameNumber);
// At the end of a trace file, after RecordTraceFile: the precision of its times and its frames per
// VLAN id (indexed by the id).
void RecordTraceSightings(TraceResult& t, bool nanoseconds, const std::vector<std::int64_t>& vlanFrames);
// The trace files' names and time precisions, for the station list.
std::vector<reports::TraceLabel> TraceLabels(const RunSummary& run);
// A duplicate address event raised in the trace file being read (the next one `traces` gets).
void RecordDuplicate(RunSummary& run, const stats::DuplicateEvent& e);
// Before the tables are released: their entries and refusals.
void RecordTables(RunSummary& run, const Tables& t);
// "cut short inside a record; the last whole frame is n"
std::string CutShortText(const TraceResult& t);
// The warnings of one trace file, as the summary gives them.
std::vector<std::string> TraceWarnings(const TraceResult& t);
bool AnyTraceUnreadable(const RunSummary& run);
// The summary of a batch run, printed on standard output after the end text.
std::string SummaryText(const RunSummary& run);

}  // namespace kv::pipeline
