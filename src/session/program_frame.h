// The program's frame: start, end screen, and the in-process entry point.
#pragma once
#include <string>
#include <vector>

#include "ui/program.h"

namespace kv::session {

// Runs the whole program with its arguments on a platform; returns the exit code.
int RunProgram(platform::Platform& platform, const std::vector<std::string>& args);
// The same; after a batch run that reached its end, `summary` holds the text for standard output.
int RunProgram(platform::Platform& platform, const std::vector<std::string>& args, std::string& summary);
// Exit code of a batch run in which a file could not be read as a trace.
inline constexpr int kNoTraceExitCode = 10;
[[noreturn]] void ShowEndScreen(Program& p);

}  // namespace kv::session
