// Program start and end: the end screen, exit codes, the missing trace file message, ESC in debug mode.
#include <gtest/gtest.h>

#include "reports/report_lines.h"
#include "session/program_frame.h"
#include "support/harness.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

TEST(ProgramFrame, BatchRunEndsWithEndScreenAndCodeOne) {
  Harness h;
  TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("T.ENF");
  EXPECT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(h.Text(33, 1, 15), "Korvantel v1.13");
  EXPECT_EQ(h.AttrAt(33, 1), Attr(14, 1));
  EXPECT_NE(h.Dump().find(" End of Korvantel."), std::string::npos) << h.Dump();
}

// A batch run needs a trace file: without one it says so and writes nothing, with or without a
// name that is taken as the event log.
TEST(ProgramFrame, BatchRunWithoutTraceSaysSoWithCodeTwo) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-B:ON"}, "k_vantel: -B:ON: no trace file named\n"},
      {{"-B:ON", "-H:OFF", "x.dat"}, "k_vantel: -B:ON: no trace file named (x.dat is taken as the event file)\n"},
  };
  for (const auto& c : cases) {
    Harness h;
    EXPECT_EQ(h.Run(c.args), 2);
    EXPECT_EQ(h.ErrorOutput(), c.error);
    EXPECT_TRUE(h.dir.Files().empty());
    EXPECT_EQ(h.Dump().find(" End of Korvantel."), std::string::npos);
  }
}

TEST(ProgramFrame, EndScreenLayoutWaitsForAKeyOnlyInteractively) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool waits;
  } cases[] = {{"no arguments: menu, then the end screen waits", {}, true},
               {"batch mode: the end screen does not wait", {"T.ENF", "-B:ON", "-H:OFF"}, false}};
  for (const Case& c : cases) {
    Harness h;
    TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("T.ENF");
    bool probed = false;
    std::string endLineWhileWaiting = "?";
    if (c.waits) {
      h.keys.Add(27);  // the menu's exit question
      h.keys.Add('y');
    }
    h.keys.AddProbe([&] {
      probed = true;
      endLineWhileWaiting = h.Trimmed(12);
    });
    h.keys.Add('k');
    EXPECT_EQ(h.Run(c.args), 1) << c.name;
    EXPECT_EQ(probed, c.waits) << c.name;
    EXPECT_EQ(h.keys.Remaining(), c.waits ? 0u : 2u) << c.name;
    if (c.waits) { EXPECT_EQ(endLineWhileWaiting, "") << "the last line comes after the key"; }
    EXPECT_EQ(h.Text(33, 1, 15), "Korvantel v1.13") << c.name;
    EXPECT_EQ(h.Trimmed(3), std::string(" ") + std::string(reports::kBanner)) << c.name;
    EXPECT_EQ(h.AttrAt(1, 3), Attr(14, 3)) << c.name;
    EXPECT_EQ(h.AttrAt(80, 3), Attr(14, 3)) << c.name;
    EXPECT_EQ(h.Trimmed(5), "") << c.name;
    EXPECT_EQ(h.Trimmed(6), " Contact your dealer or contact us:") << c.name;
    EXPECT_EQ(h.AttrAt(2, 6), Attr(6, 0)) << c.name;
    EXPECT_EQ(h.AttrAt(80, 23), Attr(6, 0)) << c.name;
    EXPECT_EQ(h.Trimmed(7), "") << c.name;
    EXPECT_EQ(h.Trimmed(12), " End of Korvantel.") << c.name << "\n" << h.Dump();
    EXPECT_EQ(h.AttrAt(2, 12), Attr(7, 0)) << c.name;
    EXPECT_EQ(h.Trimmed(11), "") << c.name;  // the empty line after the contact lines
    ASSERT_FALSE(h.tone.events.empty()) << c.name;
    EXPECT_EQ(h.tone.events.back(), 0) << "the tone is switched off";
  }
}

}  // namespace
}  // namespace kv::test
