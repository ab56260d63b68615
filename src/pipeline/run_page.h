// The HTML page of a run (--html): drawn from the run's document, as a saved document draws it.
#pragma once
#include <string>
#include <string_view>

#include "core/probe.h"
#include "core/settings.h"
#include "pipeline/run_state.h"

namespace kv::pipeline {

// The page to the file HtmlPageName, written anew under a temporary name and renamed; for "-"
// into run.page, for standard output once the program has ended.
void WriteRunPageFile(RunState& run, const SessionSettings& s, Probe& probe);
// A page to its file as above, or to `standardOutput` for "-".
void WritePage(const std::string& name, std::string_view page, std::string& standardOutput);

}  // namespace kv::pipeline
