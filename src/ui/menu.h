// The main menu bar and the exit question.
#pragma once
#include "session/program.h"

namespace kv::ui {

void MainMenu(Program& p);
bool ConfirmExit(Program& p);

}  // namespace kv::ui
