// The run driver: one pass over the marked trace files, then the summaries.
#pragma once
#include "ui/program.h"

namespace kv::session {

void StartSession(Program& p);
void RunDriver(Program& p);

}  // namespace kv::session
