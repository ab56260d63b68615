// The signal handler only records: a blocked call returns EINTR, errno is kept, and the program
// itself ends at once when asked, giving the terminal back first. Each case runs in a child.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/signals.h"

namespace kv::platform {
namespace {

int g_restorePipe = -1;
void Restore() { [[maybe_unused]] const auto n = write(g_restorePipe, "R", 1); }

// Runs the step in a child with the handlers installed; returns the child's exit code, or 128 +
// the signal that ended it.
template <typename Step>
int InChild(Step&& step) {
  const pid_t pid = fork();
  if (pid == 0) {
    InstallSignalHandlers();
    _exit(step());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Signals, TheHandlerOnlyRecordsAndABlockedCallReturns) {
  // Installed without SA_RESTART.
  EXPECT_EQ(InChild([] {
              struct sigaction now {};
              sigaction(SIGTERM, nullptr, &now);
              return (now.sa_flags & SA_RESTART) == 0 ? 0 : 1;
            }),
            0);
  // During a run: errno is kept, the program goes on, and the stop is recorded.
  EXPECT_EQ(InChild([] {
              const StopSignalScope run;
              errno = EDOM;
              raise(SIGTERM);
              if (errno != EDOM) return 1;
              return StopSignal() == SIGTERM ? 0 : 2;
            }),
            0);
  // A read that blocks returns EINTR when the signal comes; the stop is there to be seen.
  int keep[2];
  ASSERT_EQ(pipe(keep), 0);
  EXPECT_EQ(InChild([&] {
              const StopSignalScope run;
              if (fork() == 0) {  // the signal comes from outside while the read waits
                usleep(100000);
                kill(getppid(), SIGTERM);
                _exit(0);
              }
              char c;
              const ssize_t n = read(keep[0], &c, 1);
              return n < 0 && errno == EINTR && StopSignal() == SIGTERM ? 0 : 1;
            }),
            0);
  close(keep[0]);
  close(keep[1]);
}

TEST(Signals, AnEndAtOnceIsTakenByTheProgramWithTheTerminalGivenBack) {
  struct Case {
    const char* name;
    bool inRun;
    int first, second;  // 0: none
  } cases[] = {
      {"outside a run", false, SIGTERM, 0},
      {"SIGQUIT in a run", true, SIGQUIT, 0},
      {"a second signal in a run", true, SIGINT, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int restored[2];
    ASSERT_EQ(pipe(restored), 0);
    const int code = InChild([&] {
      g_restorePipe = restored[1];
      SetSignalRestore(Restore);
      StopSignalScope* run = c.inRun ? new StopSignalScope : nullptr;
      raise(c.first);
      if (c.second) raise(c.second);
      // Still alive: the handler returned; the program ends at its next look.
      if (write(restored[1], "A", 1) != 1) return 3;
      EndAtOnceIfAsked();
      delete run;
      return 4;
    });
    close(restored[1]);
    char seen[4] = {};
    const ssize_t n = read(restored[0], seen, sizeof seen);
    close(restored[0]);
    EXPECT_EQ(code, 128 + (c.second ? c.second : c.first));
    EXPECT_EQ(std::string(seen, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "AR");
  }
}

}  // namespace
}  // namespace kv::platform
