// Main menu: screen, LEFT/RIGHT wrapping, DOWN as ENTER, exit question, help over the menu.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "support/harness.h"
#include "ui/menu.h"

namespace kv::test {
namespace {

namespace key = platform::key;
using platform::Cell;

// The label in yellow on row 3 (the selected item), or "" when none or several are yellow.
std::string SelectedLabel(const TestPlatform& t) {
  // Columns count from 1 and give the first letter of each label on the bar: two blanks put
  // Parameters at 3, and its ten letters plus two blanks put Trace Files at 15. A change to the
  // bar's layout has to be made here as well as in the expected row 3.
  struct Label {
    const char* text;
    int column;
  } labels[] = {{"Parameters", 3}, {"Trace Files", 15}, {"Report Files", 28}, {"Run!", 42}, {"Help", 69}, {"Exit", 75}};
  std::string found;
  // Counting the yellow labels instead of stopping at the first makes a stale highlight visible:
  // with two items lit the result is "", which matches no expected label.
  int yellow = 0;
  // One cell stands for the whole label, so this tells which item is lit but not whether the
  // highlight covers the full word.
  for (const Label& l : labels)
    if (t.AttrAt(l.column, 3) == Attr(14, 3)) {
      found = l.text;
      ++yellow;
    }
  return yellow == 1 ? found : "";
}

// ESC opens the exit question and Y answers it. Queue this after the keys and probes of the test
// itself, because a key queued behind it would meet the end screen and not the menu.
void ExitWithYes(Harness& h) {
  h.keys.Add(key::kEsc);
  h.keys.Add('Y');
}

// The probe copies what it needs into locals and the comparisons follow after the run, when the
// screen already shows something else.
TEST(Menu, ScreenOfTheMenu) {
  Harness h;
  std::vector<std::string> rows;
  std::vector<std::uint8_t> attrs;
  std::string selected;
  // This probe stands before the ESC, so it sees the menu at its first wait, before the exit
  // question takes over row 24.
  h.keys.AddProbe([&] {
    for (int r : {1, 2, 3, 4, 23, 24, 25}) rows.push_back(h.Trimmed(r));
    // In order: the title, the bar's left edge, the selected label, an unselected label, the bar's
    // right edge, the description row and the key help row. The two edges prove that the bar's
    // colour spans columns 1 to 80.
    attrs = {h.AttrAt(33, 1), h.AttrAt(1, 3), h.AttrAt(3, 3), h.AttrAt(15, 3), h.AttrAt(80, 3), h.AttrAt(2, 24),
             h.AttrAt(2, 25)};
    selected = SelectedLabel(h);
  });
  ExitWithYes(h);
  EXPECT_EQ(h.Run({}), 1);
  // The rows are indexed below, so a probe that never ran has to stop the test here.
  ASSERT_EQ(rows.size(), 7u);
  // Thirty-two blanks put the title at column 33, the cell whose attribute the probe reads.
  EXPECT_EQ(rows[0], std::string(32, ' ') + "Korvantel v1.13");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], "  Parameters  Trace Files  Report Files  Run!                       Help  Exit");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], " Parameters >> report engine configuration");
  EXPECT_EQ(rows[6], " Use arrow keys LEFT/RIGHT to choose function            ENTER/DOWN=Open Window");
  EXPECT_EQ(attrs, (std::vector<std::uint8_t>{Attr(14, 1), Attr(11, 3), Attr(14, 3), Attr(1, 3), Attr(11, 3),
                                              Attr(3, 0), Attr(12, 0)}));
  EXPECT_EQ(selected, "Parameters");
}

