// The real binary in tmux: Trace Files, mark a file, Run!, the run, the ready prompt, Exit with Y.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/harness.h"
#include "support/tmux.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

TEST(MenuWalk, MarkAFileRunItAndExit) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir d;
  TraceBuilder t('e');
  for (int i = 0; i < 20; ++i)
    t.Frame(EthernetFrame({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0x20, 0xAF, 1, 2, static_cast<std::uint8_t>(i % 3)},
                          0x0800, Concat({{0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 255},
                                          Repeat(0, 26)})));
  t.WriteTo(d.path() + "/WALK.ENF");
  TmuxSession s(80, 25, d.path(), std::string("sh -c '") + KV_BINARY + " -H:OFF -M:25; echo EXIT=$?; sleep 60'");
  ASSERT_TRUE(s.WaitFor("ENTER/DOWN=Open Window")) << s.Dump();
  s.Send("Right");
  ASSERT_TRUE(s.WaitFor("Trace Files >> LANdecoder trace files")) << s.Dump();
  s.Send("Enter");
  ASSERT_TRUE(s.WaitFor("WALK.ENF")) << s.Dump();
  Pause();
  s.Send("Space");
  ASSERT_TRUE(s.WaitFor("\u221A")) << s.Dump();  // the check mark of a marked file
  s.Send("Enter");
  ASSERT_TRUE(s.WaitFor("Trace Files >> LANdecoder trace files")) << s.Dump();
  Pause();
  s.Send("Right");
  ASSERT_TRUE(s.WaitFor("Report Files >> Korvantel result files")) << s.Dump();
  Pause();
  s.Send("Right");
  ASSERT_TRUE(s.WaitFor("Run! >>  start report engine as configured")) << s.Dump();
  Pause();
  s.Send("Enter");
  ASSERT_TRUE(s.WaitFor("ENTER=start Korvantel statistics")) << s.Dump();
  Pause();
  s.Send("Enter");
  ASSERT_TRUE(s.WaitFor("Korvantel ... ready (last run done)", 20)) << s.Dump();
  Pause();
  s.Send("Enter");
  ASSERT_TRUE(s.WaitFor("ENTER/DOWN=Open Window")) << s.Dump();
  Pause();
  s.Send("Escape");
  ASSERT_TRUE(s.WaitFor("Exit (Y/N) ?")) << s.Dump();
  s.Send("y", true);
  ASSERT_TRUE(s.WaitFor("Contact your dealer")) << s.Dump();
  s.Send("Enter");
  ASSERT_TRUE(s.WaitFor("EXIT=1")) << s.Dump();
  EXPECT_TRUE(d.Exists("K_EVENTS.LOG"));
  EXPECT_TRUE(d.Exists("K_MAC_1S.CSV"));
  EXPECT_NE(d.Read("K_BCASTS.CSV").find("FF-FF-FF-FF-FF-FF"), std::string::npos);
  EXPECT_NE(d.Read("K_MAC_1P.CSV").find("WALK.ENF"), std::string::npos);
}

}  // namespace
}  // namespace kv::test
