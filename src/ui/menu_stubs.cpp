// Placeholder menu until the menu unit exists.
#include "ui/menu.h"

namespace kv::ui {
void MainMenu(Program&) {}
bool ConfirmExit(Program&) { return true; }
}  // namespace kv::ui
