// The terminal: colours on terminals of 16, 8 or no colours, the too-small message, the lines kept
// after the end, and (through tmux) every way out giving the terminal back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/terminal.h"
#include "support/harness.h"
#include "support/tmux.h"
#include "support/trace_builder.h"

namespace kv::platform {
namespace {

using test::Attr;

TEST(TerminalColours, DepthFromWhatTheTerminalOffers) {
  struct Case {
    const char* name;
    bool hasColours;
    int colours, pairs;
    ColourDepth depth;
  } cases[] = {
      {"no colours", false, 8, 64, ColourDepth::kNone},
      {"xterm and the linux console: 8 colours, 64 pairs", true, 8, 64, ColourDepth::kEight},
      {"8 colours, too few pairs", true, 8, 63, ColourDepth::kNone},
      {"16 colours, 128 pairs", true, 16, 128, ColourDepth::kSixteen},
      {"256 colours", true, 256, 65536, ColourDepth::kSixteen},
      {"16 colours but only 64 pairs", true, 16, 64, ColourDepth::kEight},
      {"16 colours, one pair short", true, 16, 127, ColourDepth::kEight},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseColourDepth(c.hasColours, c.colours, c.pairs), c.depth) << c.name;
}

TEST(TerminalColours, EveryAttributeShowsItsColoursWithinThePairsSetUp) {
  for (ColourDepth depth : {ColourDepth::kEight, ColourDepth::kSixteen}) {
    for (int attr = 0; attr < 256; ++attr) {
      const CellLook look = LookOf(static_cast<std::uint8_t>(attr), depth);
      const int fg = attr & 15, bg = (attr >> 4) & 7;
      // Pair 0 is the terminal's own colours and cannot be set up.
      ASSERT_GE(look.pair, 1) << attr;
      ASSERT_LT(look.pair, PairsUsed(depth)) << attr;
      EXPECT_EQ(look.blink, attr >= 128) << attr;
      if (fg % 8 == 0 && bg == 0 && (depth == ColourDepth::kEight || fg == 0)) continue;  // black on black
      const PairColours shown = ColoursOfPair(depth, look.pair);
      EXPECT_EQ(shown.background, bg) << attr;
      if (depth == ColourDepth::kSixteen) {
        EXPECT_EQ(shown.foreground, fg) << attr;
        EXPECT_FALSE(look.bold) << attr;
      } else {
        EXPECT_EQ(shown.foreground, fg & 7) << attr;
        EXPECT_EQ(look.bold, fg >= 8) << attr;  // bright foregrounds as bold
      }
    }
  }
}

TEST(TerminalColours, CellsThatNeedSpecialCare) {
  struct Case {
    const char* name;
    std::uint8_t attr;
    ColourDepth depth;
    CellLook look;
  } cases[] = {
      {"yellow on blue, 8 colours", Attr(14, 1), ColourDepth::kEight, {.pair = 14, .bold = true}},
      {"blinking light red on red, 8 colours", Attr(12, 4, true), ColourDepth::kEight,
       {.pair = 36, .bold = true, .blink = true}},
      {"black on black, 8 colours", Attr(0, 0), ColourDepth::kEight, {.pair = 7, .blank = true}},
      {"dark grey on black, 8 colours", Attr(8, 0), ColourDepth::kEight, {.pair = 7, .dim = true}},
      {"yellow on blue, 16 colours", Attr(14, 1), ColourDepth::kSixteen, {.pair = 30}},
      {"black on black, 16 colours", Attr(0, 0), ColourDepth::kSixteen, {.pair = 7, .blank = true}},
      {"dark grey on black, 16 colours", Attr(8, 0), ColourDepth::kSixteen, {.pair = 8}},
      {"white on red, no colours", Attr(15, 4), ColourDepth::kNone, {.bold = true, .reverse = true}},
      {"light grey on black, no colours", Attr(7, 0), ColourDepth::kNone, {}},
      {"black on black, no colours", Attr(0, 0), ColourDepth::kNone, {.blank = true}},
  };
  for (const Case& c : cases) {
    const CellLook l = LookOf(c.attr, c.depth);
    EXPECT_EQ(l.pair, c.look.pair) << c.name;
    EXPECT_EQ(l.bold, c.look.bold) << c.name;
    EXPECT_EQ(l.dim, c.look.dim) << c.name;
    EXPECT_EQ(l.blink, c.look.blink) << c.name;
    EXPECT_EQ(l.reverse, c.look.reverse) << c.name;
    EXPECT_EQ(l.blank, c.look.blank) << c.name;
  }
}

TEST(TerminalMessages, TooSmallMessageFitsTheWidthAndLosesNothing) {
  const std::string first = "Korvantel needs a terminal window of at least 80 x 25 characters.";
  for (int width : {100, 79, 40, 20, 12}) {
    const std::vector<std::string> rows = TooSmallMessage(width, 20);
    std::string joined;
    for (const std::string& row : rows) {
      EXPECT_LE(static_cast<int>(row.size()), width) << width << ": " << row;
      joined += (joined.empty() ? "" : " ") + row;
    }
    EXPECT_EQ(joined, first + " This one has " + std::to_string(width) + " x 20. Please make the window larger.")
        << width;
    bool sizeOnOneRow = false;  // "80 x 25" is never broken
    for (const std::string& row : rows) sizeOnOneRow |= row.find("80 x 25") != std::string::npos;
    EXPECT_TRUE(sizeOnOneRow) << width;
  }
  EXPECT_EQ(TooSmallMessage(79, 30).front(), first);
  EXPECT_EQ(TooSmallMessage(3, 1).front(), "Kor");  // a word wider than the terminal is cut
}

TEST(TerminalMessages, KeptLinesEndWhereTheShellGoesOn) {
  Screen s;
  s.SetWindow(1, 5, 80, 23);
  s.LineEnd();
  s.Write(" Contact");
  s.LineEnd();
  s.Write(" End of Korvantel.");
  s.LineEnd();
  s.LineEnd();
  // The cursor stands at the start of row 9: rows 1 to 8 are printed, the shell goes on in row 9.
  std::vector<std::string> lines = KeptLines(s);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], " End of Korvantel.");
  EXPECT_EQ(lines[7], "");
  s.Write("x");  // a cursor inside a row keeps that row
  EXPECT_EQ(KeptLines(s).size(), 9u);
}

