// Reading the command line into the session settings, and the date and time stamp.
#pragma once
#include <string>
#include <vector>

#include "ui/program.h"

namespace kv::session {

void ParseCommandLine(Program& p, const std::vector<std::string>& args);
void ReportMissingTraceFile(Program& p, const std::vector<std::string>& args);
void TakeDateTimeStamp(Program& p);

}  // namespace kv::session
