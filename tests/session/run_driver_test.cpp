// The run driver: prompts, the marked files in list order, a stop ending the whole run.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/report_test_support.h"
#include "session/run_driver.h"
#include "support/harness.h"
#include "support/trace_builder.h"
#include "ui/screen_ops.h"

namespace kv::test {
namespace {

void WriteTrace(const std::string& name, int frames) {
  TraceBuilder t('e');
  for (int i = 0; i < frames; ++i) t.Frame(EthernetFrame({1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, static_cast<std::uint8_t>(i)}, 0x0800, {}));
  t.WriteTo(name);
}

// Three marked files among four: each is read in list order from frame 1, the run has one date
// and time stamp although the clock moves on during it, and the summaries are written once.
TEST(RunDriver, MarkedFilesInListOrderFrameNumbersRestartOneStamp) {
  TempDir d;
  WriteTrace("A.ENF", 3);
  WriteTrace("B.ENF", 2);
  WriteTrace("C.ENF", 4);
  WriteTrace("D.ENF", 2);
  // -H:ON: the ten-second countdown after each file moves the clock on.
  ProgramFixture f({"-B:ON", "-M:25"});
  Program& p = f.p();
  ListTraceFiles(p, {{"C.ENF", true}, {"B.ENF", false}, {"D.ENF", true}, {"A.ENF", true}});
  // The frame numbers seen at the key polls of each file.
  std::vector<std::pair<std::string, std::vector<int>>> seen;
  f.keys.Add(-1, [&] {
    const std::string& name = p.settings.CurrentTrace.Name;
    if (seen.empty() || seen.back().first != name) seen.push_back({name, {}});
    std::vector<int>& frames = seen.back().second;
    if (frames.empty() || frames.back() != p.run.frame.FrameNumber) frames.push_back(p.run.frame.FrameNumber);
    return false;
  });
  f.clock.Advance(5000);  // the stamp is taken when the run starts
  session::RunDriver(p);
  using Frames = std::vector<std::pair<std::string, std::vector<int>>>;
  EXPECT_EQ(seen, (Frames{{"C.ENF", {1, 2, 3, 4}}, {"D.ENF", {1, 2}}, {"A.ENF", {1, 2, 3}}}));
  EXPECT_GE(f.clock.Milliseconds(), 30000) << "three countdowns";
  EXPECT_EQ(p.settings.DateTimeStamp, "1997-03-05 14:07:14");
  const std::string stamp = "Report started: 1997-03-05 14:07:14";
  const std::vector<std::string> events = Lines(d.Read("K_EVENTS.LOG"));
  std::vector<std::string> blocks;
  for (const std::string& line : events)
    if (line.rfind("Trace File: ", 0) == 0 || line.rfind("Report started: ", 0) == 0) blocks.push_back(line);
  EXPECT_EQ(blocks, (std::vector<std::string>{"Trace File: C.ENF", stamp, "Trace File: D.ENF", stamp,
                                              "Trace File: A.ENF", stamp}));
  // One summary block for the whole run, naming the marked files in list order.
  const std::vector<std::string> summary = Lines(d.Read("K_MAC_1S.CSV"));
  ASSERT_GE(summary.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(summary.begin() + 5, summary.begin() + 9),
            (std::vector<std::string>{"Trace File: C.ENF", "Trace File: D.ENF", "Trace File: A.ENF", stamp}));
  EXPECT_EQ(std::count(summary.begin(), summary.end(), summary[1]), 1) << "one block";
  EXPECT_EQ(p.screen().Rows(), 25);
}

TEST(RunDriver, PromptsInInteractiveMode) {
  struct Case {
    const char* name;
    bool marked;
    int key;
    std::string prompt;
    bool ran;
  } cases[] = {
      {"nothing marked", false, 'x', " No LANdecoder trace files selected = NO RUN            Press any to continue",
       false},
      {"any key but ENTER aborts", true, 'q',
       " ENTER=start Korvantel statistics                Press any other key to abort", false},
      {"ENTER starts", true, 13, " ENTER=start Korvantel statistics                Press any other key to abort", true},
  };
  for (const Case& c : cases) {
    TempDir d;
    WriteTrace("A.ENF", 2);
    ProgramFixture f({"-H:OFF"});
    Program& p = f.p();
    if (c.marked) ListMarkedTraceFiles(p, {"A.ENF"});
    std::string prompt, ready;
    f.keys.AddProbe([&] { prompt = f.Text(2, 10, 78); });
    f.keys.Add(c.key);
    if (c.ran) f.keys.AddProbe([&] { ready = f.Text(2, 10, 78); });
    f.keys.Add('k');
    session::RunDriver(p);
    EXPECT_EQ(prompt.substr(0, c.prompt.size()), c.prompt) << c.name;
    EXPECT_EQ(f.AttrAt(2, 10) == Attr(14, 6), true) << c.name;
    const std::string done = " Korvantel ... ready (last run done)                Press any key to continue";
    if (c.ran) { EXPECT_EQ(ready.substr(0, done.size()), done); }
    EXPECT_EQ(f.keys.Remaining(), c.ran ? 0u : 1u) << c.name;
  }
}

TEST(RunDriver, AnExtendedKeyAtTheStartPromptAbortsAtOnceAndLeavesItsSecondCode) {
  TempDir d;
  WriteTrace("A.ENF", 2);
  ProgramFixture f({"-H:OFF"});
  Program& p = f.p();
  ListMarkedTraceFiles(p, {"A.ENF"});
  f.keys.AddExtended(80);
  session::RunDriver(p);
  EXPECT_FALSE(d.Exists("K_EVENTS.LOG")) << "no run";
  ASSERT_TRUE(f.platform.KeyWaiting());
  EXPECT_EQ(ui::ReadKey(p), 80);
}

TEST(RunDriver, BatchModeWithNothingMarkedShowsNothing) {
  ProgramFixture f({"-B:ON"});
  const std::string before = f.Row(10);
  session::RunDriver(f.p());
  EXPECT_EQ(f.Row(10), before);
}

TEST(RunDriver, ConfirmedExitInTheFirstFileSkipsTheOthers) {
  TempDir d;
  WriteTrace("A.ENF", 5);
  WriteTrace("B.ENF", 5);
  ProgramFixture f({"-B:ON", "-M:25"});
  Program& p = f.p();
  ListMarkedTraceFiles(p, {"A.ENF", "B.ENF"});
  std::vector<std::string> files;
  f.keys.Add(27, [&] { return p.run.frame.FrameNumber == 2; });
  f.keys.Add(-1, [&] {
    if (files.empty() || files.back() != p.settings.CurrentTrace.Name) files.push_back(p.settings.CurrentTrace.Name);
    return false;
  });
  session::RunDriver(p);
  EXPECT_EQ(files, (std::vector<std::string>{"A.ENF"}));
  EXPECT_EQ(p.run.StopRequest, Switch::Off);  // reset after the file
}

}  // namespace
}  // namespace kv::test
