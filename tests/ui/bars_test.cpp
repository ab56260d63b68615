// Title bar, key-help line, status line and the debug byte display.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/program_steps.h"
#include "ui/bars.h"

namespace kv::test {
namespace {

TEST(Bars, TitleBarForms) {
  struct Case {
    const char* name;
    ui::TitleForm form;
    std::string lan;
    int marked;
    std::string trace;
    std::string row;
  } cases[] = {
      {"configuration", ui::TitleForm::Configuration, "ETH", 1, "x.enf", std::string(32, ' ') + "Korvantel v1.13"},
      {"run before the header", ui::TitleForm::Run, "?", 1, "x.enf", std::string(32, ' ') + "Korvantel v1.13"},
      {"run, one file", ui::TitleForm::Run, "ETH", 1, "tcp_ip.enf",
       " Korvantel v1.13 * LANdecoder/e trace file(s): TCP_IP.ENF"},
      {"run, token ring, several", ui::TitleForm::Run, "TOK", 2, "ring.trf",
       " Korvantel v1.13 * LANdecoder/tr trace file(s): <multiple> / RING.TRF"},
      {"run, none marked", ui::TitleForm::Run, "ETH", 0, "x", " Korvantel v1.13 * LANdecoder/e trace file(s): <none>"},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    p.run.LanKind = LanKindOf(c.lan);
    p.settings.TraceCount = 3;
    p.settings.MarkedCount = static_cast<std::uint16_t>(c.marked);
    p.settings.CurrentTrace.Name = c.trace;
    ui::DrawTitleBar(p, c.form);
    EXPECT_EQ(f.Trimmed(1), c.row) << c.name;
    // The index counts from 0 and screen columns from 1, so name + 1 is the column of the K: 33 in
    // the centred title, 2 in the long one.
    const int name = c.row.find('K');
    EXPECT_EQ(f.AttrAt(name + 1, 1), Attr(14, 1)) << c.name;
    // Only the long form starts at column 2; its column 20 is the L of LANdecoder, which has a
    // colour of its own.
    if (c.row[1] == 'K') { EXPECT_EQ(f.AttrAt(20, 1), Attr(11, 1)) << c.name; }
    EXPECT_EQ(f.AttrAt(80, 1) & 0x70, 0x10) << c.name;  // the whole row is blue
  }
}

// The text before the name takes 47 columns, so this name of 74 characters would run to column 121
// and wrap. It must be cut instead, with ".." in columns 78 and 79.
TEST(Bars, LongTraceNameStaysOnRowOne) {
  ProgramFixture f;
  Program& p = f.p();
  p.run.LanKind = LanKind::Ethernet;
  p.settings.TraceCount = 1;
  p.settings.MarkedCount = 1;
  p.settings.CurrentTrace.Name = std::string(70, 'n') + ".enf";
  ui::DrawTitleBar(p, ui::TitleForm::Run);
  const std::string row = f.Row(1);
  EXPECT_EQ(row.substr(0, 17), " Korvantel v1.13 ");
  EXPECT_EQ(row.substr(77, 2), "..");
  EXPECT_EQ(f.Trimmed(2), "");
}

TEST(Bars, StatusLineOnRowRMinusOneWithKeyHelpOnTheFirstFrames) {
  for (int rows : {25, 50}) {
    ProgramFixture f;
    Program& p = f.p();
    p.screen().SetTextMode(rows);
    // Frame 12 comes before frame 1 on purpose: a key-help line once drawn would stay on the last
    // row and spoil the check for an empty one.
    p.run.frame.FrameNumber = 12;
    ui::StatusLine(p, "Reading: MAC Addresses");
    EXPECT_EQ(f.Trimmed(rows - 1), " [12] Reading: MAC Addresses") << rows;
    EXPECT_EQ(f.AttrAt(2, rows - 1), Attr(11, 1));
    EXPECT_EQ(f.Trimmed(rows), "") << "no key help after frame 1";
    p.run.frame.FrameNumber = 1;
    ui::StatusLine(p, "x", 14);
    EXPECT_EQ(f.Text(1, rows, 79),
              " F1=Help  F2=Config  1/2/3=FrameView  7=TopTalkers                     ESC=Exit");
    EXPECT_EQ(f.AttrAt(2, rows), Attr(12, 0));
    // Column 6 is the "x" after " [1] ", drawn in the colour 14 passed in the call.
    EXPECT_EQ(f.AttrAt(6, rows - 1), Attr(14, 1));
  }
}

TEST(Bars, ShowByteOnlyInDebugWithADelayAndPausesTheRun) {
  struct Case {
    const char* debug;
    int delay;
    bool shown;
  } cases[] = {{"OFF", 2, false}, {"ON", 0, false}, {"ON", 2, true}};
  for (const Case& c : cases) {
    ProgramFixture f;
    f.keys.KeepOpen();
    Program& p = f.p();
    p.settings.ShowDebug = SwitchFrom(c.debug);
    p.settings.FrameDelay = static_cast<std::uint8_t>(c.delay);
    p.run.frame.FrameNumber = 3;
    p.settings.TargetFrame = 0;
    ui::StatusLine(p, "Reading: MAC Addresses");
    // The clock is read after the status line, which itself pauses in debug mode with a delay;
    // otherwise that wait would be counted as the byte's.
    const auto before = f.clock.Milliseconds();
    ui::ShowByte(p, 7, 0xAB);
    EXPECT_EQ(f.Text(65, 24, 15) == "Byte:  7 (0xAB)", c.shown) << c.debug << c.delay << "|" << f.Row(24);
    EXPECT_EQ(f.clock.Milliseconds() > before, c.shown) << "pause";
  }
}

}  // namespace
}  // namespace kv::test
