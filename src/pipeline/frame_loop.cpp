// The frame loop: every frame passes every stage below, in this order.
#include "pipeline/frame_loop.h"

#include <filesystem>
#include <utility>

#include "core/text.h"
#include "decode/decode.h"
#include "decode/layer4.h"
#include "pipeline/run_document.h"
#include "pipeline/run_page.h"
#include "platform/dir_search.h"
#include "platform/signals.h"
#include "reports/reports.h"
#include "stats/conflicts.h"
#include "stats/nd.h"
#include "stats/conversations.h"
#include "stats/services.h"
#include "stats/stats.h"
#include "stats/storage.h"
#include "stats/traffic.h"
#include "trace/trace_input.h"

namespace kv::pipeline {
namespace {

// The duplicate address events go to their report files and are counted for the run's results.
class DuplicateRecords final : public stats::DuplicateSink {
 public:
  DuplicateRecords(ReportFileSet& r, const SessionSettings& s, RunSummary& summary)
      : reports_(r), settings_(s), summary_(summary) {}
  // The sink is handed only to the ARP lookup in RunStages, so an event arrives while the trace's
  // report files are open. It is both written there and added to the summary that the run document
  // lists.
  void Record(const stats::DuplicateEvent& e) override {
    reports::WriteDuplicateRecord(reports_, settings_, e);
    RecordDuplicate(summary_, e);
  }

