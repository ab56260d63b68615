// --from DOCUMENT --html PAGE: the HTML page of a saved run document, drawn without a run.
#pragma once
#include <string>
#include <vector>

#include "session/program_frame.h"

namespace kv::session {

// When the arguments hold --from: the page of that document to the --html file (or into
// out.page for "-"); problems are one line on standard error each. Returns whether --from was
// given, with the exit code in `code`: 1 page written, 2 document not found or no --html, 10 not
// a run document, 5 a page name refused.
bool DrawPageFromDocument(const std::vector<std::string>& args, ProgramOutput& out, int& code);

}  // namespace kv::session
