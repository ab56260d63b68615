// The program's frame: start, end screen, the debug ESC, and the in-process entry point.
#pragma once
#include <string>
#include <vector>

#include "session/program.h"

namespace kv::session {

// Runs the whole program with its arguments on a platform; returns the exit code.
int RunProgram(platform::Platform& platform, const std::vector<std::string>& args);
// With -G:ON, ESC among the waiting keys ends the program with exit code 27.
void PollEscape(Program& p);
[[noreturn]] void ShowEndScreen(Program& p);

// The banner line that heads the end screen and every report file.
inline constexpr const char* kBanner =
    "Korvantel v1.13 - LAN trace statistics, station and conversation reports";

}  // namespace kv::session

namespace kv {
using session::PollEscape;
}
