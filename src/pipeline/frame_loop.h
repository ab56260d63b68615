// A run: every marked trace file through the frame loop, then the summaries.
#pragma once
#include "core/settings.h"
#include "pipeline/run_observer.h"
#include "pipeline/run_state.h"

namespace kv::pipeline {

// The per-frame state back to its start: the decoded frame, the stop request, the ARP insert
// position, and the pair and ARP summary files' states on.
void ResetFrameState(RunState& run);
// One trace file, CurrentTrace, through every stage of the frame loop.
void ProcessTraceFile(RunState& run, SessionSettings& s, RunObserver& o);
// Every marked trace file in list order until one is stopped, the summaries, the tables released.
void ProcessRun(RunState& run, SessionSettings& s, RunObserver& o);

}  // namespace kv::pipeline
