// The page of a saved run document: read whole, drawn as a run draws its own, written anew.
#include "session/page_from_document.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "pipeline/run_page.h"
#include "platform/runtime_error.h"
#include "reports/html_page.h"
#include "session/command_line.h"
#include "session/run_outputs.h"

namespace kv::session {

// Scans the arguments, reads the whole document, draws its page in memory, and then checks the
// page's name and writes it. A false return leaves `code` untouched and lets RunProgram go on to a
// normal run; a true return makes RunProgram return `code` before a Program is even created.
// Because the drawing comes before the name check, a bad document is reported ahead of a refused
// page name.
bool DrawPageFromDocument(const std::vector<std::string>& args, ProgramOutput& out, int& code) {
  bool from = false, html = false;
  std::string document, page, value;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (const std::size_t taken = LongOption(args, i, "--from", value); taken > 0) {
      from = true;
      document = value;
      // `--from run.json` takes two arguments: one is added here, the other by the loop.
      i += taken - 1;
    } else if (const std::size_t named = LongOption(args, i, "--html", value); named > 0) {
      html = true;
      page = value;
      i += named - 1;
    } else if (const std::size_t other = ValueOption(args, i); other > 0) {
      i += other - 1;
    }
  }
  if (!from) return false;
  // Stands for the next three refusals; later branches replace it.
  code = platform::ioerr::kFileNotFound;
  if (document.empty()) {
    platform::ErrorLine("--from", "no file name follows");
    return true;
  }
  if (!html || page.empty()) {
    platform::ErrorLine("--from", "no --html FILE to draw the page into (- for standard output)");
    return true;
  }
  std::ifstream in(document, std::ios::binary);
  if (!in) {
    platform::ErrorLine(document, "File not found");
    return true;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  const std::string drawn = reports::HtmlPage(text.str(), error);
  if (drawn.empty()) {
    platform::ErrorLine(document, error);
    code = kNoTraceExitCode;
    return true;
  }
  if (const auto refusal = PageFromDocumentRefusal(page, document)) {
    platform::ErrorLine(refusal->name, refusal->text);
    code = refusal->code;
    return true;
  }
  try {
    pipeline::WritePage(page, drawn, out.page);
  } catch (const platform::ProgramExit& e) {
    code = e.code;
    return true;
  }
  // 1 is the normal end, as after a run.
  code = 1;
  return true;
}

}  // namespace kv::session
