// Help pages (header, texts and colours, page keys, run form) and the result files window.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "support/harness.h"
#include "ui/help.h"
#include "ui/screen_ops.h"

namespace kv::test {
namespace {

namespace key = platform::key;
using platform::Cell;

// The pages whose number is yellow in the header.
std::string HighlightedPages(const TestPlatform& t) {
  std::string pages;
  // Digit i of the header stands at column 3 * i + 21, so page 1 is at column 24 and page 9 at
  // column 48. The colour of that one cell decides. The digits found are joined, so two yellow
  // pages would give a string such as "34" and none an empty one; both fail a comparison with a
  // single page.
  for (int i = 1; i <= 9; ++i)
    if (t.AttrAt(3 * i + 21, 3) == Attr(14, 3)) pages += std::to_string(i);
  return pages;
}

// The whole key script is queued first and then played inside one HelpPages call. A probe after
// each key records the page that key led to, so every step starts from the page the step before it
// left.
TEST(Help, HeaderHighlightsOnePageAndTheKeysWrap) {
  ProgramFixture f;
  // The nine page numbers end at column 48; 17 blanks then put the key hint at columns 66 to 79.
  const std::string header = " Korvantel help page:  1  2  3  4  5  6  7  8  9" + std::string(17, ' ') + "ENTER/ESC=Menu";
  struct Step {
    // Plain 'M', 'P', 'K' and 'H' are expected to act like right, down, left and up: they are the
    // second bytes of the PC's extended codes for those arrows. From page 8, 'M' gives 9, 'P'
    // wraps to 1, 'K' wraps back to 9 and 'H' gives 8.
    int key;  // 0: no key, the first page
    bool extended;
    const char* page;
  } steps[] = {
      {0, false, "3"},          {key::kRight, true, "4"}, {key::kRight, true, "5"}, {key::kRight, true, "6"},
      {key::kRight, true, "7"}, {key::kRight, true, "8"}, {key::kRight, true, "9"}, {key::kRight, true, "1"},
      {key::kLeft, true, "9"},  {key::kDown, true, "1"},  {key::kUp, true, "9"},    {key::kUp, true, "8"},
      {'M', false, "9"},        {'P', false, "1"},        {'K', false, "9"},        {'H', false, "8"},
  };
  std::vector<std::string> pages, headers;
  for (const Step& s : steps) {
    // The first step queues no key, so its probe sees the page HelpPages opened with.
    if (s.extended)
      f.keys.AddExtended(s.key);
    else if (s.key != 0)
      f.keys.Add(s.key);
    f.keys.AddProbe([&] {
      pages.push_back(HighlightedPages(f));
      headers.push_back(f.Trimmed(3));
    });
  }
  f.keys.Add(key::kEsc);
  ui::HelpPages(f.p(), ui::TitleForm::Configuration, 3);
  // This must stop the test on a mismatch, as the loop below uses the index of a page to look up
  // its step.
  ASSERT_EQ(pages.size(), std::size(steps));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i], steps[i].page) << "step " << i;
    EXPECT_EQ(headers[i], header) << "step " << i;
  }
}

