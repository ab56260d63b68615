// The program's frame: start, end screen, and the in-process entry point.
#pragma once
#include <string>
#include <vector>

#include "platform/text_writer.h"
#include "ui/program.h"

namespace kv::session {

// Runs the whole program with its arguments on a platform; returns the exit code.
int RunProgram(platform::Platform& platform, const std::vector<std::string>& args);
// What goes to standard output once the program has ended.
struct ProgramOutput {
  std::string summary;         // after a batch run that reached its end: its summary
  platform::OwnedFile document;  // with --json -: the last run's document, read from its start
  std::string page;              // with --html -: the last run's page, after the document
};
// The same, handing back what goes to standard output.
int RunProgram(platform::Platform& platform, const std::vector<std::string>& args, ProgramOutput& out);
// Exit code of a batch run in which a file could not be read as a trace.
inline constexpr int kNoTraceExitCode = 10;
[[noreturn]] void ShowEndScreen(Program& p);

}  // namespace kv::session
