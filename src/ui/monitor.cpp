// The frame monitor: run-time keys, view headings, the decoded view with its hex dump, the list views.
#include "ui/monitor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/address_text.h"
#include "ui/bars.h"
#include "ui/help.h"
#include "ui/menu.h"
#include "ui/parameters.h"
#include "ui/screen_ops.h"
#include "core/text.h"
#include "ui/top_talkers.h"

namespace kv::ui {
namespace {

// Shows the current frame during a run in the view the user has chosen, and handles the keys that
// change the view, open a window or ask to stop. Choosing a list view or the top talkers prepares
// the screen once, after which each frame adds to it; the decoded view redraws its area for every
// frame. Colours and the window are state of the screen object, so many helpers rely on what the
// call before them has set. The list row is kept by the caller between frames, because the cursor
// is parked elsewhere after each line.
constexpr std::uint8_t kLine = 196;  // code page 437 single horizontal line

// The screen's rows during the run (DisplayLines, or fewer when the display has fewer) give the
// tall layout above 25.
bool TallScreen(const platform::Screen& s) { return s.Rows() > 25; }

// Text already as wide as the field comes back whole, not cut: 42 in width 7 gets five blanks in
// front, while an eight-digit number keeps its eight digits.
std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Keeps the row the cursor is on and changes only the column, so the pieces of a row can be placed
// one by one.
void WriteAt(platform::Screen& s, int column, std::string_view text) {
  s.GoTo(column, s.CursorRow());
  s.Write(text);
}

void WriteLines(platform::Screen& s, int count) {
  for (int i = 0; i < count; ++i) s.WriteChar(kLine);
}

// A row of view 1: label at column 2, sub-label at 10, "= " and the value at 28, and a
// continuation ">> " with the name at 70; a name too long for the row wraps to the next one.
void DecodeRow(platform::Screen& s, std::string_view label, std::string_view subLabel, std::string_view value,
               std::string_view more = {}) {
  WriteAt(s, 2, label);
  if (!subLabel.empty()) WriteAt(s, 10, subLabel);
  WriteAt(s, 28, "= ");
  s.Write(value);
  if (!more.empty()) {
    WriteAt(s, 70, ">> ");
    s.Write(more);
  }
  s.LineEnd();
}

// A routing row of view 1: "MAC" at column 2, sub-label at 30, ": " and the value at 45.
void RoutingRow(platform::Screen& s, std::string_view subLabel, std::string_view value) {
  WriteAt(s, 2, "MAC");
  WriteAt(s, 30, subLabel);
  WriteAt(s, 45, ": ");
  s.Write(value);
  s.LineEnd();
}

std::string Num(std::int64_t n) { return IntToText(n); }

void MacRows(platform::Screen& s, const DecodedFrame& d, LanKind lan) {
  s.SetForeground(11);
  DecodeRow(s, "MAC", "Header Length", Num(d.frame.MAC_HdrLen));
  DecodeRow(s, "MAC", "Address: Destin", d.texts.MAC_DestinText);
  DecodeRow(s, "MAC", "Address: Source", d.texts.MAC_SourceText);
  if (IsOn(d.frame.SR_Present)) {
    WriteAt(s, 2, "MAC");
    WriteAt(s, 10, "Source Routing");
    WriteAt(s, 28, "= RIF Length");
    WriteAt(s, 45, ": ");
    s.Write(Num(d.frame.RIF_Length));
    s.LineEnd();
    RoutingRow(s, "Type ", d.frame.SR_Type);
    RoutingRow(s, "Hops", Num(d.frame.SR_Hops) + " Hops");
    RoutingRow(s, "Direction", d.frame.SR_Direction);
    RoutingRow(s, "LFSize", Num(d.frame.SR_LFSize));
    if (d.frame.SR_Hops > 0) {
      // A route over n hops touches n + 1 rings, so 3 hops give 4 rows. The limit of 8 keeps the
      // index into SR_Bridge and SR_Ring at 7 or less, whatever hop count the frame claims.
      const int designators = std::min(d.frame.SR_Hops + 1, 8);
      for (int j = 1; j <= designators; ++j) {
        const std::size_t i = static_cast<std::size_t>(j - 1);
        RoutingRow(s, "Bridge/Ring " + Num(j), Num(d.kept.SR_Bridge[i]) + "/" + Num(d.kept.SR_Ring[i]));
      }
    }
  } else if (lan == LanKind::TokenRing) {
    WriteAt(s, 2, "MAC");
    WriteAt(s, 30, "Source Routing = N/A");
    s.LineEnd();
  }
}

void ProtocolRows(platform::Screen& s, const DecodedFrame& d) {
  const std::string_view l3 = d.frame.L3_Protocol;
  // One buffer serves all the composed rows, because DecodeRow writes each value out before the
  // next Compose call.
  TextBuffer text;
  if (!d.frame.DLC_Kind.empty()) {
    s.SetForeground(14);
    DecodeRow(s, "DLC", d.frame.DLC_Kind, l3, l3);
  }
  s.SetForeground(9);
  if (IsOn(d.frame.ARP_Flag)) {
    DecodeRow(s, l3, "OpCode", Compose(text, {Num(d.frame.ARP_OpCode), " = ", d.frame.ARP_OpText}));
    DecodeRow(s, l3, "Address: Source", Compose(text, {d.texts.ARP_SenderHwText, " = ", d.texts.ARP_SenderIpText}));
    DecodeRow(s, l3, "Address: Destin", Compose(text, {d.texts.ARP_TargetHwText, " = ", d.texts.ARP_TargetIpText}));
    s.SetForeground(7);
  }
  if (IsOn(d.frame.IP_Flag)) {
    s.SetForeground(9);
    DecodeRow(s, l3, "Version", Num(d.kept.IP_Version));
    // The IPv4 header gives its length in 32-bit words, so 5 words are shown as 20 bytes.
    DecodeRow(s, l3, "Header Length", Num(d.kept.IP_HdrWords * 4));
    DecodeRow(s, l3, "Protocol", Num(d.frame.IP_ProtoNum), d.frame.IP_ProtoName);
    DecodeRow(s, l3, "Address: Source", d.texts.IP_SourceText);
    DecodeRow(s, l3, "Address: Destin", d.texts.IP_DestinText);
  }
  // An IPv6 address text has at most 39 characters: from column 30 it ends by column 68, on its
  // own row, before the continuation column.
  if (IsOn(d.frame.IP6_Flag)) {
    s.SetForeground(9);
    DecodeRow(s, l3, "Header Length", Num(d.frame.IP6_HdrLen));
    DecodeRow(s, l3, "Protocol", Num(d.frame.IP6_NextHeader), d.frame.L4_Protocol);
    DecodeRow(s, l3, "Address: Source", d.texts.IP6_SourceText);
    DecodeRow(s, l3, "Address: Destin", d.texts.IP6_DestinText);
  }
  if (IsOn(d.frame.IPX_Flag)) {
    s.SetForeground(9);
    DecodeRow(s, l3, "Packet Type", Num(d.frame.IPX_PacketType), d.frame.IPX_TypeName);
    DecodeRow(s, l3, "Address: Destin", Compose(text, {d.texts.IPX_DestinNetText, " : ", d.texts.IPX_DestinNodeText}));
    DecodeRow(s, l3, "Address: Source", Compose(text, {d.texts.IPX_SourceNetText, " : ", d.texts.IPX_SourceNodeText}));
  }
}

// TCP flags as letters, in the order FIN SYN RST PSH ACK URG ECE CWR ("SA" a SYN with ACK), "-"
// for none.
std::string TcpFlagLetters(std::uint8_t flags) {
  static constexpr char kLetters[] = "FSRPAUEC";
  std::string out;
  // Bit 0 is FIN, so the position in kLetters is the bit number. Flags of 24 have bits 3 and 4 set
  // and give "PA".
  for (int bit = 0; bit < 8; ++bit)
    if (flags & (1 << bit)) out += kLetters[bit];
  return out.empty() ? "-" : out;
}

// The TCP or UDP row: the ports, TCP's flags beside its label, sequence and acknowledgement
// numbers, UDP's length. Written only when it and the two closing rows fit the view's window,
// so that the row never scrolls the frame's first rows away.
void Layer4Row(platform::Screen& s, const DecodedFrame& d) {
  if (d.frame.L4_Kind == L4Kind::None) return;
  // On a 25-row screen the view's window is rows 2 to 23, which is 22 rows high. With the cursor
  // on row 20 the check gives 22 and the row is written; on row 21 it gives 23 and the row is left
  // out.
  if (s.CursorRow() + 2 > s.State().y2 - s.State().y1 + 1) return;
  TextBuffer text;
  const std::string ports = Num(d.frame.L4_SourcePort) + " > " + Num(d.frame.L4_DestinPort);
  s.SetForeground(10);
  if (d.frame.L4_Kind == L4Kind::Tcp)
    DecodeRow(s, "TCP", "Ports [" + TcpFlagLetters(d.frame.TCP_Flags) + "]",
              Compose(text, {ports, "  Seq ", Num(d.frame.TCP_Seq), "  Ack ", Num(d.frame.TCP_Ack)}));
  else
    DecodeRow(s, "UDP", "Ports", Compose(text, {ports, "  Length ", Num(d.frame.UDP_Length)}));
}

// The list window of views 2 and 3 with the cursor on the list row; a list row left from a
// taller screen goes to the window's last row.
void StartListLine(platform::Screen& s, int background, int& listRow, std::int32_t frameNumber) {
  // The window is set for each line because EndListLine leaves a one-cell window behind. It starts
  // below the heading, so scrolling does not move the heading. With 25 rows it covers rows 4 to
  // 22, and a list row of 40 kept from a 50-row screen is brought down to 19.
  s.SetWindow(1, 4, 80, s.Rows() - 3);
  SetColors(s, background, 15);
  const int height = s.State().y2 - s.State().y1 + 1;
  listRow = std::clamp(listRow, 1, height);
  s.GoTo(2, listRow);
  s.Write(RightAligned(IntToText(frameNumber), 7));
}

void WriteAddressPair(platform::Screen& s, std::string_view destination, std::string_view source) {
  WriteAt(s, 11, destination);
  s.SetForeground(14);
  WriteAt(s, 28, " < ");
  s.SetForeground(15);
  WriteAt(s, 31, source);
}

void WriteContinuation(platform::Screen& s, std::string_view text) {
  s.SetForeground(11);
  WriteAt(s, 62, "> ");
  s.SetForeground(15);
  WriteAt(s, 65, text);
}

void EndListLine(platform::Screen& s, int& listRow) {
  s.LineEnd();
  // The row has to be read before the window changes, as it counts from the top of the list
  // window. At the bottom it stays on the last row, and later lines scroll the list.
  listRow = s.CursorRow();
  s.SetWindow(1, 2, 1, 2);
}

void ListHeading(platform::Screen& s, int& listRow, std::string_view heading) {
  s.SetWindow(1, 2, 80, s.Rows() - 2);
  SetColors(s, 0, 15);
  s.ClearWindow();
  s.SetWindow(1, 3, 80, 4);
  SetColors(s, 0, 14);
  s.ClearWindow();
  s.Write(heading);
  SetColors(s, 0, 11);
  s.Write("    ");
  WriteLines(s, 24);
  listRow = 1;
  ShowKeyHelp(s, 4);
}

// The two counts balance titles of different length: 10 + 2 + 28 + 7 for the MAC heading and 10 +
// 3 + 26 + 8 for the IP heading both give 47 characters, so what ListHeading writes after them
// starts in the same column.
std::string Heading(std::string_view title, int before, int after) {
  std::string text = " Frame #  ";
  text.append(static_cast<std::size_t>(before), static_cast<char>(kLine));
  text.append(title);
  text.append(static_cast<std::size_t>(after), static_cast<char>(kLine));
  return text;
}

}  // namespace

void RunKeys(Program& p) {
  // An extended key arrives as 0 and then its second code. The 0 falls to the default case, and
  // the next pass reads the 59 or 60 that opens help or the parameters.
  while (p.os.KeyWaiting()) {
    const int k = ReadKey(p);
    switch (k) {
      case 27:
        // This only records the request; the loop goes on, and whoever drives the run has to look
        // at StopRequest.
        if (ConfirmExit(p)) p.run.StopRequest = Switch::On;
        FlushKeyboard(p);
        break;
      case 59:
        HelpPages(p, TitleForm::Run, 1);
        break;
      case 60:
        SessionParametersWindow(p, TitleForm::Run);
        break;
      case '1':
        // No heading is drawn here, since DrawDecodedFields clears and fills its area with the
        // next frame.
        p.monitor.CurrentView = 1;
        break;
      case '2':
      case '3':
      case '7':
        p.monitor.CurrentView = k - '0';
        FrameViewHeader(p);
        break;
      default:
        break;
    }
  }
  FlushKeyboard(p);
}

void FrameViewHeader(Program& p) {
  DrawTitleBar(p, TitleForm::Run);
  switch (p.monitor.CurrentView) {
    case 2:
      ListHeading(p.screen(), p.monitor.ListRow, Heading("Destination MAC < Source MAC", 2, 7));
      break;
    case 3:
      ListHeading(p.screen(), p.monitor.ListRow, Heading("Destination IP < Source IP", 3, 8));
      break;
    case 7: {
      platform::Screen& s = p.screen();
      s.SetWindow(1, 2, 80, s.Rows() - 3);
      SetColors(s, 0, 15);
      s.ClearWindow();
      // The number of talker lines is fixed when the view is prepared, so FrameViewHeader must run
      // again after the screen's row count changes.
      p.monitor.TopTalkerLines = TallScreen(s) ? 15 : 7;
      p.monitor.TalkerRefreshCount = 0;
      break;
    }
    default:
      break;
  }
}

void ShowFrameView(Program& p) {
  ListLine line;
  switch (p.monitor.CurrentView) {
    case 1:
      DecodeView(p);
      break;
    case 2:
    case 3:
      // A frame with no line for this view leaves both the screen and the list row as they were.
      if (TakeListLine(p.run.frame, p.run.decoded, p.monitor.CurrentView, line))
        PaintListLine(p.screen(), p.settings.BackgroundColor, p.monitor.ListRow, p.monitor.CurrentView, line);
      break;
    case 7:
      ShowTopTalkers(p);
      break;
    default:
      break;
  }
}

void DecodeView(Program& p) {
  // The fields must come first: drawing them clears the rows the hex dump is written to, for
  // example rows 20 to 23 of a 25-row screen.
  DrawDecodedFields(p.screen(), p.settings.BackgroundColor, p.run.frame, p.run.decoded, p.run.LanKind);
  DisplayPause(p);
  DrawHexDump(p.screen(), IsOn(p.settings.ShowHexDump), p.run.frame, p.run.decoded);
}

void DrawDecodedFields(platform::Screen& s, int background, const FrameRecord& f, const DecodedFrame& d, LanKind lan) {
  s.SetWindow(1, 2, 80, s.Rows() - 2);
  s.SetBackground(background);
  s.ClearWindow();
  s.SetForeground(12);
  if (TallScreen(s)) s.LineEnd();

  DecodeRow(s, "Frame", "#", Num(f.FrameNumber));
  TextBuffer text;
  // The captured length is shown only when it is shorter than the frame: 96 bytes kept of 1514
  // give "1514 * Frame Slice = 96".
  const std::string slice = f.SliceLength < f.FrameLength ? Num(f.SliceLength) : std::string();
  DecodeRow(s, "Frame   Length", {},
            Compose(text, {Num(f.FrameLength), " ", slice.empty() ? "" : "* Frame Slice = ", slice}));
  MacRows(s, d, lan);
  ProtocolRows(s, d);
  Layer4Row(s, d);

  s.SetForeground(4);
  s.LineEnd();
  WriteAt(s, 2, "< No more decodes available / subject to development. >");
}

void DrawHexDump(platform::Screen& s, bool hexDump, const FrameRecord& f, const DecodedFrame& d) {
  if (hexDump) {
    const int rows = s.Rows();
    // The dump takes four rows: 20 to 23 on a 25-row screen, 44 to 47 on a 50-row one.
    const int top = TallScreen(s) ? rows - 6 : rows - 5;
    // The full width is cleared first, so that no decoded text remains in the margins beside the
    // narrower dump window.
    s.SetWindow(1, top, 80, top + 3);
    s.ClearWindow();
    s.SetWindow(3, top, 78, top + 3);
    SetColors(s, 0, 7);
    s.ClearWindow();

    const int mac = d.frame.MAC_HdrLen;
    // Each limit is the running sum of the header lengths, so the colours below change where one
    // header ends. With lengths 14, 3 and 20, bytes 1 to 14 get colour 11, 15 to 17 get 14, 18 to
    // 37 get 9 and the rest 7, the first three matching the MAC, DLC and layer 3 rows above.
    const int dlc = mac + d.frame.DLC_HdrLen;
    const int l3 = dlc + d.frame.L3_HdrLen;
    const int count = std::max(1, std::min<int>(f.SliceLength, 96));
    for (int k = 1; k <= count; ++k) {
      s.SetForeground(k <= mac ? 11 : k <= dlc ? 14 : k <= l3 ? 9 : 7);
      s.WriteChar(' ');
      s.Write(HexByte(f.Byte(k - 1)));
      // This is tested before the multiple of 8, because 24 is one too and needs a new row, not a
      // gap. A row takes 24 * 3 + 2 = 74 of the 76 columns. After byte 96 there is no line end, as
      // it would scroll the first dump row out of the window.
      if (k % 24 == 0) {
        if (k != 96) s.LineEnd();
      } else if (k % 8 == 0) {
        s.WriteChar(' ');
      }
    }
  }
  s.SetForeground(7);
}

bool TakeListLine(const FrameRecord& f, const DecodedFrame& d, int view, ListLine& line) {
  line.frameNumber = f.FrameNumber;
  if (view == 2) {
    line.destination = d.texts.MAC_DestinText;
    line.source = d.texts.MAC_SourceText;
    line.kind = d.frame.DLC_Kind;
    line.protocol = d.frame.L3_Protocol;
    return true;
  }
  line.arp = IsOn(d.frame.ARP_Flag);
  // The IP list takes ARP and IPv4 frames only; an IPv6 frame sets neither flag tested here and
  // gets no line. For ARP the target stands as destination and the sender as source.
  if (!line.arp && !IsOn(d.frame.IP_Flag)) return false;
  line.destination = line.arp ? d.texts.ARP_TargetIpText : d.texts.IP_DestinText;
  line.source = line.arp ? d.texts.ARP_SenderIpText : d.texts.IP_SourceText;
  line.ipName = d.frame.IP_ProtoName;
  return true;
}

void PaintListLine(platform::Screen& s, int background, int& listRow, int view, const ListLine& line) {
  StartListLine(s, background, listRow, line.frameNumber);
  WriteAddressPair(s, line.destination, line.source);
  if (view == 2) {
    // The question mark is overwritten by the DLC kind and stays visible only when that text is
    // empty.
    WriteAt(s, 52, "?");
    WriteAt(s, 52, line.kind);
    WriteContinuation(s, line.protocol);
  } else if (line.arp) {
    WriteAt(s, 52, "ARP");
  } else {
    WriteAt(s, 52, "IP");
    WriteContinuation(s, line.ipName);
  }
  EndListLine(s, listRow);
}

}  // namespace kv::ui
