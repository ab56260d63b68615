// The real program's outputs: only regular files, write failures told with their exit code, a
// full disk leaving whole lines, and a signal ending a write that blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "reports/report_test_support.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A trace of `frames` IP frames between as many station pairs as frames.
void WriteTrace(const TempDir& d, const std::string& name, int frames) {
  TraceBuilder t('e');
  for (int n = 0; n < frames; ++n) {
    const auto hi = static_cast<std::uint8_t>(n >> 8), lo = static_cast<std::uint8_t>(n);
    t.Frame(EthernetFrame({0x08, 0, 0x20, 1, hi, lo}, {0, 0, 0x0C, 2, hi, lo}, 0x0800,
                          Ipv4(6, {10, 1, hi, lo}, {10, 2, hi, lo})),
            64 + n % 1400);
  }
  t.WriteTo(d.path() + "/" + name);
}

// The program started in the directory with standard error to ERR.TXT and standard output to
// `out` (a file name, or a descriptor when `outFd` >= 0); `fileSize` > 0 limits every file it
// writes, as a full disk would.
class Started {
 public:
  Started(const TempDir& d, std::vector<std::string> args, const std::string& out, int outFd = -1,
          rlim_t fileSize = 0) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir(d.path().c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int err = open("ERR.TXT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int o = outFd >= 0 ? outFd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(err, 2);
    if (fileSize > 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
      rlimit cap{};
      getrlimit(RLIMIT_FSIZE, &cap);
      cap.rlim_cur = fileSize;
      setrlimit(RLIMIT_FSIZE, &cap);
    }
    args.insert(args.begin(), KV_BINARY);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(KV_BINARY, argv.data());
    _exit(127);
  }
  ~Started() {
    if (code_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit code, or 128 + the ending signal; -1 when the program did not end in time.
  int Wait(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (code_ < 0 && Clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return code_;
  }

 private:
  pid_t pid_ = -1;
  int code_ = -1;
};

void ExpectWholeReportLines(const TempDir& d, const std::string& context) {
  for (const std::string& name : d.Files()) {
    if (name.rfind("K_", 0) != 0) continue;
    const std::string text = d.Read(name);
    EXPECT_TRUE(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0)
        << context << ": " << name << " ends inside a line";
  }
}

TEST(IoSafety, AnOutputThatIsNoRegularFileIsRefusedWithinASecond) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* output;
  } cases[] = {
      {"a FIFO as the event log", {"T.ENF", "EV.LOG", "-B:ON", "-H:OFF"}, "EV.LOG"},
      {"a FIFO as the run document", {"T.ENF", "-B:ON", "-H:OFF", "--json", "EV.LOG"}, "EV.LOG"},
      {"a directory as a report file", {"T.ENF", "-B:ON", "-H:OFF"}, "K_MAC_1P.CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    WriteTrace(d, "T.ENF", 3);
    const std::string path = d.path() + "/" + c.output;
    const bool fifo = std::string(c.output) == "EV.LOG";
    ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0644) : mkdir(path.c_str(), 0755), 0);
    Started run(d, c.args, "OUT.TXT");
    ASSERT_EQ(run.Wait(1.0), 5) << "not refused within a second";
    EXPECT_NE(d.Read("ERR.TXT").find(std::string("Runtime error 5: ") + c.output +
                                     (fifo ? ": is not a regular file\n" : ": is a directory\n")),
              std::string::npos)
        << d.Read("ERR.TXT");
  }
}

TEST(IoSafety, StandardOutputThatCannotBeWrittenIsTheWriteError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const bool document : {false, true}) {
    SCOPED_TRACE(document ? "--json -" : "the batch summary");
    TempDir d;
    WriteTrace(d, "T.ENF", 3);
    std::vector<std::string> args{"T.ENF", "-B:ON", "-H:OFF"};
    if (document) args.insert(args.end(), {"--json", "-"});
    Started run(d, args, "/dev/full");
    EXPECT_EQ(run.Wait(30), 101);
    EXPECT_EQ(d.Read("ERR.TXT"), "Runtime error 101: standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
}

TEST(IoSafety, AFullDiskEndsTheRunWithTheWriteErrorAndLeavesWholeLines) {
  TempDir d;
  WriteTrace(d, "T.ENF", 20000);  // K_MAC_1P.CSV passes a 256 KiB chunk several times
  const rlim_t limit = 600 * 1024;
  {
    Started run(d, {"T.ENF", "-B:ON", "-H:OFF"}, "OUT.TXT", -1, limit);
    EXPECT_EQ(run.Wait(60), 101);
  }
  EXPECT_EQ(d.Read("ERR.TXT").rfind("Runtime error 101: K_MAC_1P.CSV: " + std::string(std::strerror(EFBIG)) + "\n", 0),
            0u)
      << d.Read("ERR.TXT");
  EXPECT_LE(fs::file_size(d.path() + "/K_MAC_1P.CSV"), limit);
  ExpectWholeReportLines(d, "after the full disk");
  // The next run appends to the same files: nothing to mend, every line whole.
  WriteTrace(d, "S.ENF", 2);
  {
    Started run(d, {"S.ENF", "-B:ON", "-H:OFF"}, "OUT.TXT");
    EXPECT_EQ(run.Wait(60), 1) << d.Read("ERR.TXT");
  }
  EXPECT_EQ(d.Read("ERR.TXT"), "");
  ExpectWholeReportLines(d, "after the next run");
  EXPECT_EQ(CountLines(d.Read("K_MAC_1P.CSV"), "Trace File: S.ENF"), 1);
}

TEST(IoSafety, SigtermWhileStandardOutputBlocksEndsTheProgramWithinASecond) {
  TempDir d;
  WriteTrace(d, "T.ENF", 2000);  // a document far larger than the pipe holds
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  Started run(d, {"T.ENF", "-B:ON", "-H:OFF", "--json", "-"}, "", pipeEnds[1]);
  close(pipeEnds[1]);
  // Nobody reads: the pipe fills and the program waits to write the rest.
  int held = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  for (int last = -1; Clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    ASSERT_EQ(ioctl(pipeEnds[0], FIONREAD, &held), 0);
    if (held > 0 && held == last) break;
    last = held;
  }
  ASSERT_GT(held, 0) << "nothing written";
  ASSERT_EQ(run.Wait(0.2), -1) << "the program ended without waiting: " << d.Read("ERR.TXT");
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.Wait(1.0), 128 + SIGTERM) << "the write held the signal up";
  close(pipeEnds[0]);
  // The run had ended: its summaries are written.
  EXPECT_FALSE(Lines(d.Read("K_MAC_1S.CSV")).empty());
  EXPECT_EQ(CountLines(d.Read("K_MAC_1S.CSV"), "Trace File: T.ENF"), 1);
  ExpectWholeReportLines(d, "after the signal");
}

}  // namespace
}  // namespace kv::test