 private:
  ReportFileSet& reports_;
  const SessionSettings& settings_;
  RunSummary& summary_;
};

// The frame in the protocol mix and in the traffic over time, at its time stamp when it has one.
void CountProtocolsAndTraffic(RunState& run) {
  const int layer3 = stats::CountProtocols(run.protocols, run.LanKind, run.frame, run.decoded);
  stats::CountTraffic(run.traffic, layer3, run.frame.FrameLength, run.tables.Here.Time);
}

// Where the frame is, with the time stamp its source read (none for a LANdecoder trace or an
// untimed block): every table step and counter of the frame takes its place from here.
void NoteFramePlace(RunState& run) {
  const FrameRecord& f = run.frame;
  run.tables.Here = Seen{f.Timed ? f.Time : kNoTime, run.tables.TraceIndex, f.FrameNumber};
}

// The frames of the trace file per VLAN (each frame's outermost tag).
void CountVlan(RunState& run) {
  const DecodedFrame& d = run.decoded;
  if (d.frame.VLAN_Depth != 0) ++run.traceVlanFrames[d.frame.VLAN_Id[0] & 0xFFF];
}

void RunStages(RunState& run, const SessionSettings& s, RunObserver& o, stats::DuplicateSink& duplicates) {
  const FrameRecord& f = run.frame;
  DecodedFrame& d = run.decoded;
  const LanKind lan = run.LanKind;
  Probe& probe = o;  // found once: the probe is a virtual base of the observer
  decode::DecodeMac(f, lan, d, probe);
  decode::DecodeSourceRouting(f, lan, d, run.sr, probe);
  Passing(probe, "Reading: L_2 / L_3 Addresses");
  decode::ResetProtocolFlags(d);
  decode::ClassifyDlc(f, lan, d, probe);
  decode::DecodeIpx(f, d, probe);
  decode::DecodeIpAddresses(f, d, probe);
  decode::DecodeIpParameters(f, d, probe);
  decode::DecodeArpParameters(f, d, probe);
  decode::DecodeIp6(f, d, probe);
  decode::DecodeNd(f, d, probe);
  decode::DecodeLayer4(f, d);
  decode::FormatAddresses(f, lan, d, probe);

  Tables& t = run.tables;
  stats::LookUpMacAddr(t, f, d, o);
  stats::LookUpMac2P(t, f, d, o);
  stats::LookUpIpxAddr(t, f, d, o);
  stats::LookUpIpx2P(t, f, d, o);
  stats::LookUpIpAddr(t, f, d, o);
  stats::LookUpIp2P(t, f, d, o);
  stats::LookUpIp6Addr(t, f, d, o);
  stats::LookUpIp62P(t, f, d, o);
  stats::LookUpArpTabl(t, f, d, o, duplicates);
  if (d.frame.ND_Type != 0) stats::LookUpNdTabl(t, f, d, o, duplicates);
  stats::LookUpService(t, f, d, o, stats::LookUpConversation(t, f, d, o));
  CountProtocolsAndTraffic(run);
  CountVlan(run);

  reports::WriteChronologicalLines(run.reports, s, f, d, probe);

  o.FrameEnd(f.FrameNumber);
}

// A trace file of the run is a capture (compressed or not).
bool AnyCaptureMarked(const SessionSettings& s) {
  for (int i = 1; i <= s.TraceCount; ++i) {
    const TraceFile& entry = s.TraceList[static_cast<std::size_t>(i)];
    if (entry.Mark == FileState::On && trace::IsCaptureFile(entry.Name)) return true;
  }
  return false;
}

}  // namespace

// Frame 12 gives "Frame # 12 .. done ". The 24 characters hold any 32-bit number, which needs 11
// at most with its sign. The text is composed in the caller's buffer because the local array ends
// with the call.
std::string_view FrameDoneText(TextBuffer& buffer, std::int32_t frameNumber) {
  std::array<char, 24> number;
  return Compose(buffer, {"Frame # ", NumberText(number, frameNumber), " .. done "});
}

// Runs before each read and once more after each trace file. Table entries, routing counts and the
// summary are left alone, so they add up over the whole run.
void ResetFrameState(RunState& run) {
  decode::ResetDecodedFrame(run.decoded);
  run.StopRequest = Switch::Off;
  run.tables.ArpInsertPosition = 0;
  run.reports.files[rf::kMac2P].Mark = FileState::On;
  run.reports.files[rf::kArp1T].Mark = FileState::On;
}

void ProcessTraceFile(RunState& run, SessionSettings& s, RunObserver& o) {
  o.TraceStart();
  run.tables.TraceIndex = static_cast<int>(run.summary.traces.size());
  run.tables.ArpCounts = {};
  trace::OpenTraceInput(run.input, s.CurrentTrace, run.frame, o);
  run.reports.files[rf::kTrace].Mark = s.CurrentTrace.Mark;
  reports::OpenReportFiles(run.reports, s);
  o.TraceTitle();
  run.frame.FrameNumber = 0;
  trace::ReadTraceHeader(run.input, run.LanKind, s.ShowDebug, o);
  if (run.LanKind == LanKind::TokenRing) run.reports.TokenRingInRun = true;
  o.TraceTitle();
  DuplicateRecords duplicates(run.reports, s, run.summary);
  ZeroLengthRuns zeroLength;
  run.traceVlanFrames.assign(4096, 0);
  for (;;) {
    ResetFrameState(run);
    if (!trace::ReadFrameRecord(run.input, run.frame, run.LanKind, s.ShowDebug, o)) break;
    // Counted and decoded as every frame; the trace's warnings name their runs.
    if (run.frame.FrameLength == 0) zeroLength.Add(run.frame.FrameNumber);
    NoteFramePlace(run);
    RunStages(run, s, o, duplicates);
    // A signal stops the run here as a confirmed ESC does.
    if (o.BetweenFrames() == Verdict::Stop || platform::StopSignal() != 0) run.StopRequest = Switch::On;
    if (IsOn(run.StopRequest)) break;
  }
  if (trace::TraceInputAtEnd(run.input)) o.Stage("* * * End of Trace. * * *");
  trace::CloseTraceInput(run.input, s.CurrentTrace);
  run.reports.files[rf::kTrace].Mark = s.CurrentTrace.Mark;
  reports::CloseReportFiles(run.reports);
  RecordTraceFile(run.summary, run.input, std::move(zeroLength), IsOn(run.StopRequest), run.frame.FrameNumber);
  RecordArpCounts(run.summary, run.tables);
  RecordTraceSightings(run.summary.traces.back(), run.traceVlanFrames);
  o.TraceDone();
}

void ProcessRun(RunState& run, SessionSettings& s, RunObserver& o) {
  run.reports.TokenRingInRun = false;
  run.summary = RunSummary{};
  run.summary.ran = true;
  run.summary.folder = platform::WorkingDirectory();
  if (!s.ReportFolder.empty()) {  // --out: the reports' own folder, whole
    std::string folder = (std::filesystem::path(run.summary.folder) / s.ReportFolder).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    run.summary.folder = folder;
  }
  if (!s.TableCapacityGiven) s.TableCapacity = DefaultTableCapacity(AnyCaptureMarked(s));
  stats::SetTableCapacity(run.tables, s.TableCapacity);
  run.protocols = stats::ProtocolMix{};
  stats::StartTraffic(run.traffic, s.IntervalNanoseconds, s.IntervalFrames);
  for (int i = 1; i <= s.TraceCount; ++i) {
    const TraceFile& entry = s.TraceList[static_cast<std::size_t>(i)];
    if (entry.Mark != FileState::On) continue;
    s.CurrentTrace.Name = entry.Name;
    ProcessTraceFile(run, s, o);
    const bool stopped = IsOn(run.StopRequest) || platform::StopSignal() != 0;
    ResetFrameState(run);
    if (stopped) break;
  }
  stats::CountClientsAndServers(run.tables);
  RecordTables(run.summary, run.tables);
  RecordLayer4Tables(run.summary, run.tables);
  reports::WriteAllSummaryReports(run.reports, s, run.tables, run.sr, run.LanKind, o);
  const std::vector<reports::TraceLabel> traces = TraceLabels(run.summary);
  reports::WriteLayer4Tables(run.reports, s, run.tables, traces);
  reports::WritePlainTables(run.reports, s, run.traffic, run.protocols);
  reports::WriteStationList(run.reports.files[rf::kStation].Name, s, run.tables, traces);
  WriteRunDocumentFile(run, s, o);
  WriteRunPageFile(run, s, o);
  stats::ReleaseAllTables(run.tables);
}

}  // namespace kv::pipeline
