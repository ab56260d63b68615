// Program start and end screen.
#include "session/program_frame.h"

#include "core/text.h"
#include "pipeline/run_summary.h"
#include "platform/runtime_error.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "session/command_line.h"
#include "session/page_from_document.h"
#include "session/run_driver.h"
#include "trace/trace_input.h"
#include "ui/bars.h"
#include "ui/screen_ops.h"

namespace kv::session {

void ShowEndScreen(Program& p) {
  platform::Screen& s = p.screen();
  ui::SetTextMode(p, 25);
  trace::CloseTraceInput(p.run.input, p.settings.CurrentTrace);
  p.run.reports.files[rf::kTrace].Mark = p.settings.CurrentTrace.Mark;
  reports::CloseReportFiles(p.run.reports);
  p.os.tone().Stop();
  ui::FlushKeyboard(p);
  s.SetWindow(1, 1, 80, 25);
  ui::SetColors(s, 0, 7);
  s.ClearWindow();
  ui::DrawTitleBar(p, ui::TitleForm::Configuration);
  s.SetWindow(1, 3, 80, 3);
  ui::SetColors(s, 3, 14);
  s.ClearWindow();
  s.Write(std::string(" ") + std::string(reports::kBanner));
  s.SetWindow(1, 5, 80, 23);
  ui::SetColors(s, 0, 6);
  s.ClearWindow();
  s.LineEnd();
  s.Write(" Contact your dealer or contact us:");
  s.LineEnd();
  s.LineEnd();
  s.Write(" Korvantel is free software; its home is the project repository.");
  s.LineEnd();
  s.Write(" Questions, bug reports and ideas: see the README file of the project.");
  s.LineEnd();
  s.Write(" The user manual is K_VANTEL.TXT.");
  s.LineEnd();
  s.LineEnd();
  if (IsOn(p.settings.BatchMode)) {
    // A run whose tables were full is not complete; the end text names each full table.
    bool full = false;
    s.SetForeground(14);
    std::vector<pipeline::TableResult> results(p.run.summary.tables.begin(), p.run.summary.tables.end());
    results.push_back(p.run.summary.services);
    results.push_back(p.run.summary.conversations);
    for (const pipeline::TableResult& t : results) {
      if (t.refused == 0) continue;
      s.Write(" Table full: " + IntToText(t.refused) + " frame(s) not counted in " + std::string(t.name) +
              ", raise -T above " + IntToText(p.settings.TableCapacity));
      s.LineEnd();
      full = true;
    }
    if (full) s.LineEnd();
  }
  if (!IsOn(p.settings.BatchMode)) {
    ui::FlushKeyboard(p);
    ui::ReadKey(p);
    ui::FlushKeyboard(p);
  }
  ui::SetColors(s, 0, 7);
  s.Write(" End of Korvantel.");
  s.LineEnd();
  s.LineEnd();
  const bool batch = IsOn(p.settings.BatchMode);
  throw platform::ProgramExit{batch && pipeline::AnyTraceUnreadable(p.run.summary) ? kNoTraceExitCode : 1};
}

int RunProgram(platform::Platform& platform, const std::vector<std::string>& args) {
  ProgramOutput out;
  return RunProgram(platform, args, out);
}

int RunProgram(platform::Platform& platform, const std::vector<std::string>& args, ProgramOutput& out) {
  if (int code = 0; DrawPageFromDocument(args, out, code)) return code;
  auto p = std::make_unique<Program>(platform);
  try {
    ui::FlushKeyboard(*p);
    ui::SetTextMode(*p, 25);
    ParseCommandLine(*p, args);
    WarnAboutSwitches(*p, args);
    ReportMissingTraceFile(*p, args);
    CheckTraceNamed(*p, args);
    CheckReportFolderName(*p, args);
    CheckRunDocumentName(*p, args);
    StartSession(*p);
    ui::FlushKeyboard(*p);
    ui::SetColors(p->screen(), 0, 15);
    p->screen().ClearWindow();
    ShowEndScreen(*p);
  } catch (const platform::ProgramExit& e) {
    // A batch run that reached the end screen hands back its summary.
    const bool ended = e.code == 1 || e.code == kNoTraceExitCode;
    const pipeline::RunSummary& run = p->run.summary;
    out.summary = ended && IsOn(p->settings.BatchMode) && run.ran ? pipeline::SummaryText(run) : std::string();
    // The document of the last run that reached its end, or that a signal stopped, takes the
    // summary's place: standard output then holds one JSON document and nothing else.
    const bool signalled = platform::StopSignal() != 0 && e.code == 128 + platform::StopSignal();
    out.document.reset();
    if ((ended || signalled) && p->run.document) {
      std::rewind(p->run.document.get());
      out.document = std::move(p->run.document);
      out.summary.clear();
    }
    out.page.clear();
    if ((ended || signalled) && !p->run.page.empty()) {
      out.page = std::move(p->run.page);
      out.summary.clear();
    }
    // Files still open (ESC in debug mode, a run-time error) keep what was written to them.
    platform::EraseProgressLine();
    p.reset();
    return e.code;
  }
}

}  // namespace kv::session