// The steps form one walk in a single run, so each expected label depends on the steps before it.
// LEFT from Parameters wraps to Exit, RIGHT wraps back, six more RIGHTs go once round the bar, and
// the last two steps send plain characters.
TEST(Menu, LeftAndRightMoveTheSelectionAndWrap) {
  struct Step {
    int key;
    // An extended key arrives as a zero followed by its code, a plain one as the code alone. LEFT
    // has the code 75, which is also the letter K, and the step with 'K' relies on that.
    bool extended;
    const char* selected;
    const char* description;
  } steps[] = {
      {key::kLeft, true, "Exit", " Exit >> close Korvantel / exit to DOS"},
      {key::kRight, true, "Parameters", " Parameters >> report engine configuration"},
      {key::kRight, true, "Trace Files", " Trace Files >> LANdecoder trace files to be used as Korvantel source files"},
      {key::kRight, true, "Report Files", " Report Files >> Korvantel result files"},
      {key::kRight, true, "Run!", " Run! >>  start report engine as configured "},
      {key::kRight, true, "Help", " Help >> Korvantel help pages"},
      {key::kRight, true, "Exit", " Exit >> close Korvantel / exit to DOS"},
      {key::kRight, true, "Parameters", " Parameters >> report engine configuration"},
      {'K', false, "Exit", " Exit >> close Korvantel / exit to DOS"},  // the letter acts as LEFT
      {'x', false, "Exit", " Exit >> close Korvantel / exit to DOS"},  // ignored
  };
  Harness h;
  std::vector<std::string> selected, descriptions;
  // A probe follows each key directly, so entry i of both vectors is the menu as step i left it.
  for (const Step& s : steps) {
    if (s.extended)
      h.keys.AddExtended(s.key);
    else
      h.keys.Add(s.key);
    h.keys.AddProbe([&] {
      selected.push_back(SelectedLabel(h));
      descriptions.push_back(h.Text(1, 24, 79));
    });
  }
  ExitWithYes(h);
  EXPECT_EQ(h.Run({}), 1);
  // A run that ended early would leave fewer entries than steps, and the loop below would read
  // past them.
  ASSERT_EQ(selected.size(), std::size(steps));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    std::string description = steps[i].description;
    // Padding to the 79 columns that were read makes leftovers count: the short Report Files text
    // follows the longer Trace Files text and has to blank the rest of it.
    description.resize(79, ' ');
    EXPECT_EQ(selected[i], steps[i].selected) << "step " << i;
    EXPECT_EQ(descriptions[i], description) << "step " << i;
  }
}

// The same path is run twice, differing in the opening key alone, and the screens are then
// compared cell by cell, attributes included.
TEST(Menu, DownOpensTheSelectedItemAsEnterDoes) {
  // Item 3, the result files window: the same window either way, and the menu again after it.
  std::vector<Cell> opened[2], after[2];
  const int openKeys[] = {key::kDown, key::kEnter};
  for (int i = 0; i < 2; ++i) {
    Harness h;
    // Two RIGHTs lead from Parameters over Trace Files to Report Files.
    h.keys.AddExtended(key::kRight);
    h.keys.AddExtended(key::kRight);
    if (openKeys[i] == key::kDown)
      h.keys.AddExtended(key::kDown);
    else
      h.keys.Add(key::kEnter);
    // The capture by reference is sound because the run that calls this probe ends within the same
    // pass of the loop, while i and the arrays still exist.
    h.keys.AddProbe([&] { opened[i] = TestPlatform::Cells(h.platform.screen); });
    // ESC closes the result files window here and does not ask about leaving; the next probe finds
    // the menu with the same item selected.
    h.keys.Add(key::kEsc);
    h.keys.AddProbe([&] {
      after[i] = TestPlatform::Cells(h.platform.screen);
      EXPECT_EQ(SelectedLabel(h), "Report Files");
    });
    ExitWithYes(h);
    EXPECT_EQ(h.Run({}), 1);
    // Needed before the index below, which would read outside an empty vector.
    ASSERT_FALSE(opened[i].empty());
    // Cells lie row after row from index 0, so 2 * 80 + 28 is row 3, column 29.
    EXPECT_EQ(opened[i][2 * 80 + 28].ch, 'K');  // "Korvantel Result Files" on the box's top edge
  }
  // Two empty vectors would compare equal. With this one known to be filled, the comparison below
  // also fails if the other probe never ran.
  ASSERT_FALSE(after[1].empty());
  EXPECT_TRUE(opened[0] == opened[1]);
  EXPECT_TRUE(after[0] == after[1]);
}

