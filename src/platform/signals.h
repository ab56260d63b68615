// SIGINT, SIGTERM and SIGHUP: during a run they ask it to stop at the end of the frame, as a
// confirmed ESC does; outside a run, and the second time, they end the program at once. SIGQUIT
// always ends it at once. The handler only records the signal; the program acts on it at its
// next wait, frame or interrupted write, and gives the terminal back before it ends.
#pragma once
#include <csignal>

namespace kv::platform {

// What the handler records, read between frames without a call.
namespace signal_flags {
inline volatile std::sig_atomic_t g_stopSignal = 0;  // the first signal during a run
inline volatile std::sig_atomic_t g_endSignal = 0;   // a signal that ends the program at once
}  // namespace signal_flags

// Installed without SA_RESTART: a call that blocks returns EINTR when a signal comes.
void InstallSignalHandlers();
// What gives the terminal back when a signal ends the program at once (nullptr: nothing to do).
void SetSignalRestore(void (*restore)());
// Ends the program at once by the signal: the terminal is given back, then the signal's default
// action ends the process.
[[noreturn]] void EndAtOnce(int sig);
// Ends it so when a signal asked for that. Every wait, frame and interrupted write calls it.
inline void EndAtOnceIfAsked() {
  if (const int sig = signal_flags::g_endSignal; sig != 0) EndAtOnce(sig);
}
// The signal that asked the current run to stop; 0 when none did. Ends the program at once
// first when a signal asked for that.
inline int StopSignal() {
  EndAtOnceIfAsked();
  return signal_flags::g_stopSignal;
}

// While an object lives, a signal asks the run to stop instead of ending the program.
class StopSignalScope {
 public:
  StopSignalScope();
  ~StopSignalScope();
  StopSignalScope(const StopSignalScope&) = delete;
  StopSignalScope& operator=(const StopSignalScope&) = delete;
};

}  // namespace kv::platform
