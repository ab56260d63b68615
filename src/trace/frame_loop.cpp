// The frame loop: every frame passes every stage below, in this order.
#include "trace/frame_loop.h"

#include "decode/decode.h"
#include "reports/reports.h"
#include "session/program_frame.h"
#include "stats/stats.h"
#include "trace/trace_input.h"
#include "ui/bars.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"
#include "ui/text.h"

namespace kv::trace {
namespace {

// Takes one trace file from opening to closing and passes each whole frame through decoding, table
// lookups, report lines and the frame display. The stages share one Program and leave their
// results there for the later ones. The outer loop resets the decoded frame, reads a record, runs
// the stages, then waits and handles keys. The countdown serves both the gap between frames and
// the pause after the last one.
void RunStages(Program& p) {
  decode::DecodeMac(p);
  decode::DecodeSourceRouting(p);
  ui::StatusLine(p, "Reading: L_2 / L_3 Addresses");
  decode::ResetProtocolFlags(p);
  decode::ClassifyDlc(p);
  decode::DecodeIpx(p);
  decode::DecodeIpAddresses(p);
  decode::DecodeIpParameters(p);
  decode::DecodeArpParameters(p);
  decode::FormatAddresses(p);
  stats::LookUpMacAddr(p);
  stats::LookUpMac2P(p);
  stats::LookUpIpxAddr(p);
  stats::LookUpIpx2P(p);
  stats::LookUpIpAddr(p);
  stats::LookUpIp2P(p);
  stats::LookUpArpTabl(p);
  reports::WriteMacPairLine(p);
  reports::WriteIpxPairLine(p);
  reports::WriteIpPairLine(p);
  ui::StatusLine(p, " ");
  ui::ShowFrameView(p);
  ui::TextBuffer text;
  std::array<char, 24> number;
  ui::StatusLine(p, ui::Compose(text, {"Frame # ", ui::NumberText(number, p.frame.FrameNumber), " .. done "}));
}

// After each frame: the delay, or at the target frame a line typed and discarded.
void DelayOrTargetHalt(Program& p) {
  const SessionSettings& s = p.settings;
  // With target 5, frames 1 to 4 and 6 onward pass without this delay; frame 5 waits for a line.
  if (s.TargetFrame == 0) {
    Countdown(p, s.FrameDelay);
  } else if (p.frame.FrameNumber == s.TargetFrame) {
    ui::ReadLine(p);
  }
}

int SecondOfDay(Program& p) {
  const platform::DateTime t = p.os.Now();
  return (t.hour * 60 + t.minute) * 60 + t.second;
}

}  // namespace

void Countdown(Program& p, std::uint16_t n) {
  if (n == 0 || n > 61) return;
  platform::Screen& s = p.screen();
  const int column = s.CursorColumn();
  ui::SetForeground(p, 14);
  do {
    s.GoTo(column, s.CursorRow());
    // Padded to three characters so that 9 covers all of 10.
    std::string count = ui::IntToText(n);
    while (count.size() < 3) count = " " + count;
    s.Write(" (" + count + ")");
    --n;
    const int start = SecondOfDay(p);
    // Waits for the clock's second to change, so the first step can be shorter than a second.
    while (SecondOfDay(p) == start && !ui::KeyOrClosed(p)) {
      PollEscape(p);
      p.os.Idle();
    }
    // A key already waiting skips the inner loop; this poll still runs.
    PollEscape(p);
  } while (n != 0 && !ui::KeyOrClosed(p));
}

void ProcessTraceFile(Program& p) {
  ui::SetTextMode(p, p.settings.DisplayLines);
  OpenTraceInput(p);
  reports::OpenReportFiles(p);
  ui::DrawTitleBar(p, ui::TitleForm::Run);
  p.frame.FrameNumber = 0;
  ReadTraceHeader(p);
  if (p.LanKind == "TOK") p.reports.TokenRingInRun = true;
  ui::DrawTitleBar(p, ui::TitleForm::Run);
  for (;;) {
    if (TraceInputAtEnd(p)) break;
    decode::ResetDecodedFrame(p);
    // A record cut short also ends the loop here, before any stage sees it.
    if (!ReadFrameRecord(p)) break;
    RunStages(p);
    DelayOrTargetHalt(p);
    ui::RunKeys(p);
    PollEscape(p);
    if (p.StopRequest == "ON") break;
  }
  // Asked before the close; a stop with records left shows no end message.
  if (TraceInputAtEnd(p)) ui::StatusLine(p, "* * * End of Trace. * * *");
  CloseTraceInput(p);
  reports::CloseReportFiles(p);
  if (p.StopRequest == "OFF" && p.settings.HaltOnAlarms == "ON") Countdown(p, 10);
  ui::FlushKeyboard(p);
}

}  // namespace kv::trace
