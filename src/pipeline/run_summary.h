// The results of a run in one small record: per trace file, per table, the duplicate address
// events, a stop; the batch summary (and anything else that reports a run) reads them here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/conflicts.h"
#include "reports/reports.h"
#include "stats/table_observer.h"
#include "stats/tables.h"
#include "trace/trace_source.h"

namespace kv::pipeline {

// The frames of length 0 of one trace file in runs of consecutive frame numbers (a zero-filled
// stretch of a file reads as such frames): the first runs one by one, the rest together, so that
// a file of many such runs gives a few warnings, not one per run.
struct ZeroLengthRuns {
  static constexpr std::size_t kListed = 10;
  struct Run {
    std::int64_t first = 0, last = 0;
  };
  std::vector<Run> listed;
  Run rest;  // the first and last frame of the runs after the listed ones
  std::int64_t restRuns = 0, restFrames = 0;
  // Frame n (after the frames before it) has length 0.
  void Add(std::int64_t n);
};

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
  std::string cutReason{};                   // what cut it short when it was not the end of the file
  std::int64_t framesWithoutMac = 0;         // frames of link layers without MAC addresses
  std::vector<LinkTypeCount> undecoded{};    // packets skipped, by link type
  bool compressed = false;                   // gzip
  std::uint64_t fileBytes = 0, dataBytes = 0;  // as stored, and as read (inflated)
  ZeroLengthRuns zeroLength{};
  int timeDigits = 9;                          // the decimals of a second its time stamps hold:
                                               // its places' times show as many
  // ARP frames that hold no binding: malformed ones, probes (sender IP 0.0.0.0) and RARP.
  std::int64_t malformedArp = 0, arpProbes = 0, rarp = 0;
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
  Seen at;                           // the frame that raised it
  std::string ip, hw;                // the frame's binding
  std::string earlierIp, earlierHw;  // the binding stored before
  Seen learnt;                       // where the binding stored before was learnt
  std::string l3Protocol;
  stats::VlanDomain domain = stats::kUntagged;  // of both bindings
};

struct TableResult {
  std::string_view name;     // MAC_Addr, MAC_2P, IPX_Addr, IPX_2P, IP_Addr, IP__2P, IP6_Addr, IP6_2P, ARP_Tabl
  std::int64_t entries = 0;
  std::int64_t refused = 0;  // frames whose new entry the full table refused
};

// A service among the run's top services.
struct ServiceResult {
  std::string_view protocol;  // "TCP" or "UDP"
  int port = 0;
  std::int64_t frames = 0, bytes = 0;
};

// The number of top services the batch summary names.
inline constexpr std::size_t kTopServices = 5;

struct RunSummary {
  bool ran = false;
  std::vector<TraceResult> traces;  // in the order processed
  std::array<TableResult, 9> tables{{{"MAC_Addr"}, {"MAC_2P"}, {"IPX_Addr"}, {"IPX_2P"}, {"IP_Addr"}, {"IP__2P"},
                                     {"IP6_Addr"}, {"IP6_2P"}, {"ARP_Tabl"}}};
  std::int64_t duplicateIp = 0, duplicateMac = 0;
  // Neighbor Discovery: ND_Tabl's figures, the messages and probes read, the duplicate IPv6 events.
  TableResult ndTable{"ND_Tabl"};
  std::int64_t ndMessages = 0, ndProbes = 0, duplicateIp6 = 0;
  std::vector<DuplicateResult> duplicates;  // in the order raised
  stats::ConflictLog conflicts;             // the events grouped, in the order first raised
  bool stopped = false;             // ESC ended the run in the last file of `traces`
  std::int64_t stoppedAtFrame = 0;
  std::string folder;               // where the reports are
  // The TCP and UDP tables, and their services with the most bytes.
  TableResult services{"Services"}, conversations{"Conversations"};
  std::vector<ServiceResult> topServices;
};

// At the end of a trace file: what the reader found in it, and whether the run stopped there.
void RecordTraceFile(RunSummary& run, const TraceInput& in, ZeroLengthRuns zeroLength, bool stopped,
                     std::int32_t frameNumber);
// At the end of a trace file, after RecordTraceFile: its frames per VLAN id (indexed by the id).
void RecordTraceSightings(TraceResult& t, const std::vector<std::int64_t>& vlanFrames);
// The trace files' names and time precisions, for the station list.
std::vector<reports::TraceLabel> TraceLabels(const RunSummary& run);
// A duplicate address event raised in the trace file being read (the next one `traces` gets).
void RecordDuplicate(RunSummary& run, const stats::DuplicateEvent& e);
// After RecordTraceFile: the trace's ARP frames that held no binding.
void RecordArpCounts(RunSummary& run, const Tables& t);
// Before the tables are released: their entries and refusals.
void RecordTables(RunSummary& run, const Tables& t);
// The same for the service and conversation tables, with the top services.
void RecordLayer4Tables(RunSummary& run, const Tables& t);
// "cut short inside a record; the last whole frame is n", or with what cut it short in place of
// "inside a record"
std::string CutShortText(const TraceResult& t);
// "n frames of length 0 (frames a to b)", one text per listed run and one for the rest.
std::vector<std::string> ZeroLengthTexts(const ZeroLengthRuns& z);
// The warnings of one trace file, as the summary gives them: why it is no trace, the runs of
// frames of length 0, the record cut short.
std::vector<std::string> TraceWarnings(const TraceResult& t);
// The same as lines on standard error: why it is no trace, then each warning after "warning: ".
std::vector<std::string> TraceErrorLines(const TraceResult& t);
bool AnyTraceUnreadable(const RunSummary& run);
// The summary of a batch run, printed on standard output after the end text.
std::string SummaryText(const RunSummary& run);

}  // namespace kv::pipeline
