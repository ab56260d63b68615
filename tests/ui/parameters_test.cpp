// Session parameters window: layout, SPACE and BACKSPACE per line, the marker, help pages, -M,
// the run form, and the value entry's acceptance rules.
#include <gtest/gtest.h>

#include <functional>

#include "platform/keyboard.h"
#include "support/harness.h"
#include "ui/parameters.h"
#include "ui/screen_ops.h"

namespace kv::test {
namespace {

namespace key = platform::key;
using platform::Cell;

// Screen row of a parameter line.
int RowOf(int line) { return line + 4; }

// Reads eight columns, 46 to 53, which stops just before the marker at column 54. For a blank
// field find_last_not_of gives npos, and npos + 1 is 0, so the result is an empty string.
std::string ValueAt(const TestPlatform& t, int line) {
  std::string v = t.Text(46, RowOf(line), 8);
  return v.substr(0, v.find_last_not_of(' ') + 1);
}

void MoveTo(ProgramFixture& f, int line) {
  for (int i = 1; i < line; ++i) f.keys.AddExtended(key::kDown);
}

// Compares the whole window text by rows and a few chosen attributes, with options set on the
// command line so that the values differ from the defaults.
TEST(Parameters, LayoutOfTheConfigurationForm) {
  ProgramFixture f({"-C:3", "-S:tab", "-T:131072", "--interval", "0.25", "--no-records"});
  Program& p = f.p();
  p.settings.EventFileName = "EVENTS.LOG";
  std::vector<std::string> rows;
  std::vector<std::uint8_t> attrs;
  // A probe takes its turn in the key queue. Placed before ESC, it reads the screen while the
  // window is still open; after the call there would be nothing left to read.
  f.keys.AddProbe([&] {
    for (int r = 3; r <= 25; ++r) rows.push_back(f.Trimmed(r));
    attrs = {f.AttrAt(5, 5),  f.AttrAt(46, 5),  f.AttrAt(54, 5), f.AttrAt(6, 16),
             f.AttrAt(6, 20), f.AttrAt(46, 15), f.AttrAt(46, 19), f.AttrAt(2, 25)};
  });
  f.keys.Add(key::kEsc);
  ui::SessionParametersWindow(p, ui::TitleForm::Configuration);
  // Stops here if the probe did not run, since the lines below index into rows. Entry i is screen
  // row i + 3.
  ASSERT_EQ(rows.size(), 23u);
  const std::string edge = "\xBA";
  // Builds a full box row: the left edge in column 3, text from column 5, blanks up to column 77
  // and the right edge in column 78.
  auto line = [&](const std::string& text) {
    std::string r = "  " + edge + " " + text;
    r.resize(77, ' ');
    return r + edge;
  };
  EXPECT_EQ(rows[0].substr(0, 53), "  \xC9" + std::string(22, '\xCD') + "Korvantel Session Parameters");
  EXPECT_EQ(rows[1], line(""));
  EXPECT_EQ(rows[2], line(" display ARP operations ............. -A:OFF     <"));
  EXPECT_EQ(rows[3], line(" display debugging information ...... -G:OFF"));
  EXPECT_EQ(rows[4], line(" display frame hex dump ............. -X:ON"));
  EXPECT_EQ(rows[5], line(" display mode: background color ..... -C:3"));
  EXPECT_EQ(rows[6], line(" display mode: 25/50 lines .......... -M:50"));
  EXPECT_EQ(rows[7], line(" delay between frames (0-60 sec) .... -D:0"));
  EXPECT_EQ(rows[8], line(" halt at target frame number n ...... -F:0"));
  EXPECT_EQ(rows[9], line(" halt on all alarms & messages ...... -H:ON"));
  EXPECT_EQ(rows[10], line(" halt on system error messages ...... -E:OFF"));
  EXPECT_EQ(rows[11], line(" CSV separator ...................... -S:tab"));
  // The ARP table is listed with its own size, 65536, which differs from the 131072 asked for.
  EXPECT_EQ(rows[12], line(" table capacity (command line only) . -T:131072 (ARP table 65536)"));
  EXPECT_EQ(rows[13], line(" <SPACE> ............................ change value"));
  EXPECT_EQ(rows[14], line(" <BACKSPACE> ........................ set value to default"));
  EXPECT_EQ(rows[15], line(" <ESC> or <ENTER> ................... accept values / close menu"));
  // The 0.25 from the command line appears with three decimals; the frame interval was not given
  // and shows 1000.
  EXPECT_EQ(rows[16], line(" records, intervals (command line only) .OFF, 0.250 s, 1000 frames"));
  EXPECT_EQ(rows[17], line(" Trace File: <none> * Event File: EVENTS.LOG"));
  EXPECT_EQ(rows[22], " F1=Help  *  Use space bar to change values  *    ENTER/ESC=Accept+Close Window");
  EXPECT_EQ(attrs, (std::vector<std::uint8_t>{Attr(14, 5), Attr(10, 5), Attr(10, 5), Attr(15, 5), Attr(7, 5),
                                              Attr(7, 5), Attr(7, 5), Attr(12, 0)}));
}

// A file line too long for one row goes on in the next, and what does not fit there is cut off.
TEST(Parameters, LongFileLineWrapsOntoTheLastRowWithoutScrolling) {
  struct Case {
    const char* name;
    std::string trace, events;
  } cases[] = {
      {"one row and a bit", "<none>", std::string(60, 'E')},
      {"both names at their longest", std::string(78, 'T'), std::string(78, 'E')},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    p.settings.CurrentTrace.Name = c.trace;
    p.settings.EventFileName = c.events;
    // At the longest this is 13 + 78 + 15 + 78 = 184 characters, while a row inside the box takes
    // 73. The shorter case has 94 and wraps 21 of them.
    const std::string text = " Trace File: " + c.trace + " * Event File: " + c.events;
    std::string first, second, top, label, marker;
    f.keys.AddProbe([&] {
      first = f.Text(5, 20, 73);
      second = f.Text(5, 21, 73);
      top = f.Text(5, 4, 73);
      label = f.Text(5, 5, 41);
      marker = f.Text(54, 5, 1);
    });
    f.keys.Add(key::kEsc);
    ui::SessionParametersWindow(p, ui::TitleForm::Configuration);
    // The second row takes 72 characters, not 73. Its last cell must stay blank, because writing
    // into the last cell of a window would scroll it. The resize below adds that blank for the
    // comparison.
    std::string rest = text.substr(73, 72);
    rest.resize(73, ' ');
    EXPECT_EQ(first, text.substr(0, 73)) << c.name;
    EXPECT_EQ(second, rest) << c.name;
    // The box did not scroll: the first row is still empty and line 1 still on its row.
    EXPECT_EQ(top, std::string(73, ' ')) << c.name;
    EXPECT_EQ(label, " display ARP operations ............. -A:") << c.name;
    EXPECT_EQ(marker, "<") << c.name;
  }
}

// Goes to one line, presses SPACE and then BACKSPACE, and checks the text on the screen and the
// stored setting after both. BACKSPACE gives the built-in default and not the command-line value:
// -D:5 becomes 0.
TEST(Parameters, SpaceAndBackspaceRulesOfEveryLine) {
  using Get = std::function<std::string(const SessionSettings&)>;
  const Get A = [](const SessionSettings& s) { return std::string(SwitchText(s.ShowArpOps)); };
  const Get G = [](const SessionSettings& s) { return std::string(SwitchText(s.ShowDebug)); };
  const Get X = [](const SessionSettings& s) { return std::string(SwitchText(s.ShowHexDump)); };
  // SPACE adds one up to 7 and then goes to 0. A stored 9 also goes to 0, not to 10.
  const Get C = [](const SessionSettings& s) { return std::to_string(s.BackgroundColor); };
  const Get D = [](const SessionSettings& s) { return std::to_string(s.FrameDelay); };
  const Get F = [](const SessionSettings& s) { return std::to_string(s.TargetFrame); };
  const Get H = [](const SessionSettings& s) { return std::string(SwitchText(s.HaltOnAlarms)); };
  const Get E = [](const SessionSettings& s) { return std::string(SwitchText(s.HaltOnSystemErrors)); };
  // SPACE swaps ';' and ','. A tab becomes ';', and SPACE does not lead back to it in these cases.
  const Get S = [](const SessionSettings& s) { return s.CsvSeparator; };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int line;
    std::string typed;  // for the value entry
    std::string afterSpace, afterBackspace;
    Get field;
  } cases[] = {
      {"-A off", {}, 1, "", "ON", "OFF", A},
      {"-A on", {"-A:ON"}, 1, "", "OFF", "OFF", A},
      {"-G on", {"-G:ON"}, 2, "", "OFF", "OFF", G},
      {"-X on", {}, 3, "", "OFF", "ON", X},
      {"-C 3", {"-C:3"}, 4, "", "4", "0", C},
      {"-C 7", {"-C:7"}, 4, "", "0", "0", C},
      {"-C 9", {"-C:9"}, 4, "", "0", "0", C},
      {"-D", {"-D:5"}, 6, "12", "12", "0", D},
      {"-F", {"-F:9"}, 7, "2867", "2867", "0", F},
      {"-F takes the command line's range", {"-F:9"}, 7, "65535", "65535", "0", F},
      {"-H on", {}, 8, "", "OFF", "ON", H},
      {"-E off", {}, 9, "", "ON", "OFF", E},
      {"-S ;", {}, 10, "", ",", ";", S},
      {"-S ,", {"-S:,"}, 10, "", ";", ";", S},
      {"-S tab", {"-S:tab"}, 10, "", ";", ";", S},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.args);
    Program& p = f.p();
    std::string shownSpace, shownBackspace, fieldSpace;
    MoveTo(f, c.line);
    f.keys.Add(key::kSpace);
    if (!c.typed.empty()) {
      f.keys.AddText(c.typed);
      f.keys.Add(key::kEnter);
    }
    // Stands between SPACE and BACKSPACE in the queue, so it sees the first change before the
    // second replaces it.
    f.keys.AddProbe([&] {
      shownSpace = ValueAt(f, c.line);
      fieldSpace = c.field(p.settings);
    });
    f.keys.Add(key::kBackspace);
    f.keys.AddProbe([&] { shownBackspace = ValueAt(f, c.line); });
    f.keys.Add(key::kEnter);
    ui::SessionParametersWindow(p, ui::TitleForm::Configuration);
    EXPECT_EQ(shownSpace, c.afterSpace) << c.name;
    EXPECT_EQ(fieldSpace, c.afterSpace) << c.name;
    EXPECT_EQ(shownBackspace, c.afterBackspace) << c.name;
    EXPECT_EQ(c.field(p.settings), c.afterBackspace) << c.name;
  }
}

