// Windows and boxes: push/pop restoring every cell, the framed box, the message box, waits.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "ui/bars.h"
#include "ui/screen_ops.h"

namespace kv::test {
namespace {

using platform::Cell;

void Scribble(platform::Screen& s) {
  for (int r = 1; r <= s.Rows(); ++r)
    for (int c = 1; c <= 80; ++c)
      s.Put(c, r, Cell{static_cast<std::uint8_t>('A' + (r * 7 + c) % 26), static_cast<std::uint8_t>((r + c) % 128)});
}

TEST(Windows, PopRestoresEveryCellAndTheWindowState) {
  ProgramFixture f;
  Program& p = f.p();
  platform::Screen& s = p.screen();
  Scribble(s);
  s.SetWindow(4, 4, 30, 9);
  s.GoTo(3, 2);
  s.SetAttribute(0x5E);
  const auto before = TestPlatform::Cells(s);
  const platform::WindowState state = s.State();
  ui::PushWindow(p, 1, 1, 80, 25);
  EXPECT_EQ(s.Attribute(), 0x00);  // black on black until the caller sets colours
  ui::DrawFramedBox(p.screen(), 3, 3, 78, 22, "Outer", 5, 14);
  ui::PushWindow(p, 10, 8, 60, 12);
  ui::DrawFramedBox(p.screen(), 10, 8, 60, 12, "", 2, 15);
  EXPECT_EQ(p.windows.Count(), 2);
  ui::PopWindow(p);
  ui::PopWindow(p);
  ui::PopWindow(p);  // an empty stack does nothing
  EXPECT_EQ(p.windows.Count(), 0);
  EXPECT_TRUE(TestPlatform::Cells(s) == before);
  EXPECT_EQ(s.State().x1, state.x1);
  EXPECT_EQ(s.State().y2, state.y2);
  EXPECT_EQ(s.CursorColumn(), 3);
  EXPECT_EQ(s.CursorRow(), 2);
  EXPECT_EQ(s.Attribute(), 0x5E);
}

TEST(Windows, FramedBoxLayout) {
  ProgramFixture f;
  Program& p = f.p();
  platform::Screen& s = p.screen();
  ui::DrawFramedBox(p.screen(), 3, 3, 78, 22, "Korvantel Session Parameters", 5, 14);
  const std::uint8_t a = Attr(14, 5);
  EXPECT_EQ(f.CellAt(3, 3), (Cell{201, a}));
  EXPECT_EQ(f.CellAt(78, 3), (Cell{187, a}));
  EXPECT_EQ(f.CellAt(3, 22), (Cell{200, a}));
  EXPECT_EQ(f.CellAt(78, 22), (Cell{188, a}));
  EXPECT_EQ(f.CellAt(3, 10), (Cell{186, a}));
  EXPECT_EQ(f.CellAt(50, 22), (Cell{205, a}));
  // Title centred on c = 40: 28 characters start at column 26.
  EXPECT_EQ(f.Text(26, 3, 28), "Korvantel Session Parameters");
  EXPECT_EQ(f.CellAt(25, 3).ch, 205);
  EXPECT_EQ(f.CellAt(40, 10), (Cell{' ', a}));
  // The interior less one column is the window, text light grey on the box background.
  EXPECT_EQ(s.State().x1, 5);
  EXPECT_EQ(s.State().y1, 4);
  EXPECT_EQ(s.State().x2, 77);
  EXPECT_EQ(s.State().y2, 21);
  EXPECT_EQ(s.Attribute(), Attr(7, 5));
  ui::DrawFramedBox(p.screen(), 3, 3, 20, 6, "", 1, 14);
  for (int c = 4; c < 20; ++c) EXPECT_EQ(f.CellAt(c, 3).ch, 205) << c;  // unbroken top edge
}

TEST(Windows, MessageBoxIsCentredUnderTheMarkAndRestoresRowsTwoOn) {
  // Empty text and a normal one; each waits for exactly one key.
  struct Case {
    std::string text;
    int column;
  } cases[] = {{"", 40}, {"File not found: MISSING.ENF", 27}};
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    ui::DrawTitleBar(p, ui::TitleForm::Configuration);
    Scribble(p.screen());
    ui::DrawTitleBar(p, ui::TitleForm::Configuration);
    const auto before = TestPlatform::Cells(p.screen());
    std::string shown;
    bool sawBox = false;
    f.keys.AddProbe([&] {
      shown = f.Text(5, 11, 73);
      sawBox = f.CellAt(40, 10).ch == '!' && f.AttrAt(40, 10) == Attr(14, 4);
    });
    f.keys.Add('x');
    f.keys.Add('y');
    ui::ShowMessageBox(p, c.text);
    EXPECT_TRUE(sawBox);
    const std::string expected =
        std::string(static_cast<std::size_t>(c.column - 5), ' ') + c.text +
        std::string(73 - static_cast<std::size_t>(c.column - 5) - c.text.size(), ' ');
    EXPECT_EQ(shown, expected) << c.text;
    EXPECT_TRUE(TestPlatform::Cells(p.screen()) == before);
    EXPECT_EQ(f.keys.Remaining(), 1u);  // one key closed the box
  }
}

TEST(Windows, WaitSecondsOrKeyCountsWholeSecondsAcrossMidnight) {
  ProgramFixture f;
  f.clock = platform::FakeClock({1997, 3, 5, 23, 59, 59, 50}, 100);
  f.keys.KeepOpen();
  ui::WaitSecondsOrKey(f.p(), 3);
  // Started at 23:59:59.50: ends once the seconds show 00:00:02, 2.5 seconds later.
  EXPECT_EQ(f.clock.Milliseconds(), 2500);
  ProgramFixture g;
  g.keys.Add('k');
  g.keys.Add('z');
  ui::WaitSecondsOrKey(g.p(), 3);
  EXPECT_TRUE(g.platform.KeyWaiting());  // the key ended the wait and stays readable
  EXPECT_EQ(ui::ReadKey(g.p()), 'k');
}

}  // namespace
}  // namespace kv::test
