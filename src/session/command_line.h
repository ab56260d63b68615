// Reading the command line into the session settings, and the date and time stamp.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/program.h"

namespace kv::session {

// What the names on the command line are: the first is a trace file; every later one that is a
// trace or capture file (by its extension, or by its content when it exists) too, in the order
// given; the first other name is the event log. Switches and the long options are not names.
struct PositionalArguments {
  std::vector<std::string> traces;   // existing trace files
  std::vector<std::string> missing;  // trace files that do not exist
  std::string eventFile;             // empty: none named
};
PositionalArguments ReadPositionalArguments(const std::vector<std::string>& args);

// A long option with a value at args[i], "--json FILE" or "--json=FILE": how many arguments it
// takes (0 when args[i] is another argument), and its value in `value` (empty when none follows).
std::size_t LongOption(const std::vector<std::string>& args, std::size_t i, std::string_view option,
                       std::string& value);
// How many arguments a long option at args[i] takes with its value (--json, --out, --interval,
// --interval-frames) or alone (--no-records); 0 for another argument.
std::size_t LongOptionTaken(const std::vector<std::string>& args, std::size_t i);
// The run document's option, --json.
std::size_t RunDocumentOption(const std::vector<std::string>& args, std::size_t i, std::string& name);
// The options followed by a value; their values are no trace file, event file or switch.
inline constexpr std::string_view kValueOptions[] = {"--json", "--out", "--html", "--from", "--interval",
                                                    "--interval-frames"};
// How many arguments at args[i] one of them takes (0 when args[i] is none of them).
std::size_t ValueOption(const std::vector<std::string>& args, std::size_t i);
// The option's last value on the line; `given` tells whether it was there at all.
std::string LastOptionValue(const std::vector<std::string>& args, std::string_view option, bool& given);

// An existing file that is a LANdecoder trace by its content: a 98-byte header with the LAN
// letter "e" or "t" at byte 11, then nothing or a first record that fits within the file.
bool IsLanDecoderTraceFile(const std::string& name);
// A trace by its extension, or an existing trace or capture file by its content.
bool IsTraceFile(const std::string& name);

// The switches of the line whose value is not kept as written, or whose letter is unknown: the
// switch as written and the warning, "not accepted; -T:1024 in force" with the value the run
// then has, or "unknown switch; ignored".
struct SwitchWarning {
  std::string arg, text;
};
std::vector<SwitchWarning> SwitchWarnings(const SessionSettings& s, const std::vector<std::string>& args);
// In batch mode, a line on standard error for each of them; the run goes on.
void WarnAboutSwitches(Program& p, const std::vector<std::string>& args);

void ParseCommandLine(Program& p, const std::vector<std::string>& args);
// "File not found" for every trace file named that does not exist: a message box each, or in
// batch mode a line each on standard error and the end of the program with exit code 2.
void ReportMissingTraceFile(Program& p, const std::vector<std::string>& args);
// A batch run with no trace file named: a line on standard error ("no trace file named") and exit
// code 2. The menu says so at Run!.
void CheckTraceNamed(Program& p, const std::vector<std::string>& args);
// --out without a folder name: a message box, or in batch mode a line on standard error and exit
// code 2.
void CheckReportFolderName(Program& p, const std::vector<std::string>& args);
// The run document's name: --json without a name, or naming an existing trace or capture file
// (which is never written over), is refused: a message box and no document, or in batch mode a
// line on standard error and the end of the program before anything is written (exit code 2 for
// a missing name, 5 for a trace file).
void CheckRunDocumentName(Program& p, const std::vector<std::string>& args);
void TakeDateTimeStamp(Program& p);

}  // namespace kv::session