// Starts from the default 0 and takes one picture per press, so eight presses give 1 to 7 and then
// 0 again.
TEST(Parameters, SpaceStepsTheColourRoundToZero) {
  ProgramFixture f;
  std::string seen;
  MoveTo(f, 4);
  for (int i = 0; i < 8; ++i) {
    f.keys.Add(key::kSpace);
    f.keys.AddProbe([&] { seen += ValueAt(f, 4); });
  }
  f.keys.Add(key::kEsc);
  ui::SessionParametersWindow(f.p(), ui::TitleForm::Configuration);
  EXPECT_EQ(seen, "12345670");
}

// A change of -M switches the screen height, so the window closes by itself instead of going on in
// the old layout. BACKSPACE does the same when the default, 50, differs from the current value.
TEST(Parameters, DisplayLinesChangeEndsTheWindowInTheNewMode) {
  struct Case {
    std::vector<std::string> args;
    int key;
    int lines;
  } cases[] = {{{}, key::kSpace, 25}, {{"-M:25"}, key::kSpace, 50}, {{"-M:25"}, key::kBackspace, 50}};
  for (const Case& c : cases) {
    ProgramFixture f(c.args);
    MoveTo(f, 5);
    f.keys.Add(c.key);
    f.keys.KeepOpen();  // the window must end without reading another key
    ui::SessionParametersWindow(f.p(), ui::TitleForm::Configuration);
    EXPECT_EQ(f.p().settings.DisplayLines, c.lines);
    EXPECT_EQ(f.platform.screen.Rows(), c.lines);
    // The window's entry must be gone from the stack even on this way out, which no closing key
    // ends.
    EXPECT_EQ(f.p().windows.Count(), 0);
  }
}

