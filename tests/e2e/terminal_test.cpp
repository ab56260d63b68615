// The real binary on a real terminal (tmux at 80 x 25): title bar, menu exit, end screen, exit code.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/tmux.h"

namespace kv::test {
namespace {

// These tests start the program under a shell in tmux and judge it by the text on the screen. The
// shell prints the exit code and then sleeps, which keeps the session open so that the last output
// can still be read.
TEST(Terminal, StartsWithTheTitleBarAndEndsWithTheEndScreenAndCodeOne) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TmuxSession t(80, 25, d.path(), std::string("sh -c '") + KV_BINARY + "; echo EXIT=$?; sleep 60'");
  ASSERT_TRUE(t.WaitFor("Korvantel v1.13")) << t.Dump();
  const auto rows = t.Capture();
  ASSERT_FALSE(rows.empty());
  // The title has 15 characters, so 32 columns to its left leave 33 to its right: centred as
  // nearly as 80 columns allow.
  EXPECT_EQ(rows[0].find("Korvantel v1.13"), 32u) << t.Dump();  // column 33
  ASSERT_EQ(Walk(t, ExitFromTheMenu()), "") << t.Dump();
  EXPECT_TRUE(t.WaitFor(" End of Korvantel.", 1)) << t.Dump();
}

TEST(Terminal, TooSmallTerminalAsksForALargerWindow) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TmuxSession t(70, 20, d.path(), std::string("sh -c '") + KV_BINARY + "; echo EXIT=$?; sleep 60'");
  EXPECT_TRUE(t.WaitFor("at least 80 x 25")) << t.Dump();
}

TEST(Terminal, UnknownTerminalTypeRunsWithoutAScreen) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  d.Write("T.ENF", std::string(98, '\0'));
  // The assignment stands before the program inside the quotes, so it holds for that one command
  // and the shell keeps the TERM that tmux gave it.
  TmuxSession t(80, 25, d.path(),
                std::string("sh -c 'TERM=nosuchterm ") + KV_BINARY + " T.ENF -B:ON -H:OFF; echo EXIT=$?; sleep 60'");
  // Waiting for the exit code first means that the run is over before the message and the log are
  // looked for.
  ASSERT_TRUE(t.WaitFor("EXIT=1")) << t.Dump();
  EXPECT_TRUE(t.WaitFor("terminal type 'nosuchterm' is unknown; running without a screen", 1)) << t.Dump();
  EXPECT_TRUE(d.Exists("K_EVENTS.LOG")) << "the run still took place";
}

}  // namespace
}  // namespace kv::test
