// The main menu bar and the exit question.
#pragma once
#include "ui/program.h"

namespace kv::ui {

// What the user chose in the menu: a run, or the confirmed exit.
enum class MenuChoice { Run, Exit };

// The menu bar until Run! is opened or the exit confirmed; `selected` is the item shown selected,
// kept from one call to the next. After a run the menu screen is drawn anew as after any item.
MenuChoice MainMenu(Program& p, int& selected, bool afterRun);
bool ConfirmExit(Program& p);

}  // namespace kv::ui