// There are ten lines, and the marker goes round at both ends.
TEST(Parameters, MarkerWrapsBetweenFirstAndLastLine) {
  ProgramFixture f;
  std::vector<std::string> markers;  // the marker column of lines 1 and 10 after each key
  auto probe = [&] { markers.push_back(f.Text(54, RowOf(1), 1) + f.Text(54, RowOf(10), 1)); };
  f.keys.AddExtended(key::kUp);
  f.keys.AddProbe(probe);
  f.keys.AddExtended(key::kDown);
  f.keys.AddProbe(probe);
  f.keys.Add('H');  // the letter acts as UP
  f.keys.AddProbe(probe);
  f.keys.Add(key::kEsc);
  ui::SessionParametersWindow(f.p(), ui::TitleForm::Configuration);
  EXPECT_EQ(markers, (std::vector<std::string>{" <", "< ", " <"}));
}

TEST(Parameters, HelpOpensThePageOfTheLineAndRestoresTheWindow) {
  const int pages[] = {7, 7, 6, 5, 5, 5, 5, 6, 6, 6};
  for (int line = 1; line <= 10; ++line) {
    ProgramFixture f;
    std::vector<Cell> before, after;
    int page = 0;
    MoveTo(f, line);
    f.keys.AddProbe([&] { before = TestPlatform::Cells(f.platform.screen); });
    f.keys.AddExtended(key::kF1);
    // The nine page numbers stand on row 3 from column 24 to column 48, three columns apart. The
    // open page is the one with the highlighted attribute, and page stays 0 if none has it.
    f.keys.AddProbe([&] {
      for (int i = 1; i <= 9; ++i)
        if (f.AttrAt(3 * i + 21, 3) == Attr(14, 3)) page = i;
    });
    // This ESC closes the help and the next one the window, with the second picture taken between
    // them.
    f.keys.Add(key::kEsc);
    f.keys.AddProbe([&] { after = TestPlatform::Cells(f.platform.screen); });
    f.keys.Add(key::kEsc);
    ui::SessionParametersWindow(f.p(), ui::TitleForm::Configuration);
    EXPECT_EQ(page, pages[line - 1]) << "line " << line;
    // An empty picture means the probe did not run, and two empty pictures would otherwise count
    // as equal.
    ASSERT_FALSE(after.empty()) << "line " << line;
    EXPECT_TRUE(after == before) << "line " << line;
  }
}

