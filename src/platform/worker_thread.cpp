// Worker threads with the program's signals blocked.
#include "platform/worker_thread.h"

#include <pthread.h>

#include <csignal>

namespace kv::platform {
namespace {

// Blocks the program's signals on this thread while it lives.
class QuietSignals {
 public:
  QuietSignals() {
    sigset_t quiet;
    sigemptyset(&quiet);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&quiet, sig);
    pthread_sigmask(SIG_BLOCK, &quiet, &before_);
  }
  ~QuietSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  QuietSignals(const QuietSignals&) = delete;
  QuietSignals& operator=(const QuietSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

std::thread StartWorkerThread(std::function<void()> body) {
  // A new thread starts with its creator's signal mask.
  const QuietSignals quiet;
  return std::thread(std::move(body));
}

}  // namespace kv::platform
