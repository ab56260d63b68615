// Cell screen: windows, cursor, wrapping, scrolling, colours and clipping.
#include <gtest/gtest.h>

#include "platform/screen.h"

namespace kv::platform {
namespace {

// Changes a Screen through its calls and reads back window, cursor, cells and attribute. Columns
// and rows count from 1, and the cursor position is relative to the window. Requests outside the
// limits leave the state as it was, so several tests compare it before and after.
TEST(Screen, InvertedOrOffScreenWindowIsIgnored) {
  Screen s;
  s.SetWindow(10, 5, 20, 6);
  // This is a copy, so every case is compared with the last accepted window.
  const WindowState before = s.State();
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
  } cases[] = {{"inverted columns", 20, 5, 10, 6}, {"inverted rows", 1, 9, 80, 8}, {"past column 80", 1, 1, 81, 2},
               {"past row 25", 1, 24, 80, 26}, {"column 0", 0, 1, 5, 1}};
  for (const Case& c : cases) {
    s.SetWindow(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(s.State().x1, before.x1) << c.name;
    EXPECT_EQ(s.State().y2, before.y2) << c.name;
  }
}

TEST(Screen, WritesWrapAtTheRightEdgeAndScrollAtTheBottom) {
  Screen s;
  s.SetWindow(5, 3, 8, 4);  // 4 columns, 2 rows
  s.SetAttribute(0x1E);
  s.ClearWindow();
  s.Write("abcdefgh");  // fills both rows; the last character wraps and scrolls once
  // Row numbers start at 1 but string indexes at 0, so column 5 is at index 4.
  EXPECT_EQ(s.RowText(3).substr(4, 4), "efgh");
  EXPECT_EQ(s.RowText(4).substr(4, 4), "    ");
  EXPECT_EQ(s.CursorRow(), 2);
  EXPECT_EQ(s.CursorColumn(), 1);
  EXPECT_EQ(s.At(5, 4).attr, 0x1E);  // scrolled-in row takes the current attribute
  EXPECT_EQ(s.At(4, 3).ch, ' ');    // nothing outside the window changed
}

TEST(Screen, GoToOutsideTheWindowIsIgnoredAndClearToEndOfLineKeepsTheCursor) {
  Screen s;
  s.SetWindow(1, 1, 10, 2);
  s.Write("0123456");
  s.GoTo(11, 1);
  // Seven characters leave the cursor in column 8, and column 11 lies past the 10-column window.
  EXPECT_EQ(s.CursorColumn(), 8);
  s.GoTo(3, 1);
  s.ClearToEndOfLine();
  EXPECT_EQ(s.RowText(1).substr(0, 10), "01        ");
  EXPECT_EQ(s.CursorColumn(), 3);
}

TEST(Screen, ColoursTakeLowBitsAndForegroundsFrom16Blink) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  } cases[] = {{14, 1, 0x1E}, {140, 11, 0xBC}, {142, 12, 0xCE}, {7, 140, 0x47}};
  // For 140 on 11, the foreground gives colour 12 plus blink 0x80 and the background 11 & 7 = 3,
  // so the attribute is 0x80 + 0x30 + 0x0C = 0xBC.
  for (const Case& c : cases) {
    Screen s;
    s.SetBackground(c.bg);
    s.SetForeground(c.fg);
    EXPECT_EQ(s.Attribute(), c.attr) << c.fg << "/" << c.bg;
  }
}

TEST(Screen, FiftyLineModeUsesTheRowsTheDisplayHas) {
  struct Case {
    int limit, rows;
  } cases[] = {{50, 50}, {60, 50}, {43, 43}, {47, 47}, {42, 25}, {25, 25}};
  for (const Case& c : cases) {
    Screen s;
    // The limit is set before the mode that uses it: 60 is capped at 50 rows, 43 is used as it is,
    // and 42 leaves 25.
    s.SetRowLimit(c.limit);
    s.SetTextMode(50);
    EXPECT_EQ(s.Rows(), c.rows) << c.limit;
    s.SetTextMode(25);
    EXPECT_EQ(s.Rows(), 25);
  }
  Screen s;
  s.SetTextMode(43);  // other values change nothing
  EXPECT_EQ(s.Rows(), 25);
}

TEST(Screen, WritesOffTheScreenAreDropped) {
  Screen s;
  s.Put(81, 1, Cell{'x', 7});
  s.Put(1, 26, Cell{'x', 7});
  EXPECT_EQ(s.At(81, 1).ch, ' ');
  EXPECT_EQ(s.RowText(25), std::string(80, ' '));
}

}  // namespace
}  // namespace kv::platform