TEST(Help, PageTextsAndColours) {
  const auto Y = Attr(14, 0), B = Attr(9, 0), G = Attr(7, 0), W = Attr(15, 0), R = Attr(12, 0);
  // Column and row give the cell of the first character. A screen line in several colours is split
  // into several cases: row 7 of page 8 has 32 characters from column 4, the highlighted "22" at
  // columns 36 and 37, and the rest from column 38.
  struct Case {
    int page, column, row;
    std::string text;
    std::uint8_t attr;
  } cases[] = {
      {1, 4, 7, "Korvantel ", Y},
      {1, 14, 7, "creates reports & statistics from LAN trace files made by", B},
      {1, 4, 13, "          LANdecoder/e ...... *.ENF", G},
      {1, 4, 20, "          lization of certain statistics (MS-Excel, Lotus 1-2-3).", B},
      {2, 4, 7, "SYNTAX:   ", Y},
      {2, 14, 7, "k_vantel  {  [trace_file]  [event_file]  [-switches]  }", R},
      {2, 4, 13, "          file operation when the Korvantel menu option \"Parameters\" shall", B},
      {3, 4, 9, "Switches: ", G},
      {3, 14, 9, "-D:n        n=delay in seconds                 * default:   0", B},
      {3, 4, 21, "          k_vantel  tcp_ip.enf    tcp_ip.rpt    -D:1  -G:ON  -F:2867  ", B},
      {4, 4, 14, "Event File  ", G},
      {4, 16, 14, "= Korvantel message file              (default: K_EVENTS.LOG)", W},
      {5, 4, 7, "SYNTAX:   ", Y},
      {5, 14, 13, "-M:n        n=25/50 monitor display lines      * default:  50", W},
      {5, 4, 18, "          Specifies the backgound color within the frame display window.", B},
      {5, 4, 21, "          Causes Korvantel to halt at the specified frame number.", B},
      {6, 4, 10, "          Specifies the character that seperates the CSV columns.", B},
      {6, 4, 21, "          window.", B},
      {7, 4, 16, "Switch:   ", G},
      {7, 14, 16, "-B:ON/OFF   batch file operation               * default: OFF", W},
      {8, 4, 7, "Korvantel creates the following ", Y},
      {8, 36, 7, "22", Attr(12, 0, true)},
      {8, 4, 12, "  K_???_1S.CSV*  >> MAC/IPX/IP/IP6 stations - summary       * CSV Format", B},
      {8, 4, 14, "  K_???_2P.CSV*  >> MAC/IPX/IP/IP6 pairs    - summary       * CSV Format", B},
      {8, 38, 7, " report files:", Y},
      {8, 4, 9, "  K_EVENTS.LOG   >> LAN events & errors                     * TXT Format", B},
      {8, 4, 17, "  K_SRHOPS.CSV*  >> TRN source routing hops                 * CSV Format", B},
      {8, 4, 19, "  K_TIME.CSV  *  >> traffic over time       - plain table   * CSV Format", B},
      {8, 4, 21, "  Files marked by \"*\" span over multiple input trace files.", B},
      {9, 21, 11, "Press ENTER or ESC to exit Korvantel help", Y},
      {9, 19, 15, "Refer to K_VANTEL.TXT for further information.", G},
  };
  // Each case opens its page directly through the start page argument on a new fixture, so no page
  // drawn earlier can supply the expected text.
  for (const Case& c : cases) {
    ProgramFixture f;
    std::string text, frame, notice, keyHelp;
    bool coloured = true;
    f.keys.AddProbe([&] {
      text = f.Text(c.column, c.row, static_cast<int>(c.text.size()));
      for (int i = 0; i < static_cast<int>(c.text.size()); ++i)
        coloured = coloured && f.AttrAt(c.column + i, c.row) == c.attr;
      // One string gathers the box title and two opposite corners, the top left at column 2, row 5
      // and the bottom right at column 79, row 22. 0xC9 and 0xBC are the double-line corners of
      // code page 437.
      frame = f.Text(33, 5, 14) + f.Text(2, 5, 1) + f.Text(79, 22, 1);
      // The flag also covers the colours of the box corner and of the notice in row 24, so a
      // failure reported for a text may come from either of these.
      coloured = coloured && f.AttrAt(2, 5) == Attr(11, 0) && f.AttrAt(24, 24) == Attr(14, 1);
      notice = f.Trimmed(24);
      keyHelp = f.Trimmed(25);
    });
    f.keys.Add(key::kEsc);
    ui::HelpPages(f.p(), ui::TitleForm::Configuration, c.page);
    EXPECT_EQ(text, c.text) << "page " << c.page << " row " << c.row;
    EXPECT_TRUE(coloured) << "page " << c.page << " row " << c.row;
    EXPECT_EQ(frame, "Korvantel Help\xC9\xBC");
    EXPECT_NE(notice.find("README"), std::string::npos);
    EXPECT_EQ(keyHelp, " Use arrow keys LEFT/RIGHT/UP/DOWN to choose help page           ENTER/ESC=Menu");
  }
}