TEST(Parameters, RunFormGivesBackTheMonitorScreen) {
  ProgramFixture f;
  Program& p = f.p();
  ui::SetTextMode(p, 50);
  // The letter changes from row to row, so a picture given back shifted by a row would not match.
  for (int r = 1; r <= 50; ++r) p.screen().Put(10, r, Cell{static_cast<std::uint8_t>('a' + r % 26), 0x1E});
  const auto before = TestPlatform::Cells(p.screen());
  int rowsInside = 0;
  std::string title;
  // Inside the window the screen has 25 rows, although the monitor uses 50, so giving it back has
  // to restore the height as well as the cells.
  f.keys.AddProbe([&] {
    rowsInside = f.platform.screen.Rows();
    title = f.Trimmed(1);
  });
  f.keys.Add(key::kSpace);  // -A changes; the monitor screen is still given back
  f.keys.Add(key::kEsc);
  ui::SessionParametersWindow(p, ui::TitleForm::Run);
  EXPECT_EQ(rowsInside, 25);
  EXPECT_EQ(title, std::string(32, ' ') + "Korvantel v1.13");
  EXPECT_EQ(p.screen().Rows(), 50);
  EXPECT_TRUE(TestPlatform::Cells(p.screen()) == before);
  EXPECT_EQ(p.settings.ShowArpOps, Switch::On);
  EXPECT_EQ(p.windows.Count(), 0);
}

