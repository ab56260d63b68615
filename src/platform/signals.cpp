// The signal handler, the flags it leaves for the frame loop and every wait, and the end at once.
#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/runtime_error.h"

namespace kv::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

using signal_flags::g_endSignal;
using signal_flags::g_stopSignal;
volatile std::sig_atomic_t g_inRun = 0;
void (*g_restore)() = nullptr;

// Only records: nothing here may touch the terminal, stdio or errno.
void OnSignal(int sig) {
  const int saved = errno;
  if (sig == SIGQUIT || g_inRun == 0 || g_stopSignal != 0) {
    if (g_endSignal == 0) g_endSignal = sig;
  } else {
    g_stopSignal = sig;
  }
  errno = saved;
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  action.sa_flags = 0;
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void SetSignalRestore(void (*restore)()) { g_restore = restore; }

void EndAtOnce(int sig) {
  if (void (*restore)() = g_restore) restore();
  g_restore = nullptr;
  EraseProgressLine();
  // The default action ends the program by the signal, as if no handler had been there.
  std::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(sig);
  std::_Exit(128 + sig);
}

StopSignalScope::StopSignalScope() { g_inRun = 1; }
StopSignalScope::~StopSignalScope() { g_inRun = 0; }

}  // namespace kv::platform
