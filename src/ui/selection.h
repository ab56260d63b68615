// The trace file selection window: the directory scan into TraceList and the marks for the run.
#pragma once
#include <string_view>

#include "ui/program.h"

namespace kv::ui {

// Scans the current directory at the first opening, then shows the list sorted by name and lets
// the user mark files. With no trace file known it shows two messages and returns.
void TraceFileSelection(Program& p);
// The name ends in a trace file extension (.ENF, .TRF, .PCAP, .PCAPNG or .CAP, in any case).
bool IsTraceFileName(std::string_view name);

}  // namespace kv::ui
