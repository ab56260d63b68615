// The steps of the frame's road over a whole program, each watched by the run screen as the frame
// loop has it watched: for tests that drive a program and read its screen and files.
#pragma once
#include "decode/decode.h"
#include "pipeline/frame_loop.h"
#include "reports/reports.h"
#include "stats/stats.h"
#include "trace/trace_input.h"
#include "ui/program.h"
#include "ui/run_screen.h"

namespace kv::test {

// The switch of its text "ON" or "OFF".
inline Switch SwitchFrom(std::string_view text) { return text == "ON" ? Switch::On : Switch::Off; }
// The LAN kind of its text "ETH", "TOK" or "?".
inline LanKind LanKindOf(std::string_view text) {
  return text == "ETH" ? LanKind::Ethernet : text == "TOK" ? LanKind::TokenRing : LanKind::Unknown;
}

// The duplicate address events into the program's report files.
class ReportSink final : public stats::DuplicateSink {
 public:
  explicit ReportSink(Program& p) : p_(p) {}
  void Record(const stats::DuplicateEvent& e) override { reports::WriteDuplicateRecord(p_.run.reports, p_.settings, e); }

 private:
  Program& p_;
};

}  // namespace kv::test

namespace kv::reports {

inline void InitReportFileSet(Program& p) { InitReportFileSet(p.run.reports, p.settings); }
inline void OpenReportFiles(Program& p) { OpenReportFiles(p.run.reports, p.settings); }
inline void CloseReportFiles(Program& p) { CloseReportFiles(p.run.reports); }
inline void WriteMacPairLine(Program& p) {
  ui::RunScreen o(p);
  WriteChronologicalLines(p.run.reports, p.settings, p.run.frame, p.run.decoded, o, kMacLine);
}
inline void WriteIpxPairLine(Program& p) {
  ui::RunScreen o(p);
  WriteChronologicalLines(p.run.reports, p.settings, p.run.frame, p.run.decoded, o, kIpxLine);
}
inline void WriteIpPairLine(Program& p) {
  ui::RunScreen o(p);
  WriteChronologicalLines(p.run.reports, p.settings, p.run.frame, p.run.decoded, o, kIpLine);
}
inline void WriteAllSummaryReports(Program& p) {
  ui::RunScreen o(p);
  WriteAllSummaryReports(p.run.reports, p.settings, p.run.tables, p.run.sr, p.run.LanKind, o);
}

}  // namespace kv::reports

namespace kv::trace {

inline void OpenTraceInput(Program& p) {
  ui::RunScreen o(p);
  OpenTraceInput(p.run.input, p.settings.CurrentTrace, p.run.frame, o);
  p.run.reports.files[rf::kTrace].Mark = p.settings.CurrentTrace.Mark;
}
inline void CloseTraceInput(Program& p) {
  CloseTraceInput(p.run.input, p.settings.CurrentTrace);
  p.run.reports.files[rf::kTrace].Mark = p.settings.CurrentTrace.Mark;
}
inline bool TraceInputAtEnd(Program& p) { return TraceInputAtEnd(p.run.input); }
inline void ReadTraceHeader(Program& p) {
  ui::RunScreen o(p);
  ReadTraceHeader(p.run.input, p.run.LanKind, p.settings.ShowDebug, o);
}
inline bool ReadFrameRecord(Program& p) {
  ui::RunScreen o(p);
  return ReadFrameRecord(p.run.input, p.run.frame, p.run.LanKind, p.settings.ShowDebug, o);
}
inline void ProcessTraceFile(Program& p) {
  ui::RunScreen o(p);
  pipeline::ProcessTraceFile(p.run, p.settings, o);
}

}  // namespace kv::trace

namespace kv::decode {

// The per-frame reset of the frame loop.
inline void ResetDecodedFrame(Program& p) { pipeline::ResetFrameState(p.run); }

}  // namespace kv::decode
