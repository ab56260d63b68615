// The run's results: filled after each trace file and before the tables are released, and the
// summary text that a batch run prints.
#include "pipeline/run_summary.h"

#include <algorithm>

#include "core/text.h"
#include "platform/shown_name.h"

namespace kv::pipeline {
namespace {

template <typename TableType>
TableResult Figures(std::string_view name, const TableType& t) {
  return TableResult{name, t.TableCount(), t.Refused};
}

}  // namespace

void RecordTraceFile(RunSummary& run, const TraceInput& in, bool stopped, std::int32_t frameNumber) {
  const SourceFacts f = TraceInputFacts(in);
  run.traces.push_back({in.name, f.frames, f.cutShort, f.problem, f.format, f.dataLink, f.bytes, f.timed, f.firstTime,
                        f.lastTime});
  run.stopped = stopped;
  if (stopped) run.stoppedAtFrame = frameNumber;
}

void RecordTraceSightings(TraceResult& t, bool nanoseconds, const std::vector<std::int64_t>& vlanFrames) {
  t.timeNanoseconds = nanoseconds;
  t.vlans.clear();
  for (std::size_t id = 0; id < vlanFrames.size(); ++id)
    if (vlanFrames[id] != 0) t.vlans.push_back({static_cast<int>(id), vlanFrames[id]});
}

std::vector<reports::TraceLabel> TraceLabels(const RunSummary& run) {
  std::vector<reports::TraceLabel> out;
  for (const TraceResult& t : run.traces) out.push_back({t.name, t.timeNanoseconds});
  return out;
}

void RecordDuplicate(RunSummary& run, const stats::DuplicateEvent& e) {
  const bool ip = e.kind == stats::DuplicateKind::Ip;
  ++(ip ? run.duplicateIp : run.duplicateMac);
  DuplicateResult r{e.kind, static_cast<std::int32_t>(run.traces.size()), e.frameNumber, std::string(e.senderIp),
                    std::string(e.senderHw), {}, {}, e.learntTrace, e.learntFrame, std::string(e.l3Protocol)};
  // The stored address that differs is the hardware address for a duplicate IP, the IP address
  // for a duplicate MAC; the other half is the frame's.
  r.earlierIp = ip ? r.ip : std::string(e.stored);
  r.earlierHw = ip ? std::string(e.stored) : r.hw;
  run.duplicates.push_back(std::move(r));
}

void RecordTables(RunSummary& run, const Tables& t) {
  run.tables = {Figures("MAC_Addr", t.MAC_Addr), Figures("MAC_2P", t.MAC_2P), Figures("IPX_Addr", t.IPX_Addr),
                Figures("IPX_2P", t.IPX_2P),     Figures("IP_Addr", t.IP_Addr), Figures("IP__2P", t.IP__2P),
                Figures("IP6_Addr", t.IP6_Addr), Figures("IP6_2P", t.IP6_2P),  Figures("ARP_Tabl", t.ARP_Tabl)};
}

std::string CutShortText(const TraceResult& t) {
  return "cut short inside a record; the last whole frame is " + IntToText(t.frames);
}

std::vector<std::string> TraceWarnings(const TraceResult& t) {
  std::vector<std::string> out;
  if (!t.problem.empty()) out.push_back(t.problem);
  if (t.cutShort) out.push_back(CutShortText(t));
  return out;
}

bool AnyTraceUnreadable(const RunSummary& run) {
  return std::any_of(run.traces.begin(), run.traces.end(), [](const TraceResult& t) { return !t.problem.empty(); });
}

std::string SummaryText(const RunSummary& run) {
  std::string out = "Korvantel v1.13 summary\n";
  for (const TraceResult& t : run.traces) {
    out += "Trace File: " + platform::ShownName(t.name) + "\n";
    out += "Frames: " + IntToText(t.frames) + "\n";
    for (const std::string& w : TraceWarnings(t)) out += "Warning: " + w + "\n";
  }
  for (const TableResult& t : run.tables) {
    out += "Table " + std::string(t.name) + ": " + IntToText(t.entries) + " entries";
    if (t.refused > 0) out += ", " + IntToText(t.refused) + " frames refused";
    out += "\n";
  }
  out += "Duplicate IP events: " + IntToText(run.duplicateIp) + "\n";
  out += "Duplicate MAC events: " + IntToText(run.duplicateMac) + "\n";
  if (run.stopped && !run.traces.empty())
    out += "Stopped: ESC at frame " + IntToText(run.stoppedAtFrame) + " of " +
           platform::ShownName(run.traces.back().name) + "\n";
  else
    out += "Stopped: no\n";
  out += "Reports: " + platform::ShownName(run.folder) + "\n";
  return out;
}

}  // namespace kv::pipeline
