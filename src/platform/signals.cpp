// The signal handler and the flag it leaves for the frame loop and every wait.
#include "platform/signals.h"

#include <csignal>

namespace kv::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_stopSignal = 0;
volatile std::sig_atomic_t g_inRun = 0;
void (*volatile g_restore)() = nullptr;

void EndAtOnce(int sig) {
  if (void (*restore)() = g_restore) restore();
  g_restore = nullptr;
  // Delivered with the default action once this handler returns: the program ends by the signal.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void OnSignal(int sig) {
  if (sig == SIGQUIT || g_inRun == 0 || g_stopSignal != 0) {
    EndAtOnce(sig);
    return;
  }
  g_stopSignal = sig;
}

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void SetSignalRestore(void (*restore)()) { g_restore = restore; }

int StopSignal() { return g_stopSignal; }

StopSignalScope::StopSignalScope() { g_inRun = 1; }
StopSignalScope::~StopSignalScope() { g_inRun = 0; }

}  // namespace kv::platform
