// The main menu bar with its item descriptions, and the exit question.
#include "ui/menu.h"

#include <string_view>

#include "platform/keyboard.h"
#include "ui/bars.h"
#include "ui/help.h"
#include "ui/parameters.h"
#include "ui/screen_ops.h"
#include "ui/selection.h"

namespace kv::ui {
namespace {

namespace key = platform::key;

// Runs the main menu as a loop that draws the screen, waits for a key it knows and acts on it,
// until a run is chosen or the exit is settled. Items are numbered from 1 in the enum and in the
// caller's `selected`, while the table is read at `selected - 1`. An opened window may leave
// another text mode behind, so the screen is reset before the menu is drawn again. The exit
// question is also used during a run and puts back the screen it covers.
struct MenuItem {
  std::string_view label;
  int column;
  std::string_view description;
};

// The order must be that of enum Item. Each column has to leave room for the label before it:
// "Parameters" fills columns 3 to 12 and "Trace Files" starts at 15.
constexpr MenuItem kMenuItems[] = {
    {"Parameters", 3, " Parameters >> report engine configuration"},
    {"Trace Files", 15, " Trace Files >> LANdecoder trace files to be used as Korvantel source files"},
    {"Report Files", 28, " Report Files >> Korvantel result files"},
    {"Run!", 42, " Run! >>  start report engine as configured "},
    {"Help", 69, " Help >> Korvantel help pages"},
    {"Exit", 75, " Exit >> close Korvantel / exit to DOS"},
};
constexpr int kItemCount = static_cast<int>(std::size(kMenuItems));
enum Item { kParameters = 1, kTraceFiles, kReportFiles, kRun, kHelp, kExit };

void DrawMenuScreen(Program& p, int selected) {
  platform::Screen& s = p.screen();
  DrawTitleBar(p, TitleForm::Configuration);
  s.SetWindow(1, 24, 80, 24);
  SetColors(s, 0, 3);
  s.ClearWindow();
  s.Write(kMenuItems[selected - 1].description);
  ShowKeyHelp(s, 0);
  s.SetWindow(1, 3, 80, 3);
  SetColors(s, 11, 11);
  s.ClearWindow();
  for (int i = 1; i <= kItemCount; ++i) {
    SetColors(s, 11, i == selected ? 14 : 1);
    s.GoTo(kMenuItems[i - 1].column, 1);
    s.Write(kMenuItems[i - 1].label);
  }
}

bool IsMenuKey(int k) {
  return k == key::kEnter || k == key::kEsc || k == key::kLeft || k == key::kRight || k == key::kDown ||
         k == key::kF1;
}

// Opens the selected item; true when the user has confirmed the exit.
bool OpenItem(Program& p, int item) {
  switch (item) {
    case kParameters: SessionParametersWindow(p, TitleForm::Configuration); return false;
    case kTraceFiles: TraceFileSelection(p); return false;
    case kReportFiles: ResultFilesWindow(p); return false;
    case kHelp: HelpPages(p, TitleForm::Configuration, 1); return false;
    // Only kExit comes here, because MainMenu returns for kRun before it opens an item.
    default: return ConfirmExit(p);
  }
}

// The menu screen anew after an item's window closed or a run ended.
void AfterItem(Program& p) {
  // The parameters window can leave 50 rows behind when the display lines are changed, and the
  // menu is laid out for 25.
  SetTextMode(p, 25);
  p.screen().SetWindow(1, 1, 80, 25);
  SetColors(p.screen(), 0, 0);
  p.screen().ClearWindow();
  DrawTitleBar(p, TitleForm::Configuration);
}

}  // namespace

// `selected` must be 1 to 6 on entry, since it indexes the table unchecked.
MenuChoice MainMenu(Program& p, int& selected, bool afterRun) {
  if (afterRun) {
    AfterItem(p);
  } else {
    SetTextMode(p, 25);
    FlushKeyboard(p);
  }
  for (;;) {
    DrawMenuScreen(p, selected);
    FlushKeyboard(p);
    int k = 0;
    do {
      // A keyboard that can give no more keys ends the menu as a confirmed exit would.
      if (p.os.KeyboardClosed()) return MenuChoice::Exit;
      k = ReadKeyCode(p);
    } while (!IsMenuKey(k));
    switch (k) {
      case key::kEnter:
      case key::kDown: {
        if (selected == kRun) return MenuChoice::Run;
        const bool leave = OpenItem(p, selected);
        AfterItem(p);
        if (leave) return MenuChoice::Exit;
        break;
      }
      case key::kEsc:
        if (ConfirmExit(p)) return MenuChoice::Exit;
        break;
      case key::kF1:
        PushWindow(p, 1, 1, 80, 25);
        HelpPages(p, TitleForm::Configuration, 1);
        PopWindow(p);
        break;
      // The bar wraps round: Left on item 1 goes to 6, and Right on item 6 goes to 1.
      case key::kLeft: selected = selected == 1 ? kItemCount : selected - 1; break;
      case key::kRight: selected = selected == kItemCount ? 1 : selected + 1; break;
    }
  }
}

bool ConfirmExit(Program& p) {
  // Batch mode counts as a yes before anything is drawn or read, so an unattended run does not
  // wait here for a key.
  if (IsOn(p.settings.BatchMode)) return true;
  platform::Screen& s = p.screen();
  PushWindow(p, 1, 1, 80, 25);
  s.SetWindow(2, 24, 79, 24);
  SetColors(s, 6, 142);
  s.ClearWindow();
  s.GoTo(34, 1);
  s.Write("Exit (Y/N) ?");
  bool answered = false, yes = false;
  while (!answered) {
    FlushKeyboard(p);
    int k = ReadKey(p);
    if (k == 0) {
      ReadKey(p);  // an extended key's second code is not an answer
      k = -1;
    }
    if (k == 'Y' || k == 'y' || k == key::kEnter) answered = yes = true;
    if (k == 'N' || k == 'n' || k == key::kEsc) answered = true;
    FlushKeyboard(p);
  }
  PopWindow(p);
  return yes;
}

}  // namespace kv::ui
