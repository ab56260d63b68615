// The run driver and the start of the session (menu or one batch run).
#include "session/run_driver.h"

#include "pipeline/frame_loop.h"
#include "platform/signals.h"
#include "session/command_line.h"
#include "session/run_outputs.h"
#include "ui/bars.h"
#include "ui/menu.h"
#include "ui/run_screen.h"
#include "ui/screen_ops.h"
#include "platform/runtime_error.h"

namespace kv::session {
namespace {

// The prompt row: row 10, columns 2 to 79, yellow on brown.
void Prompt(Program& p, std::string_view text) {
  p.screen().SetWindow(2, 10, 79, 10);
  ui::SetColors(p.screen(), 6, 14);
  p.screen().ClearWindow();
  p.screen().Write(text);
}

}  // namespace

void StartSession(Program& p) {
  if (IsOn(p.settings.BatchMode)) {
    RunDriver(p);
    return;
  }
  // The menu returns each time Run! is chosen, and for good at the confirmed exit.
  int selected = 1;
  bool afterRun = false;
  while (ui::MainMenu(p, selected, afterRun) == ui::MenuChoice::Run) {
    RunDriver(p);
    afterRun = true;
  }
}

void RunDriver(Program& p) {
  SessionSettings& s = p.settings;
  const bool batch = IsOn(s.BatchMode);
  if (s.MarkedCount == 0) {
    if (!batch) {
      Prompt(p, " No LANdecoder trace files selected = NO RUN            Press any to continue");
      ui::FlushKeyboard(p);
      ui::ReadKey(p);
      ui::FlushKeyboard(p);
    }
    return;
  }
  // Nothing of the run is written when one of its outputs is one of its inputs or cannot be.
  if (!CheckRunOutputs(p)) return;
  if (!batch) {
    Prompt(p, " ENTER=start Korvantel statistics                Press any other key to abort");
    ui::FlushKeyboard(p);
    if (ui::ReadKey(p) != 13) return;  // at once: no run, nothing written
    ui::FlushKeyboard(p);
  }
  const platform::StopSignalScope signalsStopTheRun;
  TakeDateTimeStamp(p);
  ui::RunScreen screen(p, p.os.paintLazily);
  pipeline::ProcessRun(p.run, s, screen);
  if (const int sig = platform::StopSignal()) throw platform::ProgramExit{128 + sig};
  ui::SetTextMode(p, 25);
  if (!batch) {
    ui::DrawTitleBar(p, ui::TitleForm::Configuration);
    Prompt(p, " Korvantel ... ready (last run done)                Press any key to continue");
    ui::FlushKeyboard(p);
    ui::ReadKey(p);
    ui::FlushKeyboard(p);
  }
}

}  // namespace kv::session
