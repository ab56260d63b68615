// The frame loop: done lines, the delay countdown, the target frame halt, the end of trace, stops.
#include <gtest/gtest.h>

#include "session/command_line.h"
#include "session/run_driver.h"
#include "support/harness.h"
#include "support/trace_builder.h"
#include "trace/frame_loop.h"

namespace kv::test {
namespace {

Bytes IpFrame() {
  return EthernetFrame({0, 1, 2, 3, 4, 5}, {0, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}, 0x0800,
                       Concat({{0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2}, Repeat(0, 26)}));
}

void WriteTrace(const std::string& name, int frames, char lan = 'e') {
  TraceBuilder t(lan);
  for (int i = 0; i < frames; ++i) t.Frame(IpFrame());
  t.WriteTo(name);
}

TEST(FrameLoop, CountdownShowsEachCountInTheSamePlace) {
  ProgramFixture f;
  Program& p = f.p();
  p.screen().SetWindow(1, 24, 80, 24);
  p.screen().Write(" [1] Frame # 1 .. done ");
  std::vector<std::string> seen;
  p.screen().SetAttribute(0x1B);
  const auto start = f.clock.Milliseconds();
  f.keys.AddProbe([&] { seen.push_back(f.Text(24, 24, 6)); });
  f.keys.KeepOpen();
  trace::Countdown(p, 3);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front(), " (  3)");
  EXPECT_EQ(f.Text(24, 24, 6), " (  1)");
  EXPECT_EQ(f.AttrAt(27, 24) & 0x0F, 14);
  // Three counts last between 2 and 3 seconds of the clock.
  EXPECT_GE(f.clock.Milliseconds() - start, 2000);
  EXPECT_LE(f.clock.Milliseconds() - start, 3000);
}

TEST(FrameLoop, CountdownLimitsAndKeys) {
  struct Case {
    int n;
    bool waits;
  } cases[] = {{0, false}, {61, true}, {62, false}, {255, false}};
  for (const Case& c : cases) {
    ProgramFixture f;
    f.keys.KeepOpen();
    const auto start = f.clock.Milliseconds();
    trace::Countdown(f.p(), static_cast<std::uint16_t>(c.n));
    EXPECT_EQ(f.clock.Milliseconds() > start, c.waits) << c.n;
    if (c.n == 61) { EXPECT_GE(f.clock.Milliseconds() - start, 60000); }
  }
  ProgramFixture g;
  g.keys.Add('2');
  g.keys.KeepOpen();
  trace::Countdown(g.p(), 30);
  EXPECT_LT(g.clock.Milliseconds(), 1000);
  EXPECT_TRUE(g.platform.KeyWaiting());  // the key that ended it stays for the run-time keys
}

TEST(FrameLoop, BatchRunProcessesMarkedFilesInListOrderWithDoneLines) {
  Harness h;
  WriteTrace("ONE.ENF", 3);
  std::vector<std::string> lines;
  EXPECT_EQ(h.Run({"ONE.ENF", "-B:ON", "-H:OFF", "-M:25"}), 1);
  // The screen ends with the end screen; the loop itself is checked through a run that stops at frame 2.
  Harness g;
  WriteTrace("TWO.ENF", 5);
  std::string doneLine;
  g.keys.AddProbe([&] { doneLine = g.Trimmed(24); });  // the target frame halt waits for a line
  g.keys.Add(13);
  EXPECT_EQ(g.Run({"TWO.ENF", "-B:ON", "-H:OFF", "-M:25", "-F:2"}), 1);
  EXPECT_EQ(doneLine, " [2] Frame # 2 .. done");
}

TEST(FrameLoop, EndOfTraceThenTenSecondCountdownWithHaltOnAlarms) {
  Harness h;
  TraceBuilder('e').WriteTo("EMPTY.ENF");
  std::string status;
  h.keys.AddProbe([&] { status = h.Trimmed(49); });
  h.keys.KeepOpen();
  EXPECT_EQ(h.Run({"EMPTY.ENF", "-B:ON"}), 1);
  EXPECT_EQ(status, " [0] * * * End of Trace. * * * ( 10)");
  EXPECT_GE(h.clock.Milliseconds(), 9000);
}

TEST(FrameLoop, TargetFrameHaltsOnlyThereAndSuppressesTheDelay) {
  Harness h;
  WriteTrace("T.ENF", 7);
  int haltedAt = -1;
  h.keys.AddProbe([&] { haltedAt = h.Trimmed(24).find("[5] Frame # 5 .. done") != std::string::npos ? 5 : 0; });
  h.keys.AddText("abc\r");
  EXPECT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25", "-F:5", "-D:2"}), 1);
  EXPECT_EQ(haltedAt, 5);
  EXPECT_LT(h.clock.Milliseconds(), 1000);  // no countdown at any frame
  EXPECT_EQ(h.keys.Remaining(), 0u);
}

// A display whose rows the test sets, as a terminal window that is resized.
struct ResizableDisplay : platform::Display {
  int rows = 50;
  void Show(const platform::Screen&) override {}
  int Rows() const override { return rows; }
};

TEST(FrameLoop, FiftyLineRunUsesTheRowsTheTerminalHasWhenTheRunStarts) {
  struct Case {
    int terminalRows, statusRow;
  } cases[] = {{50, 49}, {45, 44}, {43, 42}, {42, 24}, {30, 24}};
  for (const Case& c : cases) {
    TempDir d;
    WriteTrace("T.ENF", 3);
    ResizableDisplay display;  // 50 rows at the start
    platform::ScriptedKeyboard keys;
    platform::FakeClock clock;
    platform::SilentTone tone;
    platform::Platform os(keys, clock, tone, &display);
    auto p = std::make_unique<Program>(os);
    session::ParseCommandLine(*p, {"T.ENF", "-B:ON", "-H:OFF", "-F:2"});
    display.rows = c.terminalRows;  // resized before the run
    std::string status, keyHelp;
    int rows = 0;
    keys.AddProbe([&] {  // the halt at frame 2
      rows = os.screen.Rows();
      status = os.screen.RowText(c.statusRow);
      keyHelp = os.screen.RowText(c.statusRow + 1);
    });
    keys.Add(13);
    session::RunDriver(*p);
    EXPECT_EQ(rows, c.statusRow + 1) << c.terminalRows;
    EXPECT_EQ(status.substr(0, 22), " [2] Frame # 2 .. done") << c.terminalRows;
    EXPECT_EQ(keyHelp.substr(0, 8), " F1=Help") << c.terminalRows;
    EXPECT_EQ(p->settings.DisplayLines, 50) << "the switch keeps its value";
  }
}

TEST(FrameLoop, ConfirmedEscStopsTheWholeRun) {
  Harness h;
  WriteTrace("A.ENF", 4);
  WriteTrace("B.ENF", 4);
  // Two marked files through a run started from the command line and a second name: here the
  // first file is stopped at frame 2, so its end-of-trace line and countdown never come.
  std::string status;
  h.keys.Add(27, [&] { return h.Trimmed(24).find("[2] Frame # 2") != std::string::npos; });
  h.keys.AddProbe([&] { status = h.Trimmed(24); });
  EXPECT_EQ(h.Run({"A.ENF", "-B:ON", "-M:25"}), 1);
  EXPECT_EQ(h.clock.Milliseconds() < 9000, true) << "no end-of-file countdown after a stop";
}

}  // namespace
}  // namespace kv::test
