// The frame monitor drawn directly: the decoded view, the hex dump, the MAC and IP lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/program_steps.h"
#include "ui/run_support.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"

namespace kv::test {
namespace {

// Closing line of the decoded view. The tests below expect it two rows under the last decoded row,
// with one blank row between.
const std::string kNoMore = "< No more decodes available / subject to development. >";

// An Ethernet frame record of `slice` stored bytes whose byte k (from 1) holds k.
void FillFrame(Program& p, int number, int slice, int length) {
  // Stored bytes and frame length are set apart, so a caller can build a cut frame such as 128
  // stored bytes of 1514.
  p.run.frame.FrameNumber = number;
  p.run.frame.SliceLength = slice;
  p.run.frame.FrameLength = length;
  // Byte k sits at index k - 1 and holds k, so a dump cell names its own position: byte 13 shows
  // as 0D. A slice of 0 writes nothing and leaves bytes from an earlier call in place.
  for (int i = 0; i < slice; ++i) p.run.frame.FrameBytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
}

// The header lengths 12, 2 and 20 put the layer borders after bytes 12, 14 and 34 of the 60; the
// dump colours are checked against these borders. The 5 header words come out in the view as 20
// bytes.
void EthernetIp(Program& p) {
  p.run.LanKind = LanKind::Ethernet;
  FillFrame(p, 12, 60, 60);
  DecodedFrame& d = p.run.decoded;
  d.frame.MAC_HdrLen = 12;
  d.frame.DLC_HdrLen = 2;
  d.frame.L3_HdrLen = 20;
  d.texts.MAC_DestinText = "00-00-0C-01-02-03";
  d.texts.MAC_SourceText = "08-00-20-0A-0B-0C";
  d.frame.DLC_Kind = "EtherType";
  d.frame.L3_Protocol = "IP";
  d.frame.IP_Flag = Switch::On;
  d.kept.IP_Version = 4;
  d.kept.IP_HdrWords = 5;
  d.frame.IP_ProtoNum = 6;
  d.frame.IP_ProtoName = "TCP";
  d.texts.IP_SourceText = "10.1.1.1";
  d.texts.IP_DestinText = "10.1.1.2";
}

// One hop goes with two designators, 1/1 and 1/2, because a route names one ring more than it
// crosses bridges. Tests that change SR_Hops afterwards rely on the rest of this record staying as
// it is.
void TokenRingTwoDesignators(Program& p) {
  p.run.LanKind = LanKind::TokenRing;
  FillFrame(p, 3, 40, 40);
  DecodedFrame& d = p.run.decoded;
  d.frame.MAC_HdrLen = 20;
  d.frame.DLC_HdrLen = 3;
  d.texts.MAC_DestinText = "C0-00-00-00-00-80";
  d.texts.MAC_SourceText = "10-00-5A-01-02-03";
  d.frame.SR_Present = Switch::On;
  d.frame.RIF_Length = 6;
  d.frame.SR_Type = "NSB";
  d.frame.SR_Hops = 1;
  d.frame.SR_Direction = "forward";
  d.frame.SR_LFSize = 4472;
  d.kept.SR_Bridge = {1, 1};
  d.kept.SR_Ring = {1, 2};
  d.frame.DLC_Kind = "LLC";
  d.frame.L3_Protocol = "NetBIOS";
}

// Sets the ARP fields and leaves the other decoded fields untouched, so a caller that reuses a
// program must clear the decoded record first, as ListRun::Frame does.
void EthernetArp(Program& p) {
  p.run.LanKind = LanKind::Ethernet;
  FillFrame(p, 5, 60, 60);
  DecodedFrame& d = p.run.decoded;
  d.frame.MAC_HdrLen = 12;
  d.frame.DLC_HdrLen = 2;
  d.texts.MAC_DestinText = "FF-FF-FF-FF-FF-FF";
  d.texts.MAC_SourceText = "08-00-20-0A-0B-0C";
  d.frame.DLC_Kind = "EtherType";
  d.frame.L3_Protocol = "ARP";
  d.frame.ARP_Flag = Switch::On;
  d.frame.ARP_OpCode = 1;
  d.frame.ARP_OpText = "ARP Request";
  d.texts.ARP_SenderHwText = "08-00-20-0A-0B-0C";
  d.texts.ARP_SenderIpText = "192.168.0.1";
  d.texts.ARP_TargetHwText = "00-00-00-00-00-00";
  d.texts.ARP_TargetIpText = "192.168.0.254";
}

// A frame of 1514 bytes with 128 stored. The difference makes the length row add the slice, and
// 128 is also more than the dump can show.
void EthernetIpxSlice(Program& p) {
  p.run.LanKind = LanKind::Ethernet;
  FillFrame(p, 7, 128, 1514);
  DecodedFrame& d = p.run.decoded;
  d.frame.MAC_HdrLen = 12;
  d.frame.DLC_HdrLen = 2;
  d.frame.L3_HdrLen = 30;
  d.texts.MAC_DestinText = "FF-FF-FF-FF-FF-FF";
  d.texts.MAC_SourceText = "00-1B-21-00-00-07";
  d.frame.DLC_Kind = "Novell";
  d.frame.L3_Protocol = "IPX";
  d.frame.IPX_Flag = Switch::On;
  d.frame.IPX_PacketType = 17;
  d.frame.IPX_TypeName = "NetWare";
  d.texts.IPX_DestinNetText = "00000001";
  d.texts.IPX_DestinNodeText = "FF-FF-FF-FF-FF-FF";
  d.texts.IPX_SourceNetText = "0000ABCD";
  d.texts.IPX_SourceNodeText = "00-1B-21-00-00-07";
}

// Addresses of the longest text form (39 characters), so that they show how the row holds them.
void EthernetIp6(Program& p) {
  p.run.LanKind = LanKind::Ethernet;
  FillFrame(p, 9, 94, 94);
  DecodedFrame& d = p.run.decoded;
  d.frame.MAC_HdrLen = 12;
  d.frame.DLC_HdrLen = 2;
  d.frame.L3_HdrLen = 40;
  d.texts.MAC_DestinText = "33-33-00-00-00-01";
  d.texts.MAC_SourceText = "08-00-20-0A-0B-0C";
  d.frame.DLC_Kind = "EtherType";
  d.frame.L3_Protocol = "IPv6";
  d.frame.IP6_Flag = Switch::On;
  // Kept different from L3_HdrLen, 40, to tell which of the two the view prints: the expected row
  // says 48.
  d.frame.IP6_HdrLen = 48;
  d.frame.IP6_NextHeader = 58;
  d.frame.L4_Protocol = "ICMPv6";
  // The value starts with "= " at column 28, so the 39 characters fill columns 30 to 68 and end
  // just before column 70, where the names after ">>" begin.
  d.texts.IP6_SourceText = "2001:db80:1234:5678:9abc:def0:1234:5678";
  d.texts.IP6_DestinText = "fe80:ffff:ffff:ffff:ffff:ffff:ffff:ffff";
}

// One row of the decoded view as it stands on a 25-row screen. The text runs from column 1 with
// its trailing blanks cut, so its size is also the column of its last character.
struct ExpectedRow {
  int row;
  int colour;  // -1: an empty row, only its background counts
  std::string text;
};

// Fills a fresh program for each frame kind and screen height, draws the view once and compares
// the listed rows. A case may leave out rows that an earlier case already covers, such as the
// frame number row.
TEST(DecodeView, RowsColumnsAndColoursOfEachFrameKind) {
  struct Case {
    const char* name;
    std::function<void(Program&)> fill;
    std::vector<ExpectedRow> rows;
  } cases[] = {
      {"Ethernet IP",
       EthernetIp,
       {{2, 12, Cols({{2, "Frame"}, {10, "#"}, {28, "= 12"}})},
        {3, 12, Cols({{2, "Frame   Length"}, {28, "= 60"}})},
        {4, 11, Cols({{2, "MAC"}, {10, "Header Length"}, {28, "= 12"}})},
        {5, 11, Cols({{2, "MAC"}, {10, "Address: Destin"}, {28, "= 00-00-0C-01-02-03"}})},
        {6, 11, Cols({{2, "MAC"}, {10, "Address: Source"}, {28, "= 08-00-20-0A-0B-0C"}})},
        {7, 14, Cols({{2, "DLC"}, {10, "EtherType"}, {28, "= IP"}, {70, ">> IP"}})},
        {8, 9, Cols({{2, "IP"}, {10, "Version"}, {28, "= 4"}})},
        {9, 9, Cols({{2, "IP"}, {10, "Header Length"}, {28, "= 20"}})},
        {10, 9, Cols({{2, "IP"}, {10, "Protocol"}, {28, "= 6"}, {70, ">> TCP"}})},
        {11, 9, Cols({{2, "IP"}, {10, "Address: Source"}, {28, "= 10.1.1.1"}})},
        {12, 9, Cols({{2, "IP"}, {10, "Address: Destin"}, {28, "= 10.1.1.2"}})},
        {13, -1, ""},
        {14, 4, Cols({{2, kNoMore}})}}},
      {"Token Ring with two route designators",
       TokenRingTwoDesignators,
       {{3, 12, Cols({{2, "Frame   Length"}, {28, "= 40"}})},
        {4, 11, Cols({{2, "MAC"}, {10, "Header Length"}, {28, "= 20"}})},
        {7, 11, Cols({{2, "MAC"}, {10, "Source Routing"}, {28, "= RIF Length"}, {45, ": 6"}})},
        {8, 11, Cols({{2, "MAC"}, {30, "Type"}, {45, ": NSB"}})},
        {9, 11, Cols({{2, "MAC"}, {30, "Hops"}, {45, ": 1 Hops"}})},
        {10, 11, Cols({{2, "MAC"}, {30, "Direction"}, {45, ": forward"}})},
        {11, 11, Cols({{2, "MAC"}, {30, "LFSize"}, {45, ": 4472"}})},
        {12, 11, Cols({{2, "MAC"}, {30, "Bridge/Ring 1"}, {45, ": 1/1"}})},
        {13, 11, Cols({{2, "MAC"}, {30, "Bridge/Ring 2"}, {45, ": 1/2"}})},
        {14, 14, Cols({{2, "DLC"}, {10, "LLC"}, {28, "= NetBIOS"}, {70, ">> NetBIOS"}})},
        {15, -1, ""},
        {16, 4, Cols({{2, kNoMore}})}}},
      {"Ethernet ARP",
       EthernetArp,
       {{7, 14, Cols({{2, "DLC"}, {10, "EtherType"}, {28, "= ARP"}, {70, ">> ARP"}})},
        {8, 9, Cols({{2, "ARP"}, {10, "OpCode"}, {28, "= 1 = ARP Request"}})},
        {9, 9, Cols({{2, "ARP"}, {10, "Address: Source"}, {28, "= 08-00-20-0A-0B-0C = 192.168.0.1"}})},
        {10, 9, Cols({{2, "ARP"}, {10, "Address: Destin"}, {28, "= 00-00-00-00-00-00 = 192.168.0.254"}})},
        {11, -1, ""},
        {12, 4, Cols({{2, kNoMore}})}}},
      {"Ethernet IPv6, addresses of 39 characters",
       EthernetIp6,
       {{7, 14, Cols({{2, "DLC"}, {10, "EtherType"}, {28, "= IPv6"}, {70, ">> IPv6"}})},
        {8, 9, Cols({{2, "IPv6"}, {10, "Header Length"}, {28, "= 48"}})},
        {9, 9, Cols({{2, "IPv6"}, {10, "Protocol"}, {28, "= 58"}, {70, ">> ICMPv6"}})},
        {10, 9, Cols({{2, "IPv6"}, {10, "Address: Source"}, {28, "= 2001:db80:1234:5678:9abc:def0:1234:5678"}})},
        {11, 9, Cols({{2, "IPv6"}, {10, "Address: Destin"}, {28, "= fe80:ffff:ffff:ffff:ffff:ffff:ffff:ffff"}})},
        {12, -1, ""},
        {13, 4, Cols({{2, kNoMore}})}}},
      {"Ethernet IPX, sliced",
       EthernetIpxSlice,
       {{3, 12, Cols({{2, "Frame   Length"}, {28, "= 1514 * Frame Slice = 128"}})},
        {7, 14, Cols({{2, "DLC"}, {10, "Novell"}, {28, "= IPX"}, {70, ">> IPX"}})},
        {8, 9, Cols({{2, "IPX"}, {10, "Packet Type"}, {28, "= 17"}, {70, ">> NetWare"}})},
        {9, 9, Cols({{2, "IPX"}, {10, "Address: Destin"}, {28, "= 00000001 : FF-FF-FF-FF-FF-FF"}})},
        {10, 9, Cols({{2, "IPX"}, {10, "Address: Source"}, {28, "= 0000ABCD : 00-1B-21-00-00-07"}})},
        {11, -1, ""},
        {12, 4, Cols({{2, kNoMore}})}}},
  };
  for (const Case& c : cases) {
    // One table serves both heights. The row numbers are those of 25 rows and are moved down by
    // one for 50.
    for (int rows : {25, 50}) {
      // 9 is binary 1001, so its low three bits give 1, and the attributes below carry 0x10 as
      // their background part.
      ProgramFixture f({"-C:9"});  // stored as 9, shown as its low three bits: blue
      Program& p = f.p();
      ui::SetTextMode(p, rows);
      c.fill(p);
      ui::DecodeView(p);
      // 50 rows start with an empty line.
      const int shift = rows == 50 ? 1 : 0;
      if (shift) { EXPECT_EQ(f.Trimmed(2), "") << c.name; }
      for (const ExpectedRow& e : c.rows) {
        // For example, the closing line of the IP case is on row 14 in 25 rows and on row 15 in
        // 50.
        const int row = e.row + shift;
        EXPECT_EQ(f.Trimmed(row), e.text) << c.name << ", " << rows << " rows, row " << row;
        if (e.colour < 0) {
          // The mask 0x70 picks the background bits of the attribute. The text colour of a blank
          // row cannot be seen and is not compared.
          EXPECT_EQ(f.AttrAt(2, row) & 0x70, 0x10) << c.name << ", " << rows << " rows, row " << row;
          continue;
        }
        // Column 2 holds the first letter of the row; the check after it takes the last letter, so
        // a change of colour at either end of the row shows up.
        EXPECT_EQ(f.AttrAt(2, row), Attr(e.colour, 1)) << c.name << ", " << rows << " rows, row " << row;
        {
          EXPECT_EQ(f.AttrAt(static_cast<int>(e.text.size()), row), Attr(e.colour, 1)) << c.name << ", row " << row;
        }
      }
      // Column 80 lies beyond the texts of the upper rows, so its background can come from
      // clearing the view but not from writing a row.
      EXPECT_EQ(f.AttrAt(80, 2) & 0x70, 0x10) << "the view is cleared in the background colour";
    }
  }
}

// Starts from the same routed frame and changes the network kind, the routing switch and the hop
// count. The rows are then counted over the screen instead of being looked up at fixed places.
TEST(DecodeView, TokenRingRoutingRowsAndTheirAbsence) {
  struct Case {
    const char* name;
    std::string lan;
    std::string present;
    int hops;
    int designatorRows;
    bool notAvailable;
  } cases[] = {
      {"no designators", "TOK", "ON", 0, 0, false},
      {"hops 12 show at most 8", "TOK", "ON", 12, 8, false},
      {"no routing field", "TOK", "OFF", 0, 0, true},
      {"Ethernet", "ETH", "OFF", 0, 0, false},
  };
  // No hops means no designator rows. Otherwise the expected number is hops + 1 with a limit of 8,
  // so 12 hops give 8 rows and not 13.
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    ui::SetTextMode(p, 50);
    TokenRingTwoDesignators(p);
    // Must follow the fill, which has already set Token Ring, routing on and one hop; in the other
    // order the fill would undo the case's values.
    p.run.LanKind = LanKindOf(c.lan);
    p.run.decoded.frame.SR_Present = SwitchFrom(c.present);
    p.run.decoded.frame.SR_Hops = static_cast<std::uint8_t>(c.hops);
    ui::DecodeView(p);
    int designators = 0, notAvailable = 0, routing = 0;
    for (int row = 2; row <= 48; ++row) {
      // The blank after "Ring" is the twelfth character, and the designator number follows it.
      if (f.Text(30, row, 12) == "Bridge/Ring ") ++designators;
      if (f.Trimmed(row) == Cols({{2, "MAC"}, {30, "Source Routing = N/A"}})) ++notAvailable;
      // With a routing field this title stands at column 10, while the "N/A" form has it at column
      // 30, so one row cannot count for both.
      if (f.Text(10, row, 14) == "Source Routing") ++routing;
    }
    EXPECT_EQ(designators, c.designatorRows) << c.name;
    EXPECT_EQ(notAvailable, c.notAvailable ? 1 : 0) << c.name;
    // Ethernet expects neither form: a network without source routing is not told that the field
    // is missing.
    EXPECT_EQ(routing, c.present == "ON" ? 1 : 0) << c.name;
    // The first designator is on row 12 in 25 rows and so on row 13 in 50, which puts the eighth
    // on row 20.
    if (c.designatorRows == 8) { EXPECT_EQ(f.Text(30, 20, 13), "Bridge/Ring 8") << f.Dump(); }
  }
}

// An empty DLC_Kind alone drops the DLC row, although L3_Protocol still says ARP. With the ARP
// flag off as well, the view ends after the MAC rows 4 to 6, so row 7 is the blank and row 8 the
// closing line.
TEST(DecodeView, NoDlcRowWhenTheClassificationFoundNothing) {
  ProgramFixture f;
  Program& p = f.p();
  ui::SetTextMode(p, 25);
  EthernetArp(p);
  p.run.decoded.frame.DLC_Kind = "";
  p.run.decoded.frame.ARP_Flag = Switch::Off;
  ui::DecodeView(p);
  EXPECT_EQ(f.Trimmed(7), "");
  EXPECT_EQ(f.Trimmed(8), Cols({{2, kNoMore}}));
}

// A name that does not fit before column 80 has to run on at column 1 of the next row, and the
// decoded row after it must not overwrite that rest.
TEST(DecodeView, LongNamesAfterColumn70AreWrittenWhole) {
  struct Case {
    const char* name;
    std::function<void(Program&)> fill;
    int row;
    std::string continuation;  // from column 70, over the row's end if need be
    std::string nextRow;       // the following decoded row, intact below the name
  } cases[] = {
      {"DLC row, name up to column 80",
       [](Program& p) {
         EthernetIp(p);
         p.run.decoded.frame.L3_Protocol = "LAN_Mgmt";
       },
       7, ">> LAN_Mgmt", Cols({{2, "LAN_Mgmt"}, {10, "Version"}, {28, "= 4"}})},
      {"IP protocol name past column 80",
       [](Program& p) {
         EthernetIp(p);
         p.run.decoded.frame.IP_ProtoNum = 4;
         p.run.decoded.frame.IP_ProtoName = "(unassigned)";
       },
       10, ">> (unassigned)", Cols({{2, "IP"}, {10, "Address: Source"}, {28, "= 10.1.1.1"}})},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    ui::SetTextMode(p, 25);
    c.fill(p);
    ui::DecodeView(p);
    // Columns 70 to 80 hold 11 characters. ">> LAN_Mgmt" has exactly 11 and wraps nothing; ">>
    // (unassigned)" has 15, so 4 go to the next row.
    const int onRow = std::min<int>(11, static_cast<int>(c.continuation.size()));
    const int wrapped = static_cast<int>(c.continuation.size()) - onRow;
    EXPECT_EQ(f.Text(70, c.row, onRow) + f.Text(1, c.row + 1, wrapped), c.continuation) << c.name << "\n" << f.Dump();
    int next = 0;
    // The wrap can push the following row down, so it is searched for instead of being expected at
    // a fixed place. The search stops at row 19 because the dump begins on row 20; if nothing is
    // found, next stays 0 and the check below fails.
    for (int row = c.row + 1; row <= 19 && next == 0; ++row)
      if (f.Trimmed(row) == c.nextRow) next = row;
    EXPECT_GT(next, c.row) << c.name << "\n" << f.Dump();
  }
}

// The screen column of the first hex digit of byte k (from 1) in its row.
int HexColumn(int k) {
  // A dump row holds 24 bytes of three columns each, with one more blank after every eighth byte.
  // Byte 1 is at column 4, byte 9 at 4 + 24 + 1 = 29, byte 24 at 4 + 69 + 2 = 75, and byte 25 is
  // back at column 4.
  const int i = (k - 1) % 24;
  return 4 + 3 * i + i / 8;
}

// Draws the dump through DecodeView, as the monitor does, and checks both the text and the colour
// of the 60 bytes.
TEST(HexDump, ColoursFollowTheHeaderLengthsOfAnIpFrame) {
  ProgramFixture f({"-C:1"});
  Program& p = f.p();
  ui::SetTextMode(p, 25);
  EthernetIp(p);
  ui::DecodeView(p);
  EXPECT_EQ(f.Trimmed(20), "   01 02 03 04 05 06 07 08  09 0A 0B 0C 0D 0E 0F 10  11 12 13 14 15 16 17 18");
  EXPECT_EQ(f.Trimmed(21), "   19 1A 1B 1C 1D 1E 1F 20  21 22 23 24 25 26 27 28  29 2A 2B 2C 2D 2E 2F 30");
  EXPECT_EQ(f.Trimmed(22), "   31 32 33 34 35 36 37 38  39 3A 3B 3C");
  EXPECT_EQ(f.Trimmed(23), "");
  for (int k = 1; k <= 60; ++k) {
    // The borders add up the header lengths: MAC to byte 12, DLC to 12 + 2 = 14, IP to 14 + 20 =
    // 34, the rest as data. The first three colours are those of the matching decoded rows above
    // the dump.
    const int colour = k <= 12 ? 11 : k <= 14 ? 14 : k <= 34 ? 9 : 7;
    // Byte 24 gives 23 / 24 = 0 and stays on row 20; byte 25 starts row 21, and byte 60 is on row
    // 22.
    const int row = 20 + (k - 1) / 24;
    EXPECT_EQ(f.AttrAt(HexColumn(k), row), Attr(colour, 0)) << "byte " << k;
    EXPECT_EQ(f.AttrAt(HexColumn(k) + 1, row), Attr(colour, 0)) << "byte " << k;
  }
  // The dump window is black; the two columns beside it keep the view's background.
  EXPECT_EQ(f.AttrAt(3, 23), Attr(7, 0));
  // Row 23 has no bytes here, yet columns 3 and 78 are black, so the window is cleared over its
  // full size and not just under the digits.
  EXPECT_EQ(f.AttrAt(78, 23), Attr(7, 0));
  EXPECT_EQ(f.AttrAt(2, 20) & 0x70, 0x10);
  EXPECT_EQ(f.AttrAt(79, 23) & 0x70, 0x10);
  EXPECT_EQ(f.Trimmed(24), "") << "the status row is not touched";
}

// Four rows of 24 bytes make the limit of 96, which is why the last row ends in 60, the hex form
// of 96, although 128 bytes are stored.
TEST(HexDump, ShowsAtMost96BytesAndAtLeastOne) {
  struct Case {
    int rows;
    int slice;
    int top;
    std::string lastRowText;  // row top + 3
    int lastHexRow;
  } cases[] = {
      {25, 128, 20, "   49 4A 4B 4C 4D 4E 4F 50  51 52 53 54 55 56 57 58  59 5A 5B 5C 5D 5E 5F 60", 23},
      {50, 128, 44, "   49 4A 4B 4C 4D 4E 4F 50  51 52 53 54 55 56 57 58  59 5A 5B 5C 5D 5E 5F 60", 47},
      {25, 0, 20, "", 20},
  };
  for (const Case& c : cases) {
    ProgramFixture f({"-C:1"});
    Program& p = f.p();
    ui::SetTextMode(p, c.rows);
    EthernetIpxSlice(p);
    // Replaces the slice of 128 set just before. With slice 0 the old bytes stay, so byte 1 still
    // holds 01, yet the dump is expected to show 00: the single byte shown for an empty slice is
    // not the leftover one.
    FillFrame(p, 7, c.slice, 1514);
    ui::DecodeView(p);
    EXPECT_EQ(f.Trimmed(c.top + 3), c.lastRowText) << c.rows << " rows, slice " << c.slice;
    EXPECT_EQ(f.Text(1, c.top, 6), c.slice ? "   01 " : "   00 ") << c.rows << " rows, slice " << c.slice;
    if (c.slice == 0) { EXPECT_EQ(f.Trimmed(c.top), "   00"); }
    // Four rows below the top is row 24 on the small screen and row 48 on the large one.
    EXPECT_EQ(f.Trimmed(c.top + 4), "") << "nothing below the dump";
    EXPECT_EQ(f.AttrAt(3, c.top - 1) & 0x70, 0x10) << "the row above the dump is the view's";
    EXPECT_EQ(f.AttrAt(3, c.top) & 0x70, 0x00);
    // Asked for 50 rows alone, because in 25 rows the line under the dump is the status row, which
    // does not belong to the view.
    if (c.rows == 50) { EXPECT_EQ(f.AttrAt(3, c.top + 4) & 0x70, 0x10) << "the row below the dump is the view's"; }
  }
}

// Without the dump no black window is opened, so rows 20 to 23 keep the view's background, 0x20
// for colour 2.
TEST(HexDump, OffKeepsTheViewRowsOfTheDump) {
  ProgramFixture f({"-X:OFF", "-C:2"});
  Program& p = f.p();
  ui::SetTextMode(p, 25);
  EthernetIp(p);
  ui::DecodeView(p);
  for (int row = 20; row <= 23; ++row) {
    EXPECT_EQ(f.Trimmed(row), "") << row;
    EXPECT_EQ(f.AttrAt(5, row) & 0x70, 0x20) << row;
  }
}

// Views 2 and 3 over a run of frames, drawn straight to the fixture's screen.
struct ListRun {
  ProgramFixture f;
  // The order counts: the screen height comes first, and the view number must be set before the
  // header is drawn, since the heading depends on it.
  explicit ListRun(int rows, int view, std::vector<std::string> args = {}) : f(args) {
    ui::SetTextMode(f.p(), rows);
    f.p().monitor.CurrentView = view;
    ui::FrameViewHeader(f.p());
  }
  void Frame(int number, std::function<void(Program&)> fill) {
    // Clears what the last frame left. Otherwise an ARP flag from one frame would turn the next
    // one into an ARP line.
    f.p().run.decoded = DecodedFrame{};
    fill(f.p());
    // Comes after the fill, because the fill functions set a frame number of their own, 12 for
    // EthernetIp for instance.
    f.p().run.frame.FrameNumber = number;
    ui::ShowFrameView(f.p());
  }
};

// Also checks that drawing the header resets the list to its first line.
TEST(ListViews, HeadingsOnRowThreeAndTheKeyHelp) {
  struct Case {
    int view;
    std::string heading;
  } cases[] = {
      {2, " Frame #  \xC4\xC4" "Destination MAC < Source MAC" + std::string(7, '\xC4')},
      {3, " Frame #  \xC4\xC4\xC4" "Destination IP < Source IP" + std::string(8, '\xC4')},
  };
  for (const Case& c : cases) {
    for (int rows : {25, 50}) {
      ListRun run(rows, c.view);
      TestPlatform& f = run.f;
      // Both headings are 47 columns wide: 10 + 2 + 28 + 7 for the MAC view and 10 + 3 + 26 + 8
      // for the IP view. Four blanks and a rule of 24 follow, ending at column 75.
      EXPECT_EQ(f.Trimmed(3), c.heading + "    " + std::string(24, '\xC4')) << c.view;
      EXPECT_EQ(f.AttrAt(2, 3), Attr(14, 0));
      // Columns 47 and 48 are the two sides of the border between the heading's colour and that of
      // the rule.
      EXPECT_EQ(f.AttrAt(47, 3), Attr(14, 0));
      EXPECT_EQ(f.AttrAt(48, 3), Attr(11, 0));
      EXPECT_EQ(f.AttrAt(75, 3), Attr(11, 0));
      EXPECT_EQ(f.AttrAt(1, rows - 2), Attr(15, 0)) << "the view area is cleared";
      EXPECT_EQ(f.Text(2, rows, 7), "F1=Help");
      EXPECT_EQ(f.Text(33, 1, 15), "Korvantel v1.13") << "the title bar in the run form";
      EXPECT_EQ(run.f.p().monitor.ListRow, 1);
    }
  }
}

// The two frames cover the differences within a line: a short and a seven-digit frame number, and
// a known and an empty DLC kind, which shows as "?".
TEST(ListViews, MacLineColumnsAndColours) {
  ListRun run(25, 2, {"-C:1"});
  run.Frame(7, TokenRingTwoDesignators);
  run.Frame(1234567, [](Program& p) {
    EthernetArp(p);
    p.run.decoded.frame.DLC_Kind = "";
  });
  TestPlatform& f = run.f;
  EXPECT_EQ(f.Trimmed(4), Cols({{2, FrameColumn(7)},
                                {11, "C0-00-00-00-00-80"},
                                {28, " < "},
                                {31, "10-00-5A-01-02-03"},
                                {52, "LLC"},
                                {62, "> "},
                                {65, "NetBIOS"}}));
  // Seven digits fill columns 2 to 8 and still leave two blanks before the address at column 11.
  EXPECT_EQ(f.Trimmed(5), Cols({{2, "1234567"},
                                {11, "FF-FF-FF-FF-FF-FF"},
                                {28, " < "},
                                {31, "08-00-20-0A-0B-0C"},
                                {52, "?"},
                                {62, "> "},
                                {65, "ARP"}}));
  EXPECT_EQ(f.AttrAt(8, 4), Attr(15, 1));
  EXPECT_EQ(f.AttrAt(11, 4), Attr(15, 1));
  EXPECT_EQ(f.AttrAt(29, 4), Attr(14, 1));
  EXPECT_EQ(f.AttrAt(31, 4), Attr(15, 1));
  EXPECT_EQ(f.AttrAt(52, 4), Attr(15, 1));
  EXPECT_EQ(f.AttrAt(62, 4), Attr(11, 1));
  EXPECT_EQ(f.AttrAt(65, 4), Attr(15, 1));
  // Started at 1 and moved on by one for each of the two lines.
  EXPECT_EQ(run.f.p().monitor.ListRow, 3);
  // After a line is written, the window is left as the single cell at column 1 of row 2.
  const platform::WindowState& w = run.f.p().screen().State();
  EXPECT_EQ((std::vector<int>{w.x1, w.y1, w.x2, w.y2}), (std::vector<int>{1, 2, 1, 2})) << "the parking window";
}

// Five frames give three lines. The IPX and NetBIOS frames must neither print nor use up a row, so
// frame 4 follows directly under frame 1.
TEST(ListViews, IpLineOnlyForIpAndArpFrames) {
  ListRun run(25, 3);
  run.Frame(1, EthernetIp);
  run.Frame(2, EthernetIpxSlice);
  run.Frame(3, TokenRingTwoDesignators);
  run.Frame(4, EthernetArp);
  // Sets both flags at once, which shows which of the two is asked first.
  run.Frame(5, [](Program& p) {
    EthernetArp(p);
    p.run.decoded.frame.IP_Flag = Switch::On;  // ARP wins
  });
  TestPlatform& f = run.f;
  EXPECT_EQ(f.Trimmed(4), Cols({{2, FrameColumn(1)}, {11, "10.1.1.2"}, {28, " < "}, {31, "10.1.1.1"}, {52, "IP"},
                                {62, "> "}, {65, "TCP"}}));
  // Built without a frame number, so that frames 4 and 5 can share it. The first eight columns are
  // cut off below and replaced by column 1 and the seven columns of the number.
  const std::string arpLine = Cols({{11, "192.168.0.254"}, {28, " < "}, {31, "192.168.0.1"}, {52, "ARP"}});
  EXPECT_EQ(f.Trimmed(5), Cols({{2, FrameColumn(4)}}) + arpLine.substr(8));
  EXPECT_EQ(f.Trimmed(6), Cols({{2, FrameColumn(5)}}) + arpLine.substr(8));
  EXPECT_EQ(f.Trimmed(7), "");
  EXPECT_EQ(f.AttrAt(29, 5), Attr(14, 0));
  EXPECT_EQ(f.AttrAt(62, 4), Attr(11, 0));
  EXPECT_EQ(f.AttrAt(65, 4), Attr(15, 0));
  // Three lines printed from start value 1; the two skipped frames did not count.
  EXPECT_EQ(run.f.p().monitor.ListRow, 4);
}

// Runs ten frames more than the screen has rows, so the list has scrolled many times in both
// heights.
TEST(ListViews, ScrollAtRowRMinusThree) {
  for (int view : {2, 3}) {
    for (int rows : {25, 50}) {
      ListRun run(rows, view);
      const int frames = rows + 10;
      for (int n = 1; n <= frames; ++n) run.Frame(n, EthernetIp);
      TestPlatform& f = run.f;
      const std::string at = std::to_string(view) + " view, " + std::to_string(rows) + " rows";
      // Every line end at the last row scrolls, so that row stays blank and the newest frame is above it.
      const int newest = rows - 4;
      EXPECT_EQ(f.Text(2, newest, 7), FrameColumn(frames)) << at << "\n" << f.Dump();
      EXPECT_EQ(f.Trimmed(rows - 3), "") << at;
      // Row 4 holds the oldest frame still visible: 35 - 17 = 18 in 25 rows, and 60 - 42 = 18 in
      // 50.
      EXPECT_EQ(f.Text(2, 4, 7), FrameColumn(frames - (newest - 4))) << at;
      EXPECT_NE(f.Trimmed(3), "") << "the heading stays: " << at;
      EXPECT_EQ(f.Trimmed(rows - 2), "") << at;
      // Once the list scrolls, the line number stays at the last line of the window: 19 is row 22
      // in 25 rows, 44 is row 47 in 50.
      EXPECT_EQ(run.f.p().monitor.ListRow, rows - 6) << at;
    }
  }
}

// A position from a taller screen lies outside the shorter list window and has to be pulled back
// before a line is written.
TEST(ListViews, ListRowCarriesOverAndIsKeptInsideAShorterWindow) {
  ListRun run(25, 2);
  run.f.p().monitor.ListRow = 40;  // left from a 50-row run
  run.Frame(9, EthernetIp);
  // Written on the last row, which then scrolls up.
  EXPECT_EQ(run.f.Text(2, 21, 7), FrameColumn(9)) << run.f.Dump();
  // 40 is cut to 19, the last of the list's lines in 25 rows, and writing there scrolls without
  // moving further.
  EXPECT_EQ(run.f.p().monitor.ListRow, 19);
}

}  // namespace
}  // namespace kv::test