// Runs a shell script in tmux at 80 x 25 in the directory; the script ends with "sleep".
class Script {
 public:
  Script(const test::TempDir& d, const std::string& body, int rows = 25) {
    d.Write("run.sh", body + "\nsleep 60\n");
    session_ = std::make_unique<test::TmuxSession>(80, rows, d.path(), "sh run.sh");
  }
  test::TmuxSession& tmux() { return *session_; }
  // The index of the first row that contains the text, or -1.
  int RowOf(const std::string& text) {
    const auto rows = session_->Capture();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

 private:
  std::unique_ptr<test::TmuxSession> session_;
};

std::string Binary() { return std::string("'") + KV_BINARY + "'"; }

TEST(TerminalWaysOut, NormalEndKeepsTheEndLinesAndOneEmptyLine) {
  if (!test::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir d;
  test::TraceBuilder('e').Frame(test::EthernetFrame({1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, 0x0800, {})).WriteTo(
      d.path() + "/T.ENF");
  Script s(d, Binary() + " T.ENF -B:ON -H:OFF\necho EXIT=$?");
  ASSERT_TRUE(s.tmux().WaitFor("EXIT=1")) << s.tmux().Dump();
  const int end = s.RowOf(" End of Korvantel.");
  ASSERT_GE(end, 0) << s.tmux().Dump();
  EXPECT_EQ(s.RowOf("Contact your dealer or contact us:"), end - 6) << s.tmux().Dump();
  // " End of Korvantel.", the end of that line, one more line end: the batch summary goes on two
  // rows down.
  EXPECT_EQ(s.RowOf("Korvantel v1.13 summary"), end + 2) << s.tmux().Dump();
}

TEST(TerminalWaysOut, RunTimeErrorMessageStaysVisible) {
  if (!test::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir d;
  test::TraceBuilder('e').Frame(test::EthernetFrame({1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, 0x0800, {})).WriteTo(
      d.path() + "/T.ENF");
  std::filesystem::create_directory(d.path() + "/K_EVENTS.LOG");  // the event log cannot be opened
  Script s(d, Binary() + " T.ENF -B:ON\necho EXIT=$?");
  ASSERT_TRUE(s.tmux().WaitFor("EXIT=5")) << s.tmux().Dump();
  EXPECT_GE(s.RowOf("Runtime error 5: K_EVENTS.LOG"), 0) << s.tmux().Dump();
}

// A script that starts the program with these arguments, then prints its exit code, "MODE" lines
// for a terminal left without line editing or echo, and "CHECKED". The program gets the pid of the
// shell that starts it, so the test can signal it.
std::string SignalledRun(const std::string& arguments) {
  return "sh -c 'echo $$ > k.pid; exec \"$0\"" + arguments + "' " + Binary() +
         "\necho EXIT=$?\nstty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e -echo | sed 's/^/MODE/'\n"
         "echo CHECKED";
}

bool Signal(const test::TempDir& d, int sig) {
  int pid = 0;
  std::ifstream(d.path() + "/k.pid") >> pid;
  return pid > 1 && kill(pid, sig) == 0;
}

TEST(TerminalWaysOut, SignalsGiveTheTerminalBack) {
  if (!test::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    test::TempDir d;
    Script s(d, SignalledRun(""));
    ASSERT_TRUE(s.tmux().WaitFor("Korvantel v1.13")) << s.tmux().Dump();
    ASSERT_TRUE(Signal(d, sig));
    ASSERT_TRUE(s.tmux().WaitFor("CHECKED")) << sig << "\n" << s.tmux().Dump();
    EXPECT_GE(s.RowOf("EXIT=" + std::to_string(128 + sig)), 0) << sig << "\n" << s.tmux().Dump();
    EXPECT_LT(s.RowOf("MODE"), 0) << "terminal left in raw mode after signal " << sig << "\n" << s.tmux().Dump();
    EXPECT_LT(s.RowOf("Korvantel v1.13"), 0) << sig << "\n" << s.tmux().Dump();
  }
}

TEST(TerminalWaysOut, SignalDuringARunStopsItWritesTheSummariesAndGivesTheTerminalBack) {
  if (!test::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  test::TempDir d;
  const test::Bytes frame = test::EthernetFrame({1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, 0x0800, {});
  test::TraceBuilder('e').Frame(frame).Frame(frame).Frame(frame).WriteTo(d.path() + "/T.ENF");
  // A delay of 30 seconds after every frame: the signal comes while the run waits.
  Script s(d, SignalledRun(" T.ENF -B:ON -D:30"));
  ASSERT_TRUE(s.tmux().WaitFor("Frame # 1 .. done")) << s.tmux().Dump();
  ASSERT_TRUE(Signal(d, SIGTERM));
  ASSERT_TRUE(s.tmux().WaitFor("CHECKED")) << s.tmux().Dump();
  EXPECT_GE(s.RowOf("EXIT=143"), 0) << s.tmux().Dump();
  EXPECT_LT(s.RowOf("MODE"), 0) << "terminal left in raw mode\n" << s.tmux().Dump();
  EXPECT_TRUE(d.Exists("K_MAC_1S.CSV")) << "no summary written";
  // The run ended after frame 1: the column line and one record.
  const std::string pairs = d.Read("K_MAC_1P.CSV");
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), '<'), 2 + 2) << pairs;
}

TEST(TerminalWaysOut, FrameCharactersShowUnderALocaleWithoutUtf8) {
  if (!test::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  const bool hasUtf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  std::setlocale(LC_CTYPE, before.c_str());
  if (!hasUtf8) GTEST_SKIP() << "no C.UTF-8 locale";
  test::TempDir d;
  Script s(d, "LC_ALL=C " + Binary());
  ASSERT_TRUE(s.tmux().WaitFor("Korvantel v1.13")) << s.tmux().Dump();
  s.tmux().Send("Enter");  // the session parameters window
  EXPECT_TRUE(s.tmux().WaitFor("\u2554\u2550\u2550")) << s.tmux().Dump();
}

}  // namespace
}  // namespace kv::platform
