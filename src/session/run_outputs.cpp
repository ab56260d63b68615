// Every output of a run compared by device and inode with every input, and the run document's
// folder and name checked, before the run opens anything for writing.
#include "session/run_outputs.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/text.h"
#include "platform/dir_search.h"
#include "platform/runtime_error.h"
#include "ui/screen_ops.h"

namespace kv::session {
namespace {

// Where a name leads: the file when it is there, else its folder and its name in upper case.
struct Identity {
  // Set when stat reached the name; dev and ino mean nothing without it, so SameFile tests the
  // flags first.
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  // Filled for existing files too, because the name compared with this one may not exist yet.
  bool folderKnown = false;
  dev_t folderDev = 0;
  ino_t folderIno = 0;
  std::string upperBase;
};

// `out/run.json` gives `out`, `run.json` gives `.`, and `/run.json` gives `/`, since stat fails on
// an empty name.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// A name ending in a slash, such as `out/`, gives an empty base, which DocumentProblem refuses as
// a folder.
std::string BaseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// stat follows symbolic links, so a link and its target get the same device and inode, as two hard
// links do. A failed stat is no error here; it leaves its flag false.
Identity IdentityOf(const std::string& name) {
  // The name the program opens: a file in another letter case is the same file.
  const std::string real = platform::ResolveName(name);
  Identity id;
  struct stat st {};
  if (stat(real.c_str(), &st) == 0) {
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  }
  if (stat(FolderOf(real).c_str(), &st) == 0) {
    id.folderKnown = true;
    id.folderDev = st.st_dev;
    id.folderIno = st.st_ino;
  }
  id.upperBase = UpperCase(BaseOf(real));
  return id;
}

// Device and inode decide when both files exist, whatever their names. If either is missing, the
// folder and the upper-cased base decide, so `Run.json` and `run.JSON`, neither there yet, match
// within one folder. An unknown folder on either side then gives false.
bool SameFile(const Identity& a, const Identity& b) {
  if (a.exists && b.exists) return a.dev == b.dev && a.ino == b.ino;
  return a.folderKnown && b.folderKnown && a.folderDev == b.folderDev && a.folderIno == b.folderIno &&
         a.upperBase == b.upperBase;
}

// A folder the run can write into; `shown` is the name the refusal names.
std::optional<Refusal> FolderProblem(const std::string& folder, const std::string& shown) {
  struct stat st {};
  using namespace platform::ioerr;
  // Whatever makes stat fail, even a parent folder that may not be searched, is reported as not
  // found.
  if (stat(folder.c_str(), &st) != 0) return Refusal{shown, "folder not found", kPathNotFound, "Folder not found"};
  if (!S_ISDIR(st.st_mode)) return Refusal{shown, "not a folder", kPathNotFound, "Not a folder"};
  // Creating a file in a folder takes both write and search permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return Refusal{shown, "folder not writable", kAccessDenied, "Folder not writable"};
  return std::nullopt;
}

// Returns the first problem found, so the order of the checks decides which message and exit code
// the user gets. `what` goes into the wording, as the HTML page passes the same checks.
std::optional<Refusal> DocumentProblem(const std::string& name, const std::vector<Identity>& inputs,
                                       const std::vector<Identity>& reports, std::string_view what = "the run document") {
  const std::string by = std::string(what);
  const std::string folder = FolderOf(name);
  const std::string base = BaseOf(name);
  if (base.empty() || base == "." || base == "..")
    return Refusal{name, "a folder, not written over by " + by, platform::ioerr::kAccessDenied,
                   "Folder not written over"};
  // The temporary name beside the document must fit the file system's limits too.
  long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
  // pathconf gives -1 for a missing folder or when there is no limit. The fallback keeps the
  // length test going; FolderProblem reports the missing folder further down.
  if (nameMax <= 0) nameMax = NAME_MAX;
  const std::size_t longest = static_cast<std::size_t>(nameMax) - kTemporaryNameExtra;
  if (base.size() > longest)
    return Refusal{name, "name too long (" + IntToText(static_cast<std::int64_t>(longest)) + " characters at most)",
                   platform::ioerr::kFileNotFound, "Name too long"};
  // PATH_MAX counts the terminating null. With 4096, a name of 4087 characters gives 4095 and
  // passes, while 4088 gives 4096 and is refused, which agrees with the number in the message.
  if (name.size() + kTemporaryNameExtra >= PATH_MAX)
    return Refusal{name, "path too long (" + IntToText(PATH_MAX - 1 - kTemporaryNameExtra) + " characters at most)",
                   platform::ioerr::kFileNotFound, "Name too long"};
  if (auto problem = FolderProblem(folder, name)) return problem;
  struct stat st {};
  // An existing folder named without a final slash, such as `out`, gets past the base test above
  // and is caught here.
  if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Refusal{name, "a folder, not written over by " + by, platform::ioerr::kAccessDenied,
                   "Folder not written over"};
  const Identity document = IdentityOf(name);
  for (const Identity& input : inputs)
    if (SameFile(document, input))
      return Refusal{name, "a trace file, not written over by " + by, platform::ioerr::kAccessDenied,
                     "Trace file not written over"};
  for (const Identity& report : reports)
    if (SameFile(document, report))
      return Refusal{name, "a report file of the run, not written over by " + by,
                     platform::ioerr::kAccessDenied, "Report file not written over"};
  return std::nullopt;
}

}  // namespace

// The identities gathered while the reports are checked against the traces serve again for the
// document and the page, so the reports must come first.
std::optional<Refusal> RunOutputsRefusal(const SessionSettings& s, const ReportFileSet& r) {
  if (!s.ReportFolder.empty())
    if (auto problem = FolderProblem(s.ReportFolder, s.ReportFolder)) return problem;
  std::vector<Identity> inputs;
  // The list counts from 1. Entries that are not marked take no part in the run and are no inputs.
  for (int i = 1; i <= s.TraceCount; ++i) {
    const TraceFile& entry = s.TraceList[static_cast<std::size_t>(i)];
    if (entry.Mark == FileState::On) inputs.push_back(IdentityOf(entry.Name));
  }
  std::vector<Identity> reports;
  for (std::size_t i = rf::kEvents; i < r.files.size(); ++i) {
    const std::string& name = r.files[i].Name;
    reports.push_back(IdentityOf(name));
    for (const Identity& input : inputs)
      if (SameFile(reports.back(), input))
        return Refusal{name, "a trace file of the run, never written to", platform::ioerr::kAccessDenied,
                       "Trace file not written to"};
  }
  const std::string& document = s.RunDocumentName;
  // `-` means standard output, so there is no file name to check.
  if (!document.empty() && document != "-")
    if (auto problem = DocumentProblem(document, inputs, reports)) return problem;
  const std::string& page = s.HtmlPageName;
  if (!page.empty() && page != "-") {
    if (auto problem = DocumentProblem(page, inputs, reports, "the HTML page")) return problem;
    // Without this, `--json run.out --html run.out` would pass, and the two outputs would share
    // one file.
    if (!document.empty() && document != "-" && SameFile(IdentityOf(page), IdentityOf(document)))
      return Refusal{page, "the run document, not written over by the HTML page", platform::ioerr::kAccessDenied,
                     "Run document not written over"};
  }
  return std::nullopt;
}

// No run takes place, so the trace and report lists are empty. The source document is compared
// separately to give the refusal its own wording.
std::optional<Refusal> PageFromDocumentRefusal(const std::string& page, const std::string& document) {
  if (page == "-") return std::nullopt;
  const std::vector<Identity> inputs = {IdentityOf(document)};
  if (auto problem = DocumentProblem(page, {}, {}, "the HTML page")) return problem;
  if (SameFile(IdentityOf(page), inputs[0]))
    return Refusal{page, "the run document, not written over by the HTML page", platform::ioerr::kAccessDenied,
                   "Run document not written over"};
  return std::nullopt;
}

// RunDriver calls this before its start prompt and before ProcessRun. In batch mode a refusal does
// not return: ProgramExit carries its code up to RunProgram. In the menu, false makes RunDriver
// return, and the menu comes up again.
bool CheckRunOutputs(Program& p) {
  const std::optional<Refusal> refusal = RunOutputsRefusal(p.settings, p.run.reports);
  if (!refusal) return true;
  if (IsOn(p.settings.BatchMode)) {
    platform::ErrorLine(refusal->name, refusal->text);
    throw platform::ProgramExit{refusal->code};
  }
  ui::ShowMessageBox(p, refusal->box + ": " + UpperCase(refusal->name));
  return false;
}

}  // namespace kv::session