// A refusal has to put back the whole screen, so the picture taken before the question is compared
// with the one after the answer.
TEST(Menu, RefusedExitKeepsTheMenuAsItWas) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // opening the question, then the answer; -1 stands for the ignored keys
  } cases[] = {
      {"ESC then N", {key::kEsc, 'N'}},
      {"ESC then n", {key::kEsc, 'n'}},
      {"ESC twice", {key::kEsc, key::kEsc}},
      {"ESC, other keys, N", {key::kEsc, -1, 'N'}},
  };
  for (const Case& c : cases) {
    Harness h;
    // Moving off the first item shows that the selection survives the question and is not reset to
    // Parameters.
    h.keys.AddExtended(key::kRight);
    std::vector<Cell> before, question, after;
    std::string questionText;
    std::uint8_t questionAttr = 0, rowAttr = 0;
    h.keys.AddProbe([&] { before = TestPlatform::Cells(h.platform.screen); });
    // The opening key is queued apart from the answers so that a probe fits between them and sees
    // the question standing.
    h.keys.Add(c.keys[0]);
    h.keys.AddProbe([&] {
      questionText = h.Text(35, 24, 12);
      questionAttr = h.AttrAt(35, 24);
      rowAttr = h.AttrAt(2, 24);
    });
    for (std::size_t i = 1; i < c.keys.size(); ++i) {
      // Both ignored keys would be noticed if they got through: DOWN opens the selected item when
      // the menu receives it. The probe after them checks that the question still waits.
      if (c.keys[i] == -1) {
        h.keys.Add('x');
        h.keys.AddExtended(key::kDown);
        h.keys.AddProbe([&] { question = TestPlatform::Cells(h.platform.screen); });
      } else {
        h.keys.Add(c.keys[i]);
      }
    }
    h.keys.AddProbe([&] { after = TestPlatform::Cells(h.platform.screen); });
    ExitWithYes(h);
    EXPECT_EQ(h.Run({}), 1) << c.name;
    EXPECT_EQ(questionText, "Exit (Y/N) ?") << c.name;
    EXPECT_EQ(questionAttr, Attr(14, 6, true)) << c.name;
    EXPECT_EQ(rowAttr, Attr(14, 6, true)) << c.name;
    // Filled just in the case with the ignored keys. Index 23 * 80 + 34 is row 24, column 35,
    // where the question text begins.
    if (!question.empty()) {
      EXPECT_EQ(question[23 * 80 + 34].ch, 'E') << c.name;  // still asking
    }
    // Guards the comparison below, which would hold for two empty vectors if neither probe had
    // run.
    ASSERT_FALSE(after.empty()) << c.name;
    EXPECT_TRUE(after == before) << c.name;
  }
}

// LEFT wraps straight to Exit. The second ENTER relies on the refusal having left Exit selected;
// on another item it would open a window in place of the question.
TEST(Menu, ExitItemWithYesEndsWithNoRedrawsWithExitSelected) {
  Harness h;
  h.keys.AddExtended(key::kLeft);
  h.keys.Add(key::kEnter);
  h.keys.Add('n');
  std::string selected, description;
  h.keys.AddProbe([&] {
    selected = SelectedLabel(h);
    description = h.Trimmed(24);
  });
  h.keys.Add(key::kEnter);
  h.keys.Add('y');
  // Starts as false, so a run that never reaches another wait fails the test too.
  bool endScreen = false;  // the next wait after the answer is the end screen's
  h.keys.AddProbe([&] { endScreen = h.Dump().find("Contact your dealer") != std::string::npos; });
  EXPECT_EQ(h.Run({}), 1);
  EXPECT_EQ(selected, "Exit");
  EXPECT_EQ(description, " Exit >> close Korvantel / exit to DOS");
  EXPECT_TRUE(endScreen);
}

