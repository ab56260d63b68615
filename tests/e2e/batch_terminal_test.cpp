// Batch runs of the real binary: on a terminal (tmux) a missing trace ends at once with its error
// line, and the progress line shows on standard error while the run lasts; in a pipe it never does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/harness.h"
#include "support/tmux.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

bool Shows(const TmuxSession& t, const std::string& text) {
  for (const std::string& row : t.Capture())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

TEST(BatchTerminal, MissingTraceEndsAtOnceWithCodeTwo) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TmuxSession t(80, 25, d.path(), std::string("sh -c '") + KV_BINARY + " MISSING.ENF -B:ON; echo EXIT=$?; sleep 60'");
  ASSERT_TRUE(t.WaitFor("EXIT=2")) << t.Dump();  // no key was sent
  EXPECT_TRUE(Shows(t, "k_vantel: MISSING.ENF: File not found")) << t.Dump();
  EXPECT_EQ(d.Files(), std::vector<std::string>{}) << "nothing written";
}

TEST(BatchTerminal, ProgressOnATerminalsStandardErrorOnly) {
  TempDir d;
  TraceBuilder big('e');
  const Bytes frame = EthernetFrame(Repeat(0xFF, 6), {2, 0, 0, 0, 0, 1}, 0x9000, {});
  for (int i = 0; i < 60000; ++i) big.Frame(frame);
  big.WriteTo("BIG.ENF");
  // A pipe: standard error holds nothing, standard output the summary.
  const std::string cmd = "cd '" + d.path() + "' && " + KV_BINARY + " BIG.ENF -B:ON -H:OFF </dev/null >out.txt 2>err.txt";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);
  EXPECT_EQ(d.Read("err.txt"), "");
  EXPECT_EQ(d.Read("out.txt").rfind("Korvantel v1.13 summary\nTrace File: BIG.ENF\nFrames: 60000\n", 0), 0u)
      << d.Read("out.txt");
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  // Standard input from a pipe that the test holds open: no screen is drawn, standard error is
  // the terminal, and a second between frames (-D:1) keeps the run and its line going until the
  // test closes the pipe; at the end of the keys every wait ends at once and the run ends.
  ASSERT_EQ(mkfifo((d.path() + "/keys").c_str(), 0600), 0);
  TmuxSession t(80, 25, d.path(),
                std::string("sh -c '") + KV_BINARY +
                    " BIG.ENF -B:ON -H:OFF -D:1 <keys >/dev/null; echo EXIT=$?; sleep 60'");
  // The shell opens the pipe for reading; until then, opening it for writing fails at once.
  int keys = -1;
  for (int tries = 0; keys < 0 && tries < 3000; ++tries) {
    keys = open((d.path() + "/keys").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keys < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(keys, 0) << "the program did not open its keys\n" << t.Dump();
  ASSERT_TRUE(t.WaitFor(" frames/s", 30)) << t.Dump();
  EXPECT_TRUE(Shows(t, "k_vantel: BIG.ENF  ")) << t.Dump();
  close(keys);
  ASSERT_TRUE(t.WaitFor("EXIT=1", 60)) << t.Dump();
  EXPECT_FALSE(Shows(t, "frames/s")) << "erased at the end\n" << t.Dump();
}

}  // namespace
}  // namespace kv::test
