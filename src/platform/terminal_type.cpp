// The terminal type test, apart from the terminal unit: term.h defines macros that clash with C++.
#include "platform/terminal.h"

// After every C++ header: term.h's macros (lines, columns, ...) must not reach them.
#include <ncurses.h>
#include <term.h>
#include <unistd.h>

namespace kv::platform {

bool TerminalTypeKnown() {
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) return false;
  // The description setupterm loaded is not needed: the terminal unit starts curses itself.
  del_curterm(cur_term);
  return true;
}

}  // namespace kv::platform
