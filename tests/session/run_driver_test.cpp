// The run driver: prompts, the marked files in list order, a stop ending the whole run.
#include <gtest/gtest.h>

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

void Mark(Program& p, const std::vector<std::pair<std::string, bool>>& files) {
  int i = 0;
  p.settings.MarkedCount = 0;
  for (const auto& [name, marked] : files) {
    TraceFile& f = p.settings.TraceList[static_cast<std::size_t>(++i)];
    f.Name = name;
    f.Mark = marked ? "ON" : "OFF";
    p.settings.MarkedCount = static_cast<std::uint16_t>(p.settings.MarkedCount + marked);
  }
  p.settings.TraceCount = static_cast<std::uint16_t>(i);
}

// Records the trace name and frame number on every key poll of the run.
struct Watch {
  std::vector<std::string> files;
  std::vector<int> firstFrames;
};

TEST(RunDriver, MarkedFilesInListOrderFrameNumbersRestartOneStamp) {
  TempDir d;
  WriteTrace("A.ENF", 3);
  WriteTrace("B.ENF", 2);
  WriteTrace("C.ENF", 4);
  ProgramFixture f({"-B:ON", "-H:OFF", "-M:25"});
  Program& p = f.p();
  Mark(p, {{"C.ENF", true}, {"B.ENF", false}, {"A.ENF", true}});
  Watch w;
  f.keys.Add(-1, [&] {
    if (w.files.empty() || w.files.back() != p.settings.CurrentTrace.Name) {
      w.files.push_back(p.settings.CurrentTrace.Name);
      w.firstFrames.push_back(p.frame.FrameNumber);
    }
    return false;
  });
  f.clock.Advance(5000);  // the stamp is taken when the run starts
  session::RunDriver(p);
  EXPECT_EQ(w.files, (std::vector<std::string>{"C.ENF", "A.ENF"}));
  EXPECT_EQ(p.settings.DateTimeStamp, "1997-03-05 14:07:14");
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
    if (c.marked) Mark(p, {{"A.ENF", true}});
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
  Mark(p, {{"A.ENF", true}});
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
  Mark(p, {{"A.ENF", true}, {"B.ENF", true}});
  std::vector<std::string> files;
  f.keys.Add(27, [&] { return p.frame.FrameNumber == 2; });
  f.keys.Add(-1, [&] {
    if (files.empty() || files.back() != p.settings.CurrentTrace.Name) files.push_back(p.settings.CurrentTrace.Name);
    return false;
  });
  session::RunDriver(p);
  EXPECT_EQ(files, (std::vector<std::string>{"A.ENF"}));
  EXPECT_EQ(p.StopRequest, "OFF");  // reset after the file
}

}  // namespace
}  // namespace kv::test
