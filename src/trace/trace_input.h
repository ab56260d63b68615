// Opening, closing and reading the trace input: the file header and one frame record at a time.
#pragma once
#include "session/program.h"

namespace kv::trace {

void OpenTraceInput(Program& p);
void CloseTraceInput(Program& p);
// The trace input has no byte left.
bool TraceInputAtEnd(Program& p);
void ReadTraceHeader(Program& p);
// True when FrameRecord holds a frame to decode; false at the end of the trace.
bool ReadFrameRecord(Program& p);

}  // namespace kv::trace
