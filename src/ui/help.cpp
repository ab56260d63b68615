// The result files window, the help pages with their page header, and the notice line.
#include "ui/help.h"

#include <string_view>

#include "platform/keyboard.h"
#include "ui/help_pages.h"
#include "ui/screen_ops.h"
#include "core/text.h"

namespace kv::ui {
namespace {

namespace key = platform::key;

// Shows two full-screen texts, the list of result files and the numbered help pages, each with a
// loop that reads keys until ENTER or ESC. Both paint the one-row bars first and the framed box
// after them, then place their rows inside the box. The result files window can open the help on
// top of itself, and saves and restores its own screen around that call.
constexpr std::string_view kResultFileRows[] = {
    "",
    " LAN events (duplicate IP/MAC addresses etc.) ....... K_EVENTS.LOG",
    "",
    " ARP table(s) ....................................... K_ARP_1T.CSV",
    " Broadcasts ...................... - chronological .. K_BCASTS.CSV",
    " MAC/IPX/IP/IP6 source nodes ..... - summary ........ K_???_1S.CSV",
    " MAC/IPX/IP/IP6 pairs ............ - chronological .. K_???_1P.CSV",
    " MAC/IPX/IP/IP6 pairs ............ - summary ........ K_???_2P.CSV",
    " duplicate IP  addresses ............................ K_IP_DUP.CSV",
    " duplicate MAC addresses ............................ K_HW_DUP.CSV",
    " TRN source routing hops ............................ K_SRHOPS.CSV",
    " TCP/UDP services, conversations .. - summary .. K_SERVICE.CSV K_CONV.CSV",
    " traffic over time .................................. K_TIME.CSV",
    " protocol mix ....................................... K_PROTO.CSV",
    "",
    " Later versions of Korvantel will support file name changes.",
};

constexpr std::string_view kContactLine = " Korvantel v1.13 * contact, questions and bug reports: see the project README";

void DrawPageHeader(platform::Screen& s, int page) {
  s.SetWindow(1, 3, 80, 3);
  SetColors(s, 11, 1);
  s.ClearWindow();
  s.Write(" Korvantel help page: ");
  for (int i = 1; i <= kHelpPageCount; ++i) {
    s.SetForeground(i == page ? 14 : 1);
    // Cells are three columns apart: page 1 starts at column 22 with its digit at 24, page 2 at 25
    // with its digit at 27.
    s.GoTo(3 * i + 19, 1);
    s.Write("  " + IntToText(i));
  }
  s.SetForeground(1);
  s.GoTo(66, 1);
  s.Write("ENTER/ESC=Menu");
}

void DrawPage(platform::Screen& s, int page) {
  DrawPageHeader(s, page);
  NoticeLine(s, 5);
  ShowKeyHelp(s, 5);
  // Drawn after the bars because each of them leaves a one-row window, in which the page's rows
  // could not be placed.
  DrawFramedBox(s, 2, 5, 79, 22, "Korvantel Help", 0, 11);
  for (const HelpRow& row : HelpPageRows()) {
    if (row.page != page) continue;
    s.GoTo(row.column, row.row);
    for (const HelpPart& part : row.parts) {
      if (part.text.empty()) continue;
      s.SetForeground(part.colour);
      s.Write(part.text);
    }
  }
}

}  // namespace

// Kinds 3 and 5 match the numbers ShowKeyHelp takes for the same two screens; another kind leaves
// row 24 as an empty coloured bar.
void NoticeLine(platform::Screen& s, int kind) {
  s.SetWindow(1, 24, 80, 24);
  SetColors(s, 1, 14);
  s.ClearWindow();
  if (kind == 3) {
    s.GoTo(25, 1);
    s.Write("Not fully implemented, yet.");
  } else if (kind == 5) {
    s.Write(kContactLine);
  }
}

void HelpPages(Program& p, TitleForm form, int startPage) {
  const bool run = form == TitleForm::Run;
  const int rows = p.settings.DisplayLines;
  if (run) {
    // The screen is saved before the switch to 25 lines, and at the end the old line count is set
    // before the window is popped, so the saved picture returns to a screen of its own height.
    PushWindow(p, 1, 1, 80, rows);
    SetTextMode(p, 25);
    DrawTitleBar(p, TitleForm::Configuration);
  }
  int page = startPage == 0 ? 1 : startPage;
  DrawPage(p.screen(), page);
  int shown = page, k = 0;
  do {
    // Drops keys typed while a page was being drawn, so one held key does not race through the
    // pages.
    FlushKeyboard(p);
    k = ReadKeyCode(p);
    // Paging wraps at both ends: UP or LEFT on page 1 goes to the last page. Other keys leave page
    // equal to shown, and nothing is redrawn.
    if (k == key::kUp || k == key::kLeft) page = page == 1 ? kHelpPageCount : page - 1;
    if (k == key::kRight || k == key::kDown) page = page == kHelpPageCount ? 1 : page + 1;
    if (page != shown) {
      DrawPage(p.screen(), page);
      shown = page;
    }
  } while (k != key::kEsc && k != key::kEnter);
  FlushKeyboard(p);
  if (run) {
    SetTextMode(p, rows);
    PopWindow(p);
  }
}

void ResultFilesWindow(Program& p) {
  platform::Screen& s = p.screen();
  DrawTitleBar(p, TitleForm::Configuration);
  ShowKeyHelp(s, 3);
  NoticeLine(s, 3);
  DrawFramedBox(s, 3, 3, 78, 21, "Korvantel Result Files", 6, 14);
  for (int row = 1; row <= static_cast<int>(std::size(kResultFileRows)); ++row) {
    s.GoTo(1, row);
    s.Write(kResultFileRows[row - 1]);
  }
  FlushKeyboard(p);
  for (;;) {
    const int k = ReadKeyCode(p);
    if (k == key::kF1) {
      PushWindow(p, 1, 1, 80, 25);
      // The Configuration form saves no screen itself, hence the push and pop here. The ENTER or
      // ESC that closes the help does not close this window, as the loop reads a new key.
      HelpPages(p, TitleForm::Configuration, 8);
      PopWindow(p);
    }
    if (k == key::kEnter || k == key::kEsc) return;
  }
}

}  // namespace kv::ui