TEST(Help, FullPagesDoNotScrollTheBox) {
  // Pages 3, 5 and 6 fill the box's last row; every page's first row stays empty above its text.
  for (int page = 1; page <= 9; ++page) {
    ProgramFixture f;
    std::string first, bottomEdge;
    f.keys.AddProbe([&] {
      // Row 6 is the first row inside the box. If writing the last row scrolled the box, text
      // would move up into this row or the bottom edge would be disturbed.
      first = f.Text(4, 6, 75);
      bottomEdge = f.Text(3, 22, 76);
    });
    f.keys.Add(key::kEsc);
    ui::HelpPages(f.p(), ui::TitleForm::Configuration, page);
    EXPECT_EQ(first, std::string(75, ' ')) << page;
    EXPECT_EQ(bottomEdge, std::string(76, '\xCD')) << page;
  }
}

TEST(Help, KeysThatKeepThePageLeaveTheScreenAndStartPageZeroIsOne) {
  ProgramFixture f;
  std::vector<Cell> before, after;
  std::string page;
  f.keys.AddProbe([&] {
    before = TestPlatform::Cells(f.platform.screen);
    page = HighlightedPages(f);
  });
  // None of these three keys may turn the page or redraw anything differently; the second probe
  // compares every cell after all of them. ENTER then closes the help, as ESC does in the other
  // tests.
  f.keys.Add('x');
  f.keys.AddExtended(key::kPgDn);
  f.keys.Add(key::kSpace);
  f.keys.AddProbe([&] { after = TestPlatform::Cells(f.platform.screen); });
  f.keys.Add(key::kEnter);
  ui::HelpPages(f.p(), ui::TitleForm::Configuration, 0);
  EXPECT_EQ(page, "1");
  // Without this check, two probes that never ran would leave two empty vectors, which compare
  // equal.
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(after == before);
  EXPECT_EQ(f.keys.Remaining(), 0u);
}

TEST(Help, RunFormShowsTwentyFiveRowsAndGivesBackTheMonitor) {
  ProgramFixture f;
  Program& p = f.p();
  ui::SetTextMode(p, 50);
  // Neighbouring rows get different letters, so a restore that is off by a row shows up: row 25
  // holds 'Z', row 26 'A' and row 27 'B' again.
  for (int r = 1; r <= 50; ++r) p.screen().Put(20, r, Cell{static_cast<std::uint8_t>('A' + r % 26), 0x2F});
  // A window and cursor away from the screen's corner make it visible whether HelpPages puts them
  // back or merely resets them.
  p.screen().SetWindow(1, 10, 80, 40);
  p.screen().GoTo(7, 3);
  const auto before = TestPlatform::Cells(p.screen());
  int rowsInside = 0;
  std::string title, page;
  f.keys.AddProbe([&] {
    rowsInside = f.platform.screen.Rows();
    title = f.Trimmed(1);
    page = HighlightedPages(f);
  });
  // LEFT wraps from page 1 to page 9, so the help is left from another page than the one it opened
  // with.
  f.keys.AddExtended(key::kLeft);
  f.keys.Add(key::kEsc);
  ui::HelpPages(p, ui::TitleForm::Run, 0);
  EXPECT_EQ(rowsInside, 25);
  EXPECT_EQ(title, std::string(32, ' ') + "Korvantel v1.13");
  EXPECT_EQ(page, "1");
  EXPECT_EQ(p.screen().Rows(), 50);
  EXPECT_TRUE(TestPlatform::Cells(p.screen()) == before);
  EXPECT_EQ(p.screen().State().y1, 10);
  EXPECT_EQ(p.screen().CursorColumn(), 7);
  // The help must leave no entry behind in the program's windows.
  EXPECT_EQ(p.windows.Count(), 0);
}

