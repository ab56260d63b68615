// The frame monitor on a real terminal: an interactive run with a frame delay, a view key, and
// ESC with its exit question.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/tmux.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

TEST(MonitorTerminal, InteractiveRunWithADelayTheViewKeysAndTheExitQuestion) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TraceBuilder t('e');
  // Ten minutes of frames at a second each: the run lasts until ESC ends it.
  for (int i = 0; i < 600; ++i)
    t.Frame(EthernetFrame({0, 0x20, 0xAF, 9, 9, 9}, {0, 0x20, 0xAF, 1, 2, 3}, 0x0800,
                          Concat({{0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2}, Repeat(0, 26)})));
  t.WriteTo(d.path() + "/MON.ENF");
  // The trace named on the command line is marked; Run! is the fourth menu item.
  TmuxSession s(80, 25, d.path(),
                std::string("sh -c '") + KV_BINARY + " MON.ENF -D:1 -M:25 -H:OFF; echo EXIT=$?; sleep 60'");
  ASSERT_TRUE(s.WaitFor("ENTER/DOWN=Open Window")) << s.Dump();
  ASSERT_EQ(Walk(s, {{"Right", "Trace Files >> LANdecoder trace files"},
                     {"Right", "Report Files >> Korvantel result files"},
                     {"Right", "Run! >>  start report engine as configured"},
                     {"Enter", "ENTER=start Korvantel statistics"},
                     // View 1 of the run, shown as long as it lasts.
                     {"Enter", "MAC     Address: Destin"}}),
            "")
      << s.Dump();
  auto rows = s.Capture();
  ASSERT_GE(rows.size(), 25u);
  EXPECT_NE(rows[0].find("Korvantel v1.13 * LANdecoder/e trace file(s): MON.ENF"), std::string::npos) << s.Dump();
  EXPECT_NE(rows[24].find("F1=Help  F2=Config  1/2/3=FrameView  7=TopTalkers"), std::string::npos) << s.Dump();
  EXPECT_TRUE(s.WaitFor("Address: Destin")) << s.Dump();
  EXPECT_TRUE(s.WaitFor("00-20-AF-09-09-09")) << s.Dump();
  s.Send("2", true);
  EXPECT_TRUE(s.WaitFor("Destination MAC < Source MAC")) << s.Dump();
  EXPECT_TRUE(s.WaitFor("00-20-AF-09-09-09 < 00-20-AF-01-02-03")) << "a line of the MAC list\n" << s.Dump();
  ASSERT_EQ(Walk(s, {{"Escape", "Exit (Y/N) ?"},
                     {"y", "Korvantel ... ready (last run done)", true, 15},
                     {"Enter", "ENTER/DOWN=Open Window"}}),
            "")
      << s.Dump();
  ASSERT_EQ(Walk(s, ExitFromTheMenu()), "") << s.Dump();
  EXPECT_TRUE(s.WaitFor("End of Korvantel.", 1)) << s.Dump();
}

}  // namespace
}  // namespace kv::test
