// The run's results: filled after each trace file and before the tables are released, and the
// summary text that a batch run prints.
#include "pipeline/run_summary.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "platform/shown_name.h"
#include "stats/conversations.h"
#include "stats/services.h"

namespace kv::pipeline {
namespace {

// The name is kept as a view, not copied, so it must outlive the result; the callers pass string
// literals, which do.
template <typename TableType>
TableResult Figures(std::string_view name, const TableType& t) {
  return TableResult{name, t.TableCount(), t.Refused};
}

std::string FramesText(std::int64_t n) { return IntToText(n) + (n == 1 ? " frame" : " frames"); }

// A run of one frame reads "frame 7", a longer one "frames 3 to 5".
std::string RangeText(const ZeroLengthRuns::Run& r) {
  return r.first == r.last ? "frame " + IntToText(r.first) : "frames " + IntToText(r.first) + " to " + IntToText(r.last);
}

// The warnings after why a file is no trace, in the order they arose.
std::vector<std::string> LaterWarnings(const TraceResult& t) {
  std::vector<std::string> out = ZeroLengthTexts(t.zeroLength);
  if (t.cutShort) out.push_back(CutShortText(t));
  return out;
}

}  // namespace

// Frames must come in ascending order, because a run grows only when n follows its last frame
// directly. Frames 3, 4, 5 and 9 give the listed runs 3 to 5 and 9 to 9. Once ten runs are listed,
// a frame that continues none of them goes to the rest, and from then on the listed runs stay as
// they are.
void ZeroLengthRuns::Add(std::int64_t n) {
  if (restRuns == 0 && !listed.empty() && listed.back().last + 1 == n) {
    listed.back().last = n;
  } else if (restRuns == 0 && listed.size() < kListed) {
    listed.push_back({n, n});
  } else {
    // The rest keeps one span and two counts instead of its single runs. If frames 50, 51 and 60
    // are the first to land here, restRuns becomes 2, restFrames 3 and the span 50 to 60, which
    // also covers the frames between the runs. The test of restRuns comes first because rest.last
    // means nothing before the first such frame.
    if (restRuns == 0 || rest.last + 1 != n) ++restRuns;
    if (restFrames == 0) rest.first = n;
    rest.last = n;
    ++restFrames;
  }
}

std::vector<std::string> ZeroLengthTexts(const ZeroLengthRuns& z) {
  std::vector<std::string> out;
  // Both ends belong to the run, hence the + 1: a run from 3 to 5 gives "3 frames of length 0
  // (frames 3 to 5)".
  for (const ZeroLengthRuns::Run& r : z.listed)
    out.push_back(FramesText(r.last - r.first + 1) + " of length 0 (" + RangeText(r) + ")");
  if (z.restRuns > 0)
    out.push_back(FramesText(z.restFrames) + " of length 0 in " + IntToText(z.restRuns) + " more runs (" +
                  RangeText(z.rest) + ")");
  return out;
}

void RecordTraceFile(RunSummary& run, const TraceInput& in, ZeroLengthRuns zeroLength, bool stopped,
                     std::int32_t frameNumber) {
  const SourceFacts f = TraceInputFacts(in);
  // The values are matched to TraceResult's members by position, so their order must follow its
  // declaration. The members after timeDigits keep their defaults here; RecordArpCounts and
  // RecordTraceSightings fill them afterwards.
  run.traces.push_back({in.name, f.frames, f.cutShort, f.problem, f.format, f.dataLink, f.bytes, f.timed, f.firstTime,
                        f.lastTime, f.cutReason, f.framesWithoutMac, f.undecoded, f.compressed, f.fileBytes,
                        f.dataBytes, std::move(zeroLength), f.timeDigits});
  // Overwritten by each file, so the last file recorded decides it. The frame number is stored
  // only on a stop, and SummaryText reads it only then.
  run.stopped = stopped;
  if (stopped) run.stoppedAtFrame = frameNumber;
}

// The index is the VLAN id, so walking the vector gives the ids in ascending order without a sort.
// Ids with no frames are left out, and clearing first lets a repeated call replace the list
// instead of doubling it.
void RecordTraceSightings(TraceResult& t, const std::vector<std::int64_t>& vlanFrames) {
  t.vlans.clear();
  for (std::size_t id = 0; id < vlanFrames.size(); ++id)
    if (vlanFrames[id] != 0) t.vlans.push_back({static_cast<int>(id), vlanFrames[id]});
}

std::vector<reports::TraceLabel> TraceLabels(const RunSummary& run) {
  std::vector<reports::TraceLabel> out;
  for (const TraceResult& t : run.traces) out.push_back({t.name, t.timeDigits});
  return out;
}

// Must run before RecordTraceFile adds the file being read: the size of `traces` is then that
// file's index. With two files finished it is 2, the third file counted from 0.
void RecordDuplicate(RunSummary& run, const stats::DuplicateEvent& e) {
  // A duplicate IPv6 event has the form of a duplicate IP event.
  const bool ip = e.kind != stats::DuplicateKind::Mac;
  // Ip6 is tested first because `ip` is true for it as well; otherwise IPv6 events would be
  // counted as IP events.
  ++(e.kind == stats::DuplicateKind::Ip6 ? run.duplicateIp6 : ip ? run.duplicateIp : run.duplicateMac);
  DuplicateResult r{e.kind, Seen{e.time, static_cast<std::int32_t>(run.traces.size()), e.frameNumber},
                    std::string(e.senderIp), std::string(e.senderHw), {}, {}, e.learnt, std::string(e.l3Protocol)};
  // The stored address that differs is the hardware address for a duplicate IP, the IP address
  // for a duplicate MAC; the other half is the frame's.
  r.earlierIp = ip ? r.ip : std::string(e.stored);
  r.earlierHw = ip ? std::string(e.stored) : r.hw;
  r.domain = e.domain;
  // One conflict: the address both claim, and the two other addresses, the earlier first.
  run.conflicts.Add(e.kind == stats::DuplicateKind::Ip6 ? "ip6" : ip ? "ip" : "mac", ip ? r.ip : r.hw, r.domain, ip ? r.earlierHw : r.earlierIp, ip ? r.hw : r.ip,
                    r.at);
  // Moved only now, since the conflict log above still reads the strings of r.
  run.duplicates.push_back(std::move(r));
}

void RecordArpCounts(RunSummary& run, const Tables& t) {
  // The counts belong to the last recorded file; without one, back() would be undefined.
  if (run.traces.empty()) return;
  TraceResult& trace = run.traces.back();
  trace.malformedArp = t.ArpCounts.malformed;
  trace.arpProbes = t.ArpCounts.probes;
  trace.rarp = t.ArpCounts.rarp;
}

// The order of the list is the order in which SummaryText prints the tables. ND_Tabl stays outside
// it because its line depends on whether the run read any Neighbor Discovery messages.
void RecordTables(RunSummary& run, const Tables& t) {
  run.tables = {Figures("MAC_Addr", t.MAC_Addr), Figures("MAC_2P", t.MAC_2P), Figures("IPX_Addr", t.IPX_Addr),
                Figures("IPX_2P", t.IPX_2P),     Figures("IP_Addr", t.IP_Addr), Figures("IP__2P", t.IP__2P),
                Figures("IP6_Addr", t.IP6_Addr), Figures("IP6_2P", t.IP6_2P),  Figures("ARP_Tabl", t.ARP_Tabl)};
  run.ndTable = Figures("ND_Tabl", t.ND_Tabl);
  run.ndMessages = t.ND_Tabl.Messages;
  run.ndProbes = t.ND_Tabl.Probes;
}

void RecordLayer4Tables(RunSummary& run, const Tables& t) {
  run.services = Figures("Services", t.Services);
  run.conversations = Figures("Conversations", t.Conversations);
  run.topServices.clear();
  for (const ServiceEntry* e : stats::RankedServices(t)) {
    // The ranking is taken in the order given and cut after kTopServices entries; a shorter
    // ranking is taken whole.
    if (run.topServices.size() == kTopServices) break;
    run.topServices.push_back({stats::ProtocolName(e->Protocol), e->Port, e->Frames, e->Bytes});
  }
}

// With the reason "bad block" and 41 whole frames the text is "cut short: bad block; the last
// whole frame is 41".
std::string CutShortText(const TraceResult& t) {
  const std::string where = t.cutReason.empty() ? " inside a record" : ": " + t.cutReason;
  return "cut short" + where + "; the last whole frame is " + IntToText(t.frames);
}

std::vector<std::string> TraceWarnings(const TraceResult& t) {
  std::vector<std::string> out;
  if (!t.problem.empty()) out.push_back(t.problem);
  // The temporary vector lives until the loop ends, so its strings can be moved out.
  for (std::string& w : LaterWarnings(t)) out.push_back(std::move(w));
  return out;
}

std::vector<std::string> TraceErrorLines(const TraceResult& t) {
  std::vector<std::string> out;
  if (!t.problem.empty()) out.push_back(t.problem);
  for (const std::string& w : LaterWarnings(t)) out.push_back("warning: " + w);
  return out;
}

// Only a file that cannot be read as a trace counts; one that is cut short or holds frames of
// length 0 does not. False for a run without traces.
bool AnyTraceUnreadable(const RunSummary& run) {
  return std::any_of(run.traces.begin(), run.traces.end(), [](const TraceResult& t) { return !t.problem.empty(); });
}

// Works from the RunSummary alone, so it can be called after the tables are released, provided the
// Record functions ran before that.
std::string SummaryText(const RunSummary& run) {
  std::string out = "Korvantel v1.13 summary\n";
  for (const TraceResult& t : run.traces) {
    out += "Trace File: " + platform::ShownName(t.name) + "\n";
    out += "Frames: " + IntToText(t.frames) + "\n";
    if (t.framesWithoutMac > 0) out += "Frames without MAC addresses: " + IntToText(t.framesWithoutMac) + "\n";
    for (const std::string& w : TraceWarnings(t)) out += "Warning: " + w + "\n";
    // ARP frames that hold no binding, when there are any.
    if (t.malformedArp > 0) out += "Malformed ARP frames: " + IntToText(t.malformedArp) + "\n";
    if (t.arpProbes > 0) out += "ARP probes: " + IntToText(t.arpProbes) + "\n";
    if (t.rarp > 0) out += "RARP frames: " + IntToText(t.rarp) + "\n";
  }
  for (const TableResult& t : run.tables) {
    out += "Table " + std::string(t.name) + ": " + IntToText(t.entries) + " entries";
    if (t.refused > 0) out += ", " + IntToText(t.refused) + " frames refused";
    out += "\n";
  }
  // Neighbor Discovery's table and events, in a run that read any of its messages.
  if (run.ndMessages > 0) {
    out += "Table ND_Tabl: " + IntToText(run.ndTable.entries) + " entries";
    if (run.ndTable.refused > 0) out += ", " + IntToText(run.ndTable.refused) + " frames refused";
    out += "\n";
  }
  // The TCP and UDP tables only for a run that met TCP or UDP: other runs' summaries stay as
  // they were.
  const bool layer4 = run.services.entries + run.services.refused + run.conversations.entries +
                          run.conversations.refused > 0;
  // Entries and refusals of both tables are added up for the test, so one table with figures is
  // enough to print both lines, the other perhaps with 0 entries.
  for (const TableResult* t : {&run.services, &run.conversations}) {
    if (!layer4) break;
    out += "Table " + std::string(t->name) + ": " + IntToText(t->entries) + " entries";
    if (t->refused > 0) out += ", " + IntToText(t->refused) + " frames refused";
    out += "\n";
  }
  if (!run.topServices.empty()) {
    out += "Top services:";
    for (std::size_t i = 0; i < run.topServices.size(); ++i) {
      const ServiceResult& r = run.topServices[i];
      // Gives, for example, "Top services: TCP/80 5000 bytes, UDP/53 300 bytes".
      out += (i == 0 ? " " : ", ") + std::string(r.protocol) + "/" + IntToText(r.port) + " " + IntToText(r.bytes) +
             " bytes";
    }
    out += "\n";
  }
  out += "Duplicate IP events: " + IntToText(run.duplicateIp) + "\n";
  out += "Duplicate MAC events: " + IntToText(run.duplicateMac) + "\n";
  if (run.ndMessages > 0) out += "Duplicate IPv6 events: " + IntToText(run.duplicateIp6) + "\n";
  // The stop is told with the name of the last file, so it also needs a recorded trace.
  if (run.stopped && !run.traces.empty())
    out += "Stopped: ESC at frame " + IntToText(run.stoppedAtFrame) + " of " +
           platform::ShownName(run.traces.back().name) + "\n";
  else
    out += "Stopped: no\n";
  out += "Reports: " + platform::ShownName(run.folder) + "\n";
  return out;
}

}  // namespace kv::pipeline
