// SIGINT, SIGTERM and SIGHUP: during a run they ask it to stop at the end of the frame, as a
// confirmed ESC does; outside a run, and the second time, they end the program at once. SIGQUIT
// always ends it at once. The handler only records the signal; the program acts on it at its
// next wait, frame or interrupted write, and gives the terminal back before it ends.
#pragma once

namespace kv::platform {

// Installed without SA_RESTART: a call that blocks returns EINTR when a signal comes.
void InstallSignalHandlers();
// What gives the terminal back when a signal ends the program at once (nullptr: nothing to do).
void SetSignalRestore(void (*restore)());
// Ends the program at once when a signal asked for that: the terminal is given back, then the
// signal's default action ends the process. Every wait, frame and interrupted write calls it.
void EndAtOnceIfAsked();
// The signal that asked the current run to stop; 0 when none did. Ends the program at once
// first when a signal asked for that.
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
