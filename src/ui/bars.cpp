// Title bar, status line, key-help line and the debug byte display.
#include "ui/bars.h"

#include <algorithm>
#include <charconv>

#include "core/address_text.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"
#include "core/text.h"

namespace kv::ui {
namespace {

// Paints the one-row bars of the 80-column screen and holds the debug pause. The title, key-help
// and status bars each set their own window on the shared screen, so columns count within that row
// and the window stays in force for whatever is written next. StatusLine and ShowByte both end in
// DisplayPause, which in debug mode waits and then runs the waiting keys.
constexpr std::string_view KeyHelpText(int kind) {
  switch (kind) {
    case 0: return " Use arrow keys LEFT/RIGHT to choose function            ENTER/DOWN=Open Window";
    case 1: return " F1=Help  *  Use space bar to change values  *    ENTER/ESC=Accept+Close Window";
    case 3: return " F1=Help                                          ENTER/ESC=Accept+Close Window";
    case 4: return " F1=Help  F2=Config  1/2/3=FrameView  7=TopTalkers                     ESC=Exit";
    case 5: return " Use arrow keys LEFT/RIGHT/UP/DOWN to choose help page           ENTER/ESC=Menu";
    default: return "";
  }
}

}  // namespace

void DrawTitleBar(Program& p, TitleForm form) {
  platform::Screen& s = p.screen();
  s.SetWindow(1, 1, 80, 1);
  SetColors(s, 1, 14);
  s.ClearWindow();
  const bool run = form == TitleForm::Run;
  // With a known LAN kind and a trace count other than 0 the name starts at column 2; otherwise
  // its 15 characters start at column 33, about mid-row.
  if (run && p.run.LanKind != LanKind::Unknown && p.settings.TraceCount != 0)
    s.Write(" ");
  else
    s.GoTo(33, 1);
  s.SetForeground(14);
  s.Write("Korvantel v1.13");
  if (p.run.LanKind == LanKind::Unknown || !run) return;
  s.SetForeground(11);
  std::string text = " * LANdecoder/";
  text += p.run.LanKind == LanKind::Ethernet ? "e" : "tr";
  text += " trace file(s): ";
  const SessionSettings& st = p.settings;
  if (st.MarkedCount == 0)
    text += "<none>";
  else if (st.MarkedCount == 1)
    text += UpperCase(st.CurrentTrace.Name);
  else
    text += "<multiple> / " + UpperCase(st.CurrentTrace.Name);
  // The bar is one row: a name that would reach column 80 is cut and ends in "..".
  const int room = 80 - s.CursorColumn();
  // After a name at the left the cursor is at column 17 and room is 63: a longer text keeps 61
  // characters plus the dots, ending at column 79.
  if (static_cast<int>(text.size()) > room) text = text.substr(0, static_cast<std::size_t>(room - 2)) + "..";
  s.Write(text);
}

void ShowKeyHelp(platform::Screen& s, int kind) {
  const int row = kind == 4 ? s.Rows() : 25;
  s.SetWindow(1, row, 80, row);
  SetColors(s, 0, 12);
  s.ClearWindow();
  s.Write(KeyHelpText(kind));
}

void StatusLine(Program& p, std::string_view text, int colour) {
  PaintStatusLine(p.screen(), text, colour, p.run.frame.FrameNumber);
  // With TargetFrame 500, frames below 500 are painted without the pause and its key handling.
  if (p.settings.TargetFrame != 0 && p.run.frame.FrameNumber < p.settings.TargetFrame) return;
  DisplayPause(p);
}

void PaintStatusLine(platform::Screen& s, std::string_view text, int colour, std::int32_t frameNumber) {
  // Must come before the status window is set, since ShowKeyHelp moves the window and colours to
  // the last row.
  if (frameNumber < 2) ShowKeyHelp(s, 4);
  const int row = s.Rows() - 1;
  s.SetWindow(1, row, 80, row);
  SetColors(s, 1, colour);
  s.ClearWindow();
  // Written in pieces, without building a string: this runs several times per frame.
  char number[16];
  const auto end = std::to_chars(number, number + sizeof number, frameNumber).ptr;
  s.Write(" [");
  s.Write(std::string_view(number, static_cast<std::size_t>(end - number)));
  s.Write("] ");
  // One row: text that would pass the right edge is cut so the row does not scroll away.
  const std::size_t room = 79 - static_cast<std::size_t>(s.CursorColumn() - 1);
  // For frame 5 the prefix takes 5 columns, so 74 characters fit and column 80 stays empty.
  s.Write(text.substr(0, std::min(text.size(), room)));
}

void ShowByte(Program& p, int position, std::uint8_t byte) {
  if (!IsOn(p.settings.ShowDebug) || p.settings.FrameDelay == 0) return;
  platform::Screen& s = p.screen();
  s.GoTo(65, s.CursorRow());
  s.ClearToEndOfLine();
  std::string pos = IntToText(position);
  if (pos.size() < 2) pos = " " + pos;
  s.Write("Byte: " + pos + " (0x" + HexByte(byte) + ")");
  DisplayPause(p);
}

void DisplayPause(Program& p) {
  if (!IsOn(p.settings.ShowDebug)) return;
  WaitSecondsOrKey(p, p.settings.FrameDelay);
  RunKeys(p);
}

}  // namespace kv::ui
