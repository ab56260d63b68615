// The program's frame: start, end screen, and the in-process entry point.
#pragma once
#include <string>
#include <vector>

#include "ui/program.h"

namespace kv::session {

// Runs the whole program with its arguments on a platform; returns the exit code.
int RunProgram(platform::Platform& platform, const std::vector<std::string>& args);
[[noreturn]] void ShowEndScreen(Program& p);

}  // namespace kv::session
