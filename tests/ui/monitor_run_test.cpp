// The frame monitor's run-time keys, and whole runs: decoded views of real frames, the view keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/run_support.h"
#include "support/trace_builder.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"

namespace kv::test {
namespace {

// These bytes come back in the expected screens as 08-00-20-0A-0B-0C and 00-00-0C-01-02-03, so a
// change here has to be carried into those texts and into MacLine.
const Bytes kStation{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C};
const Bytes kRouter{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03};
const Bytes kBroadcast(6, 0xFF);

// A bare IP header: 0x45 is version 4 with five words, hence 20 bytes, and protocol 17 is UDP.
// With 12 address bytes and 2 type bytes before it the headers end at byte 34. The frame reaches
// 60 bytes, of which the total length of 46 is what follows the first 14.
Bytes IpFrame() {
  return EthernetFrame(kRouter, kStation, 0x0800,
                       {0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 10, 1, 1, 1, 10, 1, 1, 2});
}

// An ARP request: hardware type 1, protocol 0x0800, address lengths 6 and 4, opcode 1. Then come
// the sender's two addresses, a zero hardware address for the target being asked for, and the
// target's IP address.
Bytes ArpFrame() {
  return EthernetFrame(kBroadcast, kStation, 0x0806,
                       Concat({{0, 1, 8, 0, 6, 4, 0, 1}, kStation, {192, 168, 0, 1}, Repeat(0, 6), {192, 168, 0, 254}}));
}

// A complete IPX header of 30 bytes, as its length field says: checksum, length, hop count and
// packet type 0x11 (17), then network, node and socket of the destination and of the source.
Bytes IpxFrame() {
  return EthernetFrame(kBroadcast, kStation, 0x8137,
                       Concat({{0xFF, 0xFF, 0, 30, 0, 0x11}, {0, 0, 0, 1}, kBroadcast, {0x04, 0x52},
                               {0, 0, 0xAB, 0xCD}, kStation, {0x40, 0x00}}));
}

// The field after the addresses holds 0x0026, too small for an EtherType, so it is read as a
// length and an LLC header follows. The two 0xF0 bytes there name NetBIOS.
Bytes NetBiosFrame() { return EthernetFrame(kBroadcast, kStation, 0x0026, {0xF0, 0xF0, 0x03}); }

// Token Ring: AC, FC, destination, source with the routing bit, a routing field of two route
// designators (ring 1 / bridge 1, ring 2 / bridge 1), then LLC to NetBIOS.
Bytes TokenRingFrame() {
  // The source starts with 0x90, which is 0x10 with the routing bit 0x80 set; the decoded view
  // shows it as 10 again. The routing field's first byte gives its length: 2 control bytes and 2
  // designators of 2 bytes make 6. The MAC header is therefore 2 + 6 + 6 + 6 = 20 bytes.
  return Concat({{0x10, 0x40}, {0x10, 0x00, 0x5A, 0x01, 0x02, 0x03}, {0x90, 0x00, 0x5A, 0x0A, 0x0B, 0x0C},
                 {0x06, 0x30, 0x00, 0x11, 0x00, 0x21}, {0xF0, 0xF0, 0x03}, Repeat(0, 20)});
}

// The same with seven hops: eight route designators, ring i / bridge i, the most a routing field
// holds (the hex dump covers the rows below them).
Bytes SevenHopFrame() {
  Bytes designators;
  // The low four bits hold the bridge and the bits above them the ring, so i = 3 gives 0x33, ring
  // 3 and bridge 3. Eight of these and the 2 control bytes make 18, the 0x12 below.
  for (std::uint8_t i = 1; i <= 8; ++i) designators.insert(designators.end(), {0x00, static_cast<std::uint8_t>(i << 4 | i)});
  return Concat({{0x10, 0x40}, {0x10, 0x00, 0x5A, 0x01, 0x02, 0x03}, {0x90, 0x00, 0x5A, 0x0A, 0x0B, 0x0C},
                 {0x12, 0x30}, designators, {0xF0, 0xF0, 0x03}, Repeat(0, 20)});
}

// Frames are numbered from 1 in the order of the vector, so frames[9] is frame 10 on the screen.
// The callers pair 'e' with a name ending in .ENF and 't' with .TRF.
void WriteTrace(const std::string& name, char lan, const std::vector<Bytes>& frames) {
  TraceBuilder t(lan);
  for (const Bytes& f : frames) t.Frame(f);
  t.WriteTo(name);
}


// Real bytes go through reading, decoding and drawing here, so a wrong row may come from any of
// these stages.
TEST(MonitorRun, DecodedViewOfEachFrameKind) {
  struct Case {
    const char* name;
    char lan;
    Bytes frame;
    std::vector<std::pair<int, std::string>> rows;
    // The row whose attribute is checked at column 2, with the foreground colour expected there on
    // black.
    int colourRow;
    int colour;
  } cases[] = {
      {"Ethernet IP", 'e', IpFrame(),
       {{2, Cols({{2, "Frame"}, {10, "#"}, {28, "= 2"}})},
        {4, Cols({{2, "MAC"}, {10, "Header Length"}, {28, "= 12"}})},
        {7, Cols({{2, "DLC"}, {10, "EtherType"}, {28, "= IP"}, {70, ">> IP"}})},
        {10, Cols({{2, "IP"}, {10, "Protocol"}, {28, "= 17"}, {70, ">> UDP"}})},
        {11, Cols({{2, "IP"}, {10, "Address: Source"}, {28, "= 10.1.1.1"}})}},
       10, 9},
      {"Token Ring, two route designators", 't', TokenRingFrame(),
       {{4, Cols({{2, "MAC"}, {10, "Header Length"}, {28, "= 20"}})},
        {6, Cols({{2, "MAC"}, {10, "Address: Source"}, {28, "= 10-00-5A-0A-0B-0C"}})},
        {7, Cols({{2, "MAC"}, {10, "Source Routing"}, {28, "= RIF Length"}, {45, ": 6"}})},
        {9, Cols({{2, "MAC"}, {30, "Hops"}, {45, ": 1 Hops"}})},
        {12, Cols({{2, "MAC"}, {30, "Bridge/Ring 1"}, {45, ": 1/1"}})},
        {13, Cols({{2, "MAC"}, {30, "Bridge/Ring 2"}, {45, ": 1/2"}})},
        {14, Cols({{2, "DLC"}, {10, "LLC"}, {28, "= NetBIOS"}, {70, ">> NetBIOS"}})}},
       12, 11},
      {"Token Ring, eight route designators", 't', SevenHopFrame(),
       {{9, Cols({{2, "MAC"}, {30, "Hops"}, {45, ": 7 Hops"}})},
        {12, Cols({{2, "MAC"}, {30, "Bridge/Ring 1"}, {45, ": 1/1"}})},
        {19, Cols({{2, "MAC"}, {30, "Bridge/Ring 8"}, {45, ": 8/8"}})}},
       19, 11},
      {"ARP", 'e', ArpFrame(),
       {{8, Cols({{2, "ARP"}, {10, "OpCode"}, {28, "= 1 = ARP Request"}})},
        {9, Cols({{2, "ARP"}, {10, "Address: Source"}, {28, "= 08-00-20-0A-0B-0C = 192.168.0.1"}})}},
       9, 9},
      {"IPX", 'e', IpxFrame(),
       {{8, Cols({{2, "IPX"}, {10, "Packet Type"}, {28, "= 17"}, {70, ">> NetWare"}})},
        {9, Cols({{2, "IPX"}, {10, "Address: Destin"}, {28, "= 00000001 : FF-FF-FF-FF-FF-FF"}})}},
       8, 9},
  };
  for (const Case& c : cases) {
    Harness h;
    const std::string name = c.lan == 'e' ? "T.ENF" : "T.TRF";
    // Three copies let the picture be taken in the middle of the run, at frame 2, which is why the
    // first case expects "= 2" in row 2.
    WriteTrace(name, c.lan, {c.frame, c.frame, c.frame});
    platform::Screen seen;
    AtFrame(h, 2, 'x', &seen);
    // The rows in the table hold for 25 lines; with 50 the decoded view starts one row lower.
    // Eight route designators from row 12 end at row 19, the last row above the hex dump.
    h.Run({name, "-B:ON", "-H:OFF", "-M:25"});
    // Rows not listed for a case go unchecked, and a mismatch prints the whole screen.
    for (const auto& [row, text] : c.rows) EXPECT_EQ(Trimmed(seen, row), text) << c.name << "\n" << Dump(seen);
    EXPECT_EQ(seen.At(2, c.colourRow).attr, Attr(c.colour, 0)) << c.name;
  }
}

// The colours change where the headers end: 12 address bytes, 2 type bytes, 20 bytes of IP header,
// then the rest.
TEST(MonitorRun, HexDumpOfAnIpFrameInTheRun) {
  Harness h;
  WriteTrace("T.ENF", 'e', {IpFrame(), IpFrame()});
  platform::Screen seen;
  AtFrame(h, 1, 'x', &seen);
  h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:50"});
  // 60 bytes from row 44: 24, 24 and 12.
  EXPECT_EQ(seen.RowText(44).substr(0, 20), "   00 00 0C 01 02 03") << Dump(seen);
  // The last 12 bytes take 3 blanks, 8 times 3 columns, the extra blank between groups of eight
  // and 11 columns for the last four bytes: 3 + 24 + 1 + 11 = 39.
  EXPECT_EQ(Trimmed(seen, 46).size(), 39u);
  EXPECT_EQ(Trimmed(seen, 47), "");
  EXPECT_EQ(seen.At(38, 44).attr, Attr(11, 0)) << "byte 12";
  EXPECT_EQ(seen.At(41, 44).attr, Attr(14, 0)) << "byte 13";
  EXPECT_EQ(seen.At(44, 44).attr, Attr(14, 0)) << "byte 14";
  EXPECT_EQ(seen.At(47, 44).attr, Attr(9, 0)) << "byte 15";
  EXPECT_EQ(seen.At(32, 45).attr, Attr(9, 0)) << "byte 34";
  EXPECT_EQ(seen.At(35, 45).attr, Attr(7, 0)) << "byte 35";
}

// The destination stands left of the source. The addresses are those of frames sent from kStation
// to kRouter, so the helper does not fit the broadcast frames.
std::string MacLine(int frame, const std::string& kind, const std::string& protocol) {
  return Cols({{2, FrameColumn(frame)}, {11, "00-00-0C-01-02-03"}, {28, " < "}, {31, "08-00-20-0A-0B-0C"},
               {52, kind}, {62, "> "}, {65, protocol}});
}

TEST(MonitorRun, KeyTwoListsEveryFrameAndScrolls) {
  for (int rows : {25, 50}) {
    Harness h;
    std::vector<Bytes> frames(40, IpFrame());
    // Frame 10 keeps the addresses of the others and differs in kind and protocol alone, so
    // MacLine can describe it too.
    frames[9] = EthernetFrame(kRouter, kStation, 0x0026, {0xF0, 0xF0, 0x03});
    WriteTrace("T.ENF", 'e', frames);
    platform::Screen seen;
    // The key is taken while frame 2 is up and shows its effect from the next frame, so the list
    // begins with frame 3.
    AtFrame(h, 2, '2');
    AtFrame(h, 40, 'x', &seen);
    h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:" + std::to_string(rows)});
    const std::string at = std::to_string(rows) + " rows\n" + Dump(seen);
    EXPECT_EQ(seen.RowText(3).substr(0, 12), " Frame #  \xC4\xC4") << at;
    // Frames 3 to 40 make 38 lines; 25 rows keep the last 18 above the blank row 22.
    const int newestRow = rows == 25 ? 21 : 41;
    EXPECT_EQ(Trimmed(seen, newestRow), MacLine(40, "EtherType", "IP")) << at;
    EXPECT_EQ(Trimmed(seen, newestRow + 1), "") << at;
    // With 25 rows the lines fill rows 4 to 21, and 40 - 17 = 23 is the oldest frame left. With 50
    // rows nothing has scrolled and frame 3 is still on top.
    EXPECT_EQ(seen.RowText(4).substr(1, 7), FrameColumn(rows == 25 ? 23 : 3)) << at;
    // Frame 10 is the eighth line of the list, row 4 + 7 = 11. On the smaller screen it has
    // scrolled away.
    if (rows == 50) { EXPECT_EQ(Trimmed(seen, 11), MacLine(10, "LLC", "NetBIOS")) << at; }
  }
}

TEST(MonitorRun, KeyThreeListsOnlyIpAndArpFrames) {
  Harness h;
  // Frame 1 passes before the key works. Of the rest, frames 2, 4 and 6 are listed, and the IPX
  // and NetBIOS frames between them must not leave blank lines.
  WriteTrace("T.ENF", 'e', {IpFrame(), IpFrame(), IpxFrame(), ArpFrame(), NetBiosFrame(), IpFrame(), IpxFrame()});
  platform::Screen seen;
  AtFrame(h, 1, '3');
  // Taken at the last frame, an IPX one, so the picture also shows that it added nothing below
  // frame 6.
  AtFrame(h, 7, 'x', &seen);
  h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25"});
  EXPECT_EQ(seen.RowText(3).substr(0, 13), " Frame #  \xC4\xC4\xC4") << Dump(seen);
  EXPECT_EQ(Trimmed(seen, 4), Cols({{2, FrameColumn(2)}, {11, "10.1.1.2"}, {28, " < "}, {31, "10.1.1.1"}, {52, "IP"},
                                    {62, "> "}, {65, "UDP"}}));
  EXPECT_EQ(Trimmed(seen, 5),
            Cols({{2, FrameColumn(4)}, {11, "192.168.0.254"}, {28, " < "}, {31, "192.168.0.1"}, {52, "ARP"}}));
  EXPECT_EQ(seen.RowText(6).substr(1, 7), FrameColumn(6));
  EXPECT_EQ(Trimmed(seen, 7), "");
}

TEST(MonitorRun, KeyOneShowsTheNextFrameDecodedWithoutHeading) {
  Harness h;
  WriteTrace("T.ENF", 'e', std::vector<Bytes>(5, IpFrame()));
  platform::Screen seen;
  AtFrame(h, 1, '2');
  // Leaves the list again after frame 3. The decoded frame 4 then has to overwrite the list
  // heading in row 3, which the last check looks at.
  AtFrame(h, 3, '1');
  AtFrame(h, 4, 'x', &seen);
  h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25"});
  EXPECT_EQ(Trimmed(seen, 2), Cols({{2, "Frame"}, {10, "#"}, {28, "= 4"}})) << Dump(seen);
  EXPECT_EQ(seen.RowText(3).substr(0, 15), " Frame   Length");
}

// Through the menu: Run! is the fourth item; ENTER starts the run at its prompt.
void StartInteractiveRun(Harness& h) {
  // The three RIGHTs pass Trace Files and Report Files and stop on Run!. The first 13 opens that
  // item and the second answers its prompt.
  for (int i = 0; i < 3; ++i) h.keys.AddExtended(77);
  h.keys.Add(13);
  h.keys.Add(13);
}

TEST(MonitorRun, EscapeThenAnswer) {
  struct Case {
    int answer;
    bool runsOn;
  } cases[] = {{'N', true}, {'Y', false}};
  for (const Case& c : cases) {
    Harness h;
    WriteTrace("T.ENF", 'e', std::vector<Bytes>(5, IpFrame()));
    // Has to come before AtFrame, since the keys are taken in the order they are queued.
    StartInteractiveRun(h);
    AtFrame(h, 2, 27);
    h.keys.Add(c.answer);  // typed while the question waits
    // Arrives after frame 5, or once the run screen is gone (the "ready" prompt takes it).
    bool reachedLast = false;
    // The condition has two ways to come true because the two cases end differently. After N the
    // run goes on to frame 5; after Y frame 5 never comes, and the return to 25 rows releases the
    // key instead.
    h.keys.Add('x', [&] {
      const int n = StatusFrame(h);
      if (n >= 5) reachedLast = true;
      return n >= 5 || h.platform.screen.Rows() == 25;
    });
    // The 50 lines matter: they make a screen of 25 rows a sign that the run screen is gone.
    h.Run({"T.ENF", "-H:OFF", "-M:50"});
    EXPECT_EQ(reachedLast, c.runsOn) << static_cast<char>(c.answer);
  }
}

// In batch mode ESC stops the run without a question, so no answer is queued. The key tied to
// frame 3 is the witness: it stays in the queue because that frame never appears.
TEST(MonitorRun, EscapeInBatchFinishesTheFrameAndStops) {
  Harness h;
  WriteTrace("T.ENF", 'e', std::vector<Bytes>(5, IpFrame()));
  AtFrame(h, 2, 27);
  AtFrame(h, 3, 'x');
  EXPECT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(h.keys.Remaining(), 1u) << "no frame after the second";
}

// Keys handed to RunKeys directly: each arrives at the first poll.
void AddNow(TestPlatform& f, int code) {
  f.keys.Add(code, [] { return true; });
}

TEST(RunKeys, ViewKeys) {
  struct Case {
    int key;
    int view;
    // The literals below are split after \xC4 because a hex escape takes in all hex digits that
    // follow it, and the D of Destination is one. The empty text for '7' compares nothing, so that
    // case is checked by attribute further down.
    std::string row3;  // first characters of row 3 afterwards
  } cases[] = {
      {'1', 1, "x"},
      {'2', 2, " Frame #  \xC4\xC4" "Destination MAC"},
      {'3', 3, " Frame #  \xC4\xC4\xC4" "Destination IP"},
      {'7', 7, ""},
      {'9', 4, "x"},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    ui::SetTextMode(p, 25);
    p.monitor.CurrentView = 4;  // no view: shows whether a key changed it
    // This and the refresh count start at values that no reset produces, so the checks for 1 and 0
    // below prove that the key wrote them.
    p.monitor.ListRow = 9;
    p.monitor.TalkerRefreshCount = 5;
    // A mark in the heading row: it has to survive '1' and the unknown '9', while the list keys
    // write their heading over it and '7' clears it.
    p.screen().Put(1, 3, platform::Cell{'x', 7});
    AddNow(f, c.key);
    ui::RunKeys(p);
    EXPECT_EQ(p.monitor.CurrentView, c.view) << c.key;
    EXPECT_EQ(f.Text(1, 3, static_cast<int>(c.row3.size())), c.row3) << c.key;
    if (c.key == '7') {
      EXPECT_EQ(p.monitor.TalkerRefreshCount, 0);
      EXPECT_EQ(f.AttrAt(1, 3), Attr(15, 0));
    }
    if (c.key == '2' || c.key == '3') { EXPECT_EQ(p.monitor.ListRow, 1); }
    EXPECT_EQ(f.keys.Remaining(), 0u);
  }
}

// The cleared area ends at row R - 3, which is 22 or 47. Column 80 is sampled in that row and the
// next to pin down the corner.
TEST(RunKeys, TopTalkerLinesFollowTheRowCount) {
  for (int rows : {25, 50}) {
    ProgramFixture f;
    Program& p = f.p();
    ui::SetTextMode(p, rows);
    AddNow(f, '7');
    ui::RunKeys(p);
    EXPECT_EQ(p.monitor.TopTalkerLines, rows == 25 ? 7 : 15);
    EXPECT_EQ(f.AttrAt(80, rows - 3), Attr(15, 0));
    EXPECT_NE(f.AttrAt(80, rows - 2), Attr(15, 0)) << "row R - 2 is not cleared";
  }
}

TEST(RunKeys, ExitQuestion) {
  struct Case {
    // An ESC as the answer refuses, although the same key opened the question; 13 is ENTER and
    // counts as yes.
    int answer;
    const char* stop;
  } cases[] = {{'N', "OFF"}, {'n', "OFF"}, {27, "OFF"}, {'Y', "ON"}, {13, "ON"}};
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    ui::SetTextMode(p, 50);
    // The ESC must be there at the poll, while the answer must not be, so the two are queued in
    // different ways.
    AddNow(f, 27);
    f.keys.Add(c.answer);  // typed while the question waits
    ui::RunKeys(p);
    EXPECT_EQ(SwitchText(p.run.StopRequest), c.stop) << c.answer;
    EXPECT_EQ(f.keys.Remaining(), 0u);
  }
}

TEST(RunKeys, HelpAndParametersOpenOverTheMonitorAndGiveItBack) {
  struct Case {
    const char* name;
    // F1 and F2 arrive as 0 and then 59 or 60, which are also the codes of ';' and '<'. Both
    // spellings therefore lead to the same windows.
    std::vector<int> keys;
    int titleRow;
    std::string title;
  } cases[] = {
      {"semicolon", {';'}, 5, "Korvantel Help"},
      {"F1", {0, 59}, 5, "Korvantel Help"},
      {"less-than sign", {'<'}, 3, "Korvantel Session Parameters"},
      {"F2", {0, 60}, 3, "Korvantel Session Parameters"},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    Program& p = f.p();
    ui::SetTextMode(p, 50);
    // A mark in the bottom row lets the dumps tell whether all 50 rows come back and not just the
    // first 25.
    p.screen().Put(1, 50, platform::Cell{'x', 0x1E});
    const std::string before = f.Dump();
    for (int k : c.keys) AddNow(f, k);
    std::string shown;
    f.keys.AddProbe([&] { shown = f.Row(c.titleRow); });  // the window waits for a key; none comes: ENTER
    ui::RunKeys(p);
    EXPECT_NE(shown.find(c.title), std::string::npos) << c.name << ": " << shown;
    EXPECT_EQ(p.screen().Rows(), 50) << c.name;
    EXPECT_EQ(f.Dump(), before) << c.name;
  }
}

// One call gets four codes. The 0 and the 77 change nothing, '2' selects its view, and nothing may
// be left waiting for a later poll to act on.
TEST(RunKeys, LeadingZeroOfAnExtendedKeyIsIgnoredAndTheRestFlushed) {
  ProgramFixture f;
  Program& p = f.p();
  ui::SetTextMode(p, 25);
  AddNow(f, 0);
  AddNow(f, 77);  // RIGHT
  AddNow(f, '2');
  AddNow(f, 'x');
  ui::RunKeys(p);
  EXPECT_EQ(p.monitor.CurrentView, 2);
  EXPECT_EQ(p.run.StopRequest, Switch::Off);
  EXPECT_FALSE(p.os.KeyWaiting());
}

}  // namespace
}  // namespace kv::test
