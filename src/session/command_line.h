// Reading the command line into the session settings, and the date and time stamp.
#pragma once
#include <string>
#include <vector>

#include "ui/program.h"

namespace kv::session {

// What the names on the command line are: the first is a trace file; every later one that is a
// trace or capture file (or names one by its extension) too, in the order given; the first other
// name is the event log. Switches are not names.
struct PositionalArguments {
  std::vector<std::string> traces;   // existing trace files
  std::vector<std::string> missing;  // trace files that do not exist
  std::string eventFile;             // empty: none named
};
PositionalArguments ReadPositionalArguments(const std::vector<std::string>& args);

// The run document's option at args[i], "--json FILE" or "--json=FILE": how many arguments it
// takes (0 when args[i] is another argument), and the file name in `name` (empty when none follows).
std::size_t RunDocumentOption(const std::vector<std::string>& args, std::size_t i, std::string& name);

void ParseCommandLine(Program& p, const std::vector<std::string>& args);
// "File not found" for every trace file named that does not exist: a message box each, or in
// batch mode a line each on standard error and the end of the program with exit code 2.
void ReportMissingTraceFile(Program& p, const std::vector<std::string>& args);
// The run document's name: --json without a name, or naming an existing trace or capture file
// (which is never written over), is refused: a message box and no document, or in batch mode a
// line on standard error and the end of the program before anything is written (exit code 2 for
// a missing name, 5 for a trace file).
void CheckRunDocumentName(Program& p, const std::vector<std::string>& args);
void TakeDateTimeStamp(Program& p);

}  // namespace kv::session
