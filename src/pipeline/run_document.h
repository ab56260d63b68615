// The run document: one JSON document with every table, event and trace file of a run, for
// scripts (the --json option). Its form is docs/run.schema.json.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "core/probe.h"
#include "core/settings.h"
#include "pipeline/run_state.h"

namespace kv::pipeline {

// Streams the document of the run just ended to out, straight from the tables (before they are
// released). The station tables are ranked as the summaries rank them.
void WriteRunDocument(std::FILE* out, RunState& run, const SessionSettings& s, Probe& probe);
// The document to the file RunDocumentName, written anew under a temporary name and renamed; for
// "-" into run.document, for standard output once the program has ended.
void WriteRunDocumentFile(RunState& run, const SessionSettings& s, Probe& probe);

// A text as valid UTF-8: valid UTF-8 sequences are kept, every other byte is read as a code
// page 437 character (the program's own character set).
std::string Utf8Text(std::string_view bytes);

}  // namespace kv::pipeline
