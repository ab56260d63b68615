// The outputs of the next run checked against its inputs and the file system before anything is
// opened for writing.
#pragma once
#include <optional>
#include <string>

#include "core/settings.h"
#include "reports/report_files.h"
#include "ui/program.h"

namespace kv::session {

// Why the next run may not start: "k_vantel: NAME: TEXT" on standard error and the exit code of a
// batch run.
struct Refusal {
  std::string name;  // the file or folder as written
  std::string text;
  int code;
  std::string box;  // the menu's short form, followed by the name upper-cased
};

// The run document is written under a hidden temporary name beside it, 8 characters longer:
// "." before the name and ".XXXXXX" after it.
inline constexpr std::size_t kTemporaryNameExtra = 8;

// The first problem of the next run's outputs, in this order: the --out folder (missing or no
// folder: 3, not writable: 5); a report file or the event log that is one of the marked trace
// files (5); the run document's name (too long with its temporary name: 2, folder missing: 3, a
// folder, not writable, a trace file of the run or one of its report files: 5). Two names are
// one file when they are the same device and inode, or, for a file not there yet, the same
// folder and name in any letter case.
// The --html page is checked as the run document is, and may not be the run document either.
std::optional<Refusal> RunOutputsRefusal(const SessionSettings& s, const ReportFileSet& r);
// The page drawn from a saved document (--from): its name checked as the run document's is, and
// never the document it is drawn from.
std::optional<Refusal> PageFromDocumentRefusal(const std::string& page, const std::string& document);
// The refusal, if there is one: in batch mode its line on standard error and the end of the
// program with its code, in the menu a message box ("Folder not found: NAME"). Returns whether the run may start.
bool CheckRunOutputs(Program& p);

}  // namespace kv::session
