// The real binary in tmux: Trace Files, mark a file, Run!, the run, the ready prompt, Exit with Y.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/tmux.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

// Builds a small trace, then drives the program only through keys and screen text: each walk step
// names a key and the text that must show before the next key counts. Walk gives back an empty
// string when each step succeeded, hence the comparison with "". The report files are looked at
// after the walk out of the program.
TEST(MenuWalk, MarkAFileRunItAndExit) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TraceBuilder t('e');
  // The last source byte runs through 0, 1 and 2, so the 20 frames come from three stations, with
  // 7, 7 and 6 frames.
  for (int i = 0; i < 20; ++i)
    t.Frame(EthernetFrame({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0x20, 0xAF, 1, 2, static_cast<std::uint8_t>(i % 3)},
                          0x0800, Concat({{0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 255},
                                          Repeat(0, 26)})));
  t.WriteTo(d.path() + "/WALK.ENF");
  TmuxSession s(80, 25, d.path(), std::string("sh -c '") + KV_BINARY + " -H:OFF -M:25; echo EXIT=$?; sleep 60'");
  ASSERT_TRUE(s.WaitFor("ENTER/DOWN=Open Window")) << s.Dump();
  ASSERT_EQ(Walk(s, {{"Right", "Trace Files >> LANdecoder trace files"},
                     {"Enter", "WALK.ENF"},
                     {"Space", "\u221A"},  // the check mark of a marked file
                     {"Enter", "Trace Files >> LANdecoder trace files"},
                     {"Right", "Report Files >> Korvantel result files"},
                     {"Right", "Run! >>  start report engine as configured"},
                     {"Enter", "ENTER=start Korvantel statistics"},
                     {"Enter", "Korvantel ... ready (last run done)", false, 20},
                     {"Enter", "ENTER/DOWN=Open Window"}}),
            "")
      << s.Dump();
  ASSERT_EQ(Walk(s, ExitFromTheMenu()), "") << s.Dump();
  EXPECT_TRUE(d.Exists("K_EVENTS.LOG"));
  EXPECT_TRUE(d.Exists("K_MAC_1S.CSV"));
  // Each frame built above goes to the broadcast address, so the run must list it here.
  EXPECT_NE(d.Read("K_BCASTS.CSV").find("FF-FF-FF-FF-FF-FF"), std::string::npos);
  EXPECT_NE(d.Read("K_MAC_1P.CSV").find("WALK.ENF"), std::string::npos);
}

}  // namespace
}  // namespace kv::test