TEST(ResultFiles, LayoutAndHelpPageEight) {
  ProgramFixture f;
  std::vector<std::string> rows;
  std::vector<Cell> before, after;
  std::string helpPage;
  std::uint8_t textAttr = 0, noticeAttr = 0;
  // Row r of the screen lands in rows[r - 1], so the checks below are one lower than the screen
  // row: rows[4] is row 5.
  f.keys.AddProbe([&] {
    for (int r = 1; r <= 25; ++r) rows.push_back(f.Trimmed(r));
    textAttr = f.AttrAt(6, 5);
    noticeAttr = f.AttrAt(25, 24);
    before = TestPlatform::Cells(f.platform.screen);
  });
  f.keys.Add('x');
  f.keys.Add(';');  // the semicolon acts as F1
  f.keys.AddProbe([&] { helpPage = HighlightedPages(f); });
  // The first ESC closes only the help page opened by the semicolon. The probe after it sees the
  // result files window again, and the second ESC closes that.
  f.keys.Add(key::kEsc);
  f.keys.AddProbe([&] { after = TestPlatform::Cells(f.platform.screen); });
  f.keys.Add(key::kEsc);
  ui::ResultFilesWindow(f.p());
  ASSERT_EQ(rows.size(), 25u);
  const std::string edge = "\xBA";
  // Builds a full box row: the left edge at column 3, a blank, the text from column 5, padding up
  // to column 77 and the right edge at column 78. The resize would cut a text of more than 73
  // characters; the TCP/UDP line has exactly 73 and touches the edge.
  auto line = [&](const std::string& text) {
    std::string r = "  " + edge + " " + text;
    r.resize(77, ' ');
    return r + edge;
  };
  EXPECT_EQ(rows[0], std::string(32, ' ') + "Korvantel v1.13");
  EXPECT_EQ(rows[2].substr(0, 50), "  \xC9" + std::string(25, '\xCD') + "Korvantel Result Files");
  EXPECT_EQ(rows[3], line(""));
  EXPECT_EQ(rows[4], line(" LAN events (duplicate IP/MAC addresses etc.) ....... K_EVENTS.LOG"));
  EXPECT_EQ(rows[5], line(""));
  EXPECT_EQ(rows[6], line(" ARP table(s) ....................................... K_ARP_1T.CSV"));
  EXPECT_EQ(rows[7], line(" Broadcasts ...................... - chronological .. K_BCASTS.CSV"));
  EXPECT_EQ(rows[8], line(" MAC/IPX/IP/IP6 source nodes ..... - summary ........ K_???_1S.CSV"));
  EXPECT_EQ(rows[9], line(" MAC/IPX/IP/IP6 pairs ............ - chronological .. K_???_1P.CSV"));
  EXPECT_EQ(rows[10], line(" MAC/IPX/IP/IP6 pairs ............ - summary ........ K_???_2P.CSV"));
  EXPECT_EQ(rows[11], line(" duplicate IP  addresses ............................ K_IP_DUP.CSV"));
  EXPECT_EQ(rows[12], line(" duplicate MAC addresses ............................ K_HW_DUP.CSV"));
  EXPECT_EQ(rows[13], line(" TRN source routing hops ............................ K_SRHOPS.CSV"));
  EXPECT_EQ(rows[14], line(" TCP/UDP services, conversations .. - summary .. K_SERVICE.CSV K_CONV.CSV"));
  EXPECT_EQ(rows[15], line(" traffic over time .................................. K_TIME.CSV"));
  EXPECT_EQ(rows[16], line(" protocol mix ....................................... K_PROTO.CSV"));
  EXPECT_EQ(rows[17], line(""));
  EXPECT_EQ(rows[18], line(" Later versions of Korvantel will support file name changes."));
  EXPECT_EQ(rows[20].substr(0, 4), "  \xC8\xCD");
  EXPECT_EQ(rows[23], std::string(24, ' ') + "Not fully implemented, yet.");
  EXPECT_EQ(rows[24], " F1=Help                                          ENTER/ESC=Accept+Close Window");
  EXPECT_EQ(textAttr, Attr(7, 6));
  EXPECT_EQ(noticeAttr, Attr(14, 1));
  EXPECT_EQ(helpPage, "8");
  ASSERT_FALSE(before.empty());
  // Opening and closing the help over this window must restore every cell, colours included, not
  // just the text.
  EXPECT_TRUE(after == before);
  EXPECT_EQ(f.keys.Remaining(), 0u);
}

}  // namespace
}  // namespace kv::test
