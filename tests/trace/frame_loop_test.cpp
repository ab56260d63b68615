// The frame loop: done lines, the delay countdown, the target frame halt, the end of trace, stops.
#include <gtest/gtest.h>

#include "session/command_line.h"
#include "session/run_driver.h"
#include "support/harness.h"
#include "support/program_steps.h"
#include "support/trace_builder.h"
#include "pipeline/frame_loop.h"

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
  p.screen().SetAttribute(0x1B);
  const auto start = f.clock.Milliseconds();
  // Every count shown, as the countdown polls the keyboard while it waits.
  std::vector<std::string> seen;
  f.keys.Add(-1, [&] {
    const std::string shown = f.Text(24, 24, 6);
    if (seen.empty() || seen.back() != shown) seen.push_back(shown);
    return false;
  });
  ui::Countdown(p, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{" (  3)", " (  2)", " (  1)"}));
  EXPECT_EQ(f.Trimmed(24), " [1] Frame # 1 .. done  (  1)");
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
    ui::Countdown(f.p(), static_cast<std::uint16_t>(c.n));
    EXPECT_EQ(f.clock.Milliseconds() > start, c.waits) << c.n;
    if (c.n == 61) { EXPECT_GE(f.clock.Milliseconds() - start, 60000); }
  }
  ProgramFixture g;
  g.keys.Add('2');
  g.keys.KeepOpen();
  ui::Countdown(g.p(), 30);
  EXPECT_LT(g.clock.Milliseconds(), 1000);
  EXPECT_TRUE(g.platform.KeyWaiting());  // the key that ended it stays for the run-time keys
}

// Without a terminal, a batch run with -H:OFF processes the file and waits for nothing: a key
// that would come once the program has waited never comes.
TEST(FrameLoop, BatchRunWithoutHaltsNeverWaits) {
  Harness h;
  WriteTrace("ONE.ENF", 3);
  h.keys.Add('k', [&] { return h.clock.Idles() > 0; });
  EXPECT_EQ(h.Run({"ONE.ENF", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(h.clock.Idles(), 0);
  EXPECT_EQ(h.keys.Remaining(), 1u);
  EXPECT_NE(h.dir.Read("K_MAC_1P.CSV").find("\r\n3;60;"), std::string::npos) << "every frame was processed";
  EXPECT_NE(h.Dump().find(" End of Korvantel."), std::string::npos);
}

TEST(FrameLoop, DoneLineEndsEachFrame) {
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

// A file whose header gives no LAN type adds no frame, and the run keeps the LAN type it had.
TEST(FrameLoop, AFileWithoutLanTypeIsNotReadWithTheTypeOfTheFileBefore) {
  TempDir d;
  ProgramFixture f({"-B:ON", "-H:OFF", "-M:25"});
  WriteTrace("A.ENF", 1);
  WriteTrace("B.ENF", 2, 'x');  // neither "e" nor "t" at header offset 11
  ListMarkedTraceFiles(f.p(), {"A.ENF", "B.ENF"});
  session::RunDriver(f.p());
  const std::string mac = d.Read("K_MAC_1P.CSV");
  const std::size_t second = mac.find("Trace File: B.ENF");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(mac.find(";60;", second), std::string::npos) << "no frame of B.ENF is read\n" << mac;
  EXPECT_EQ(f.p().run.summary.traces.back().frames, 0);
  EXPECT_EQ(f.p().run.LanKind, LanKind::Ethernet);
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

// Interactively, ESC during the first of three marked files asks "Exit (Y/N) ?"; Y ends the whole
// run: the frame is finished, no further frame or file is read, no end-of-file countdown comes
// (-H:ON), and the summaries and the ready prompt follow.
TEST(FrameLoop, EscThenYesStopsTheWholeRun) {
  TempDir d;
  ProgramFixture f;
  Program& p = f.p();
  for (const char* name : {"A.ENF", "B.ENF", "C.ENF"}) WriteTrace(name, 4);
  ListMarkedTraceFiles(p, {"A.ENF", "B.ENF", "C.ENF"});
  std::string question, ready;
  std::uint8_t questionAttr = 0;
  f.keys.Add(13);  // the start prompt
  f.keys.Add(27, [&] { return p.run.frame.FrameNumber == 2; });
  f.keys.AddProbe([&] {
    question = f.Text(35, 24, 12);
    questionAttr = f.AttrAt(35, 24);
  });
  f.keys.Add('Y');
  // The next wait after the answer is the ready prompt's; a countdown would have come first.
  f.keys.AddProbe([&] { ready = f.Text(2, 10, 36); });
  f.keys.Add('k');
  session::RunDriver(p);
  EXPECT_EQ(question, "Exit (Y/N) ?");
  EXPECT_EQ(questionAttr, Attr(14, 6, true));
  EXPECT_EQ(ready, " Korvantel ... ready (last run done)");
  EXPECT_EQ(f.keys.Remaining(), 0u);
  const std::string events = d.Read("K_EVENTS.LOG");
  EXPECT_NE(events.find("Trace File: A.ENF"), std::string::npos);
  EXPECT_EQ(events.find("Trace File: B.ENF"), std::string::npos);
  EXPECT_EQ(events.find("Trace File: C.ENF"), std::string::npos);
  const std::string mac = d.Read("K_MAC_1P.CSV");
  EXPECT_NE(mac.find("\r\n2;60;"), std::string::npos) << "the frame of the ESC is finished";
  EXPECT_EQ(mac.find("\r\n3;60;"), std::string::npos) << "no frame after it";
  EXPECT_TRUE(d.Exists("K_MAC_1S.CSV")) << "the summaries are written after a stop";
}

}  // namespace
}  // namespace kv::test