// Starting from the third item makes a reset of the selection show up in the comparison of the
// cells.
TEST(Menu, HelpFromTheMenuRestoresItCellForCell) {
  Harness h;
  h.keys.AddExtended(key::kRight);
  h.keys.AddExtended(key::kRight);
  std::vector<Cell> before, after;
  std::string header;
  h.keys.AddProbe([&] { before = TestPlatform::Cells(h.platform.screen); });
  h.keys.AddExtended(key::kF1);
  // The 22 characters of the heading end at column 22, and the attribute of column 24 is joined on
  // as a number, so one comparison checks text and highlight together.
  h.keys.AddProbe([&] { header = h.Text(1, 3, 22) + "|" + std::to_string(h.AttrAt(24, 3)); });
  h.keys.AddExtended(key::kRight);  // page 2 before leaving
  h.keys.Add(key::kEsc);
  h.keys.AddProbe([&] { after = TestPlatform::Cells(h.platform.screen); });
  ExitWithYes(h);
  EXPECT_EQ(h.Run({}), 1);
  EXPECT_EQ(header, " Korvantel help page: |" + std::to_string(Attr(14, 3)));  // page 1 highlighted
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(after == before);
}

TEST(Menu, AfterParametersSetTo50LinesTheMenuIsDrawnIn25Rows) {
  Harness h;
  h.keys.Add(key::kEnter);  // Parameters
  // Four DOWNs lead from the first line of the parameters window to the -M line. The second visit
  // needs the same four, as the window starts at its first line again.
  for (int i = 0; i < 4; ++i) h.keys.AddExtended(key::kDown);
  h.keys.Add(key::kSpace);  // -M 50 becomes 25 and the window ends
  h.keys.Add(key::kEnter);
  for (int i = 0; i < 4; ++i) h.keys.AddExtended(key::kDown);
  h.keys.Add(key::kBackspace);  // -M back to 50
  // Zero cannot pass for the expected 25 if the probe is never reached.
  int rows = 0;
  std::string bar;
  h.keys.AddProbe([&] {
    rows = h.platform.screen.Rows();
    bar = h.Trimmed(3);
  });
  ExitWithYes(h);
  EXPECT_EQ(h.Run({}), 1);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(bar, "  Parameters  Trace Files  Report Files  Run!                       Help  Exit");
}

// Calls the question directly, without the menu around it, so the return value and the window
// count can be checked.
TEST(Menu, ConfirmExitAnswers) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // 0 starts an extended key
    bool yes;
  } cases[] = {
      {"Y", {'Y'}, true},
      {"y", {'y'}, true},
      {"ENTER", {13}, true},
      {"N", {'N'}, false},
      {"n", {'n'}, false},
      {"ESC", {27}, false},
      {"other keys first", {'a', 0, 'Y', 'n'}, false},  // an extended key whose code is Y is no answer
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    // The codes go in one by one. In the last case 'a' is ignored, 0 and 'Y' are used up as one
    // extended key and 'n' refuses; if the 0 were dropped alone, the 'Y' behind it would count as
    // yes.
    for (int k : c.keys) f.keys.Add(k);
    f.keys.KeepOpen();
    EXPECT_EQ(ui::ConfirmExit(f.p()), c.yes) << c.name;
    // Whatever the answer, the question has to close the window it opened.
    EXPECT_EQ(f.p().windows.Count(), 0) << c.name;
  }
}

TEST(Menu, ConfirmExitInBatchModeSaysYesWithoutAsking) {
  ProgramFixture f({"-B:ON"});
  f.keys.KeepOpen();
  const auto before = TestPlatform::Cells(f.platform.screen);
  EXPECT_TRUE(ui::ConfirmExit(f.p()));
  EXPECT_TRUE(TestPlatform::Cells(f.platform.screen) == before);
  // Nothing but KeepOpen has put an entry in the queue, so finding it still there proves that no
  // key was taken.
  EXPECT_EQ(f.keys.Remaining(), 1u);
}

// With no keys queued the run has to end by itself instead of waiting for ever, and it still
// passes through the end screen with the result of a normal exit.
TEST(Menu, ClosedKeyboardEndsTheMenu) {
  Harness h;
  EXPECT_EQ(h.Run({}), 1);
  EXPECT_NE(h.Dump().find("End of Korvantel."), std::string::npos);
}

}  // namespace
}  // namespace kv::test
