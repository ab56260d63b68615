// The session parameters window (configuration and run forms) and the one-line value entry.
#pragma once
#include "ui/program.h"
#include "ui/bars.h"

namespace kv::ui {

// Configuration form from the main menu; run form from the frame monitor (saves and gives back
// the monitor screen). Returns when the window is closed or at once after a change of -M.
void SessionParametersWindow(Program& p, TitleForm form);
// The number typed when it is a whole decimal number from 0 to the maximum, else `current`
// after the message "Value not supported".
int EnterValue(Program& p, int current, int maximum);

}  // namespace kv::ui
