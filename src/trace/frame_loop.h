// One trace file through the frame pipeline, and the countdown between frames.
#pragma once
#include <cstdint>

#include "session/program.h"

namespace kv::trace {

void ProcessTraceFile(Program& p);
void Countdown(Program& p, std::uint16_t n);

}  // namespace kv::trace