// Unlike the plain close above, a changed -M must not bring back the saved 50-row screen: the new
// height wins.
TEST(Parameters, RunFormDisplayLinesChangeReturnsToTheMonitorIn25Rows) {
  ProgramFixture f;
  Program& p = f.p();
  ui::SetTextMode(p, 50);
  MoveTo(f, 5);
  f.keys.Add(key::kSpace);
  f.keys.KeepOpen();
  ui::SessionParametersWindow(p, ui::TitleForm::Run);
  EXPECT_EQ(p.settings.DisplayLines, 25);
  EXPECT_EQ(p.screen().Rows(), 25);
  EXPECT_EQ(p.windows.Count(), 0);
}

// Leading blanks and zeros are accepted and a trailing blank is not. Empty, negative, mixed or too
// large input keeps the current value, even one above the maximum, such as 200 with a maximum of
// 60.
TEST(Parameters, EnterValueAcceptsWholeNumbersUpToTheMaximum) {
  struct Case {
    std::string typed;
    int current, maximum, result;
    bool refused;
  } cases[] = {
      {"60", 5, 60, 60, false},       {"0", 5, 60, 0, false},         {"007", 5, 60, 7, false},
      {"  9", 5, 60, 9, false},       {"61", 5, 60, 5, true},         {"-1", 5, 60, 5, true},
      {"70000", 5, 60, 5, true},      {"6x", 5, 60, 5, true},         {"", 5, 60, 5, true},
      {"9 ", 5, 60, 5, true},         {"32767", 0, 32767, 32767, false}, {"32768", 0, 32767, 0, true},
      {"70000", 0, 32767, 0, true},   {"x", 200, 60, 200, true},  // a value above the maximum is kept whole
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    const std::string expectedPrompt = "Enter value (max: " + std::to_string(c.maximum) + "): ";
    std::string prompt, message;
    std::uint8_t promptAttr = 0;
    // Reads one column more than the prompt, to see that the entry field is still blank before the
    // first digit.
    f.keys.AddProbe([&] {
      prompt = f.Text(5, 11, static_cast<int>(expectedPrompt.size()) + 1);
      promptAttr = f.AttrAt(5, 11);
    });
    f.keys.AddText(c.typed);
    f.keys.Add(key::kEnter);
    if (c.refused) {
      // The text has 19 characters from column 31 on row 11. The "!" is a mark of its own on row
      // 10, at column 40, above the middle of the text.
      f.keys.AddProbe([&] { message = f.Text(31, 11, 19) + f.Text(40, 10, 1); });
      // A refusal waits for a key. An accepted value does not, so no extra key is queued there.
      f.keys.Add(' ');
    }
    const auto before = TestPlatform::Cells(p.screen());
    EXPECT_EQ(ui::EnterValue(p, c.current, c.maximum), c.result) << "'" << c.typed << "'";
    EXPECT_EQ(prompt, expectedPrompt + " ") << c.typed;
    EXPECT_EQ(promptAttr, Attr(14, 4));
    if (c.refused) {
      EXPECT_EQ(message, "Value not supported!") << c.typed;
    }
    // Nothing may be left over: an unread key would mean that the entry or the message ended too
    // early.
    EXPECT_EQ(f.keys.Remaining(), 0u) << "'" << c.typed << "'";
    // Prompt and message both have to leave the screen as it was, in accepted and refused cases
    // alike.
    EXPECT_TRUE(TestPlatform::Cells(p.screen()) == before) << c.typed;
  }
}

}  // namespace
}  // namespace kv::test
