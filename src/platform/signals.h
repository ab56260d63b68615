// SIGINT, SIGTERM and SIGHUP: during a run they ask it to stop at the end of the frame, as a
// confirmed ESC does; outside a run, and the second time, they end the program at once. SIGQUIT
// always ends it at once. Ending at once gives the terminal back first.
#pragma once

namespace kv::platform {

void InstallSignalHandlers();
// What gives the terminal back when a signal ends the program at once (nullptr: nothing to do).
// Called from the signal handler.
void SetSignalRestore(void (*restore)());
// The signal that asked the current run to stop; 0 when none did.
int StopSignal();

// While an object lives, a signal asks the run to stop instead of ending the program.
class StopSignalScope {
 public:
  StopSignalScope();
  ~StopSignalScope();
  StopSignalScope(const StopSignalScope&) = delete;
  StopSignalScope& operator=(const StopSignalScope&) = delete;
};

}  // namespace kv::platform
