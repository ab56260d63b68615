// The top talkers view: when it draws, its three windows, and the ranking it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/run_support.h"
#include "support/trace_builder.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"
#include "ui/top_talkers.h"

namespace kv::test {
namespace {

// Checks the ranking of stations by bytes sent, at two levels. The first tests fill the station
// tables by hand and call the drawing directly on a screen of 25 or 50 rows; the later ones write
// a trace, run the whole program on it and copy the screen once chosen frames are done. Both
// compare with rows built from fixed columns: the MAC list starts in column 3, the IP and IPX
// lists in column 35. Tables have to be filled before the drawing call, since it ranks what they
// hold at that moment.
const std::string kLine29(29, '\xC4');
// From column 35 this reaches column 78, where the byte counts of the right-hand lists end. The 29
// characters of the other line reach from column 3 to column 31 in the same way.
const std::string kLine44(44, '\xC4');

std::string Right9(std::int64_t n) {
  std::string s = std::to_string(n);
  // A number of more than nine digits is returned whole; without the test 9 - s.size() would wrap
  // around to a huge count.
  return std::string(s.size() < 9 ? 9 - s.size() : 0, ' ') + s;
}

// `giga` counts thousands of millions on top of `bytes`: 345 and 12 stand for 12000000345 bytes.
// `last` ends both addresses, so it identifies the station in either list.
StationEntry Station(std::uint8_t last, std::int64_t bytes, std::int64_t giga = 0) {
  StationEntry e;
  e.Address = {0x08, 0x00, 0x20, 0x00, 0x00, last};
  e.Network = {10, 0, 0, last};
  e.FramesTx = 1;
  e.BytesTx = bytes;
  e.GigaBytesTx = giga;
  return e;
}

// View 7 chosen on a screen of the given rows.
struct TalkerView {
  ProgramFixture f;
  explicit TalkerView(int rows, std::vector<std::string> args = {}) : f(args) {
    // Only the mode, the view and its header are set here. The tables are left for the test to
    // fill, and it also makes the drawing call.
    ui::SetTextMode(f.p(), rows);
    f.p().monitor.CurrentView = 7;
    ui::FrameViewHeader(f.p());
  }
  Program& p() { return f.p(); }
  Tables& t() { return f.p().run.tables; }
};

TEST(TopTalkers, DrawsEveryTenthFrameWithoutDelayAndEveryFrameWithOne) {
  struct Case {
    const char* delay;
    std::vector<int> drawnAt;  // calls whose drawing is on the screen afterwards, by call
  } cases[] = {
      {"-D:0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 20}},
      {"-D:1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
  };
  for (const Case& c : cases) {
    TalkerView v(25, {c.delay});
    v.t().MAC_Addr.entries = {Station(1, 0)};
    for (std::size_t i = 0; i < c.drawnAt.size(); ++i) {
      const int call = static_cast<int>(i) + 1;
      // The count tells which call drew the screen: without a delay, calls 10 to 19 must all show
      // 1000, the value at call 10.
      v.t().MAC_Addr[1].BytesTx = call * 100;
      ui::ShowFrameView(v.p());
      const int drawn = c.drawnAt[i];
      // Before the first drawing both the title row and the first talker row must be blank.
      if (drawn == 0) {
        EXPECT_EQ(v.f.Trimmed(3), "") << c.delay << ", call " << call;
        EXPECT_EQ(v.f.Trimmed(5), "") << c.delay << ", call " << call;
      } else {
        EXPECT_EQ(v.f.Text(23, 5, 9), Right9(drawn * 100)) << c.delay << ", call " << call;
      }
    }
  }
}

TEST(TopTalkers, WindowsOfSevenTalkersWithoutIpx) {
  TalkerView v(25, {"-D:1"});
  v.t().MAC_Addr.entries = {Station(1, 1514), Station(2, 100), Station(3, 64)};
  v.t().IP_Addr.entries = {Station(1, 1500), Station(2, 46)};
  ui::ShowTopTalkers(v.p());
  TestPlatform& f = v.f;
  EXPECT_EQ(f.Trimmed(3), Cols({{3, "Top 7 MAC talkers"}, {26, " bytes"}, {35, "Top 7 IP talkers"}, {73, " bytes"}}));
  EXPECT_EQ(f.Trimmed(4), Cols({{3, kLine29}, {35, kLine44}}));
  EXPECT_EQ(f.Trimmed(5), Cols({{3, "08-00-20-00-00-01"}, {23, Right9(1514)}, {35, "10.0.0.1"}, {70, Right9(1500)}}));
  EXPECT_EQ(f.Trimmed(6), Cols({{3, "08-00-20-00-00-02"}, {23, Right9(100)}, {35, "10.0.0.2"}, {70, Right9(46)}}));
  EXPECT_EQ(f.Trimmed(7), Cols({{3, "08-00-20-00-00-03"}, {23, Right9(64)}}));
  for (int row = 8; row <= 22; ++row) EXPECT_EQ(f.Trimmed(row), "") << "row " << row << "\n" << f.Dump();
  EXPECT_EQ(f.AttrAt(3, 3), Attr(11, 0));
  EXPECT_EQ(f.AttrAt(31, 4), Attr(11, 0));
  EXPECT_EQ(f.AttrAt(35, 3), Attr(9, 0));
  EXPECT_EQ(f.AttrAt(78, 4), Attr(9, 0));
  EXPECT_EQ(f.AttrAt(3, 5), Attr(15, 0));
  EXPECT_EQ(f.AttrAt(31, 5), Attr(15, 0));
  EXPECT_EQ(f.AttrAt(78, 6), Attr(15, 0));
  const MonitorState& m = v.p().monitor;
  // The cursor counts within the list's window, whose first row is screen row 3: title, line and
  // two talkers take four rows, and the line break after the second talker leads to row 5.
  EXPECT_EQ(m.TalkerCursorRow, 5) << "the IP list ended after its second talker row";
  EXPECT_EQ(m.TalkerCursorColumn, 1);
  const platform::WindowState& w = v.p().screen().State();
  // Drawing leaves a window of a single cell, column 1 of row 2, and not the window of the last
  // list.
  EXPECT_EQ((std::vector<int>{w.x1, w.y1, w.x2, w.y2}), (std::vector<int>{1, 2, 1, 2}));
}

TEST(TopTalkers, IpxListBelowTheIpList) {
  for (int rows : {25, 50}) {
    TalkerView v(rows, {"-D:1"});
    // Title, line and n talkers fill rows 3 to n + 4, and one row stays blank, so the IPX title is
    // on row n + 6: 13 for 7 talkers, 21 for 15. The place is the same when there is no IP list
    // above.
    const int n = rows == 25 ? 7 : 15;
    StationEntry e = Station(7, 576);
    e.Network = {0, 0, 0xAB, 0xCD};
    v.t().IPX_Addr.entries = {e};
    ui::ShowTopTalkers(v.p());
    TestPlatform& f = v.f;
    const std::string title = "Top " + std::to_string(n) + " IPX talkers";
    EXPECT_EQ(f.Trimmed(n + 6), Cols({{35, title}, {73, " bytes"}})) << rows << "\n" << f.Dump();
    EXPECT_EQ(f.Trimmed(n + 7), Cols({{35, kLine44}}));
    EXPECT_EQ(f.Trimmed(n + 8), Cols({{35, "0000ABCD:08-00-20-00-00-07"}, {70, Right9(576)}}));
    EXPECT_EQ(f.Trimmed(3), "") << "no MAC and IP lists without stations";
  }
}

TEST(TopTalkers, FifteenTalkersInFiftyRowsWithoutScrolling) {
  TalkerView v(50, {"-D:1"});
  // Two stations more than the list shows. With equal counts they keep their order, so the last
  // one shown is station 15, 0F in the address.
  for (int i = 1; i <= 17; ++i) v.t().MAC_Addr.entries.push_back(Station(static_cast<std::uint8_t>(i), 1000));
  ui::ShowTopTalkers(v.p());
  TestPlatform& f = v.f;
  EXPECT_EQ(f.Trimmed(3), Cols({{3, "Top 15 MAC talkers"}, {26, " bytes"}}));
  EXPECT_EQ(f.Text(3, 5, 17), "08-00-20-00-00-01");
  EXPECT_EQ(f.Text(3, 19, 17), "08-00-20-00-00-0F");
  EXPECT_EQ(f.Trimmed(20), "") << f.Dump();
  // Title, line and fifteen talkers make 17 rows. The cursor stays just behind the 29 characters
  // of the last one; a line break there would scroll the title out of the window.
  EXPECT_EQ(v.p().monitor.TalkerCursorRow, 17);
  EXPECT_EQ(v.p().monitor.TalkerCursorColumn, 30);
}

TEST(TopTalkers, EqualCountsKeepTheOrderFirstSeen) {
  TalkerView v(25, {"-D:1"});
  v.t().MAC_Addr.entries = {Station(1, 300), Station(2, 300), Station(3, 300)};
  ui::ShowTopTalkers(v.p());
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(v.f.Text(3, 4 + k, 17), "08-00-20-00-00-0" + std::to_string(k));
}

TEST(TopTalkers, RankedByTheWholeByteCountThatEndsInTheSameColumn) {
  TalkerView v(25, {"-D:1"});
  // Ranked by BytesTx alone, station 3 with 900 would come first. With the thousands of millions
  // included the order is 5, 4, 3, 2, 1.
  v.t().MAC_Addr.entries = {Station(1, 100), Station(2, 300), Station(3, 900), Station(4, 500, 1),
                            Station(5, 345, 12)};
  v.t().IP_Addr.entries = {Station(1, 7, 3)};
  ui::ShowTopTalkers(v.p());
  TestPlatform& f = v.f;
  // Counts grow to the left from column 31: eleven digits start in column 21, ten in column 22.
  // The row is cut there because the IP list shares it.
  EXPECT_EQ(f.Trimmed(5).substr(0, 31), Cols({{3, "08-00-20-00-00-05"}, {21, "12000000345"}}));
  // Text starts at column 3 and Cols at column 1, so two characters are dropped from the expected
  // row.
  EXPECT_EQ(f.Text(3, 6, 29), Cols({{3, "08-00-20-00-00-04"}, {22, "1000000500"}}).substr(2));
  EXPECT_EQ(f.Text(3, 7, 29), Cols({{3, "08-00-20-00-00-03"}, {23, Right9(900)}}).substr(2));
  EXPECT_EQ(f.Text(3, 8, 17), "08-00-20-00-00-02");
  EXPECT_EQ(f.Text(3, 9, 17), "08-00-20-00-00-01");
  EXPECT_EQ(f.Text(68, 5, 11), " 3000000007");
}

// View 7 stays chosen into a later run on a display of the other height.
TEST(TopTalkers, TalkerCountFollowsTheDisplayOfALaterRun) {
  struct Case {
    int chosenAt, drawnAt, n;
  } cases[] = {{50, 25, 7}, {25, 50, 15}};
  for (const Case& c : cases) {
    // The view is chosen at one height and drawn at the other. The number of talkers, and with it
    // the row of the IPX list, must follow the height at drawing time.
    TalkerView v(c.chosenAt, {"-D:1"});
    ui::SetTextMode(v.p(), c.drawnAt);  // the next run's screen
    StationEntry e = Station(7, 576);
    e.Network = {0, 0, 0xAB, 0xCD};
    v.t().IP_Addr.entries = {Station(1, 1500), Station(2, 46)};
    v.t().IPX_Addr.entries = {e};
    ui::ShowTopTalkers(v.p());
    TestPlatform& f = v.f;
    const std::string at = std::to_string(c.chosenAt) + " to " + std::to_string(c.drawnAt) + " rows\n" + f.Dump();
    const std::string n = std::to_string(c.n);
    EXPECT_EQ(f.Trimmed(3), Cols({{35, "Top " + n + " IP talkers"}, {73, " bytes"}})) << at;
    EXPECT_EQ(f.Trimmed(5), Cols({{35, "10.0.0.1"}, {70, Right9(1500)}})) << at;
    EXPECT_EQ(f.Trimmed(6), Cols({{35, "10.0.0.2"}, {70, Right9(46)}})) << at;
    EXPECT_EQ(f.Trimmed(c.n + 6), Cols({{35, "Top " + n + " IPX talkers"}, {73, " bytes"}})) << at;
    EXPECT_EQ(f.Trimmed(c.n + 8), Cols({{35, "0000ABCD:08-00-20-00-00-07"}, {70, Right9(576)}})) << at;
  }
}

// Whole runs: station s (1 to 3) sends 60-byte IP frames from 08-00-20-00-00-0s and 10.0.0.s.
Bytes IpFrameFrom(std::uint8_t s) {
  // The IP total length of 46 and the 14 bytes of Ethernet header make the 60 bytes. TalkerRow
  // expects this whole frame length in the IP list as well as in the MAC list.
  return EthernetFrame({0, 0, 0x0C, 1, 2, 3}, {8, 0, 0x20, 0, 0, s}, 0x0800,
                       {0x45, 0, 0, 46, 0, 0, 0, 0, 64, 17, 0, 0, 10, 0, 0, s, 10, 0, 0, 99});
}

Bytes IpxFrameFrom(std::uint8_t s) {
  // The source network 0000ABCD and the source node form the address shown in the IPX list. Header
  // and packet come to 14 + 30 = 44 bytes, but the rows expect 60, the Ethernet minimum without
  // the checksum.
  return EthernetFrame({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {8, 0, 0x20, 0, 0, s}, 0x8137,
                       {0xFF, 0xFF, 0, 30, 0, 0x11, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x52,
                        0, 0, 0xAB, 0xCD, 8, 0, 0x20, 0, 0, s, 0x40, 0});
}

std::string TalkerRow(std::uint8_t s, std::int64_t bytes) {
  const std::string n = std::to_string(s);
  return Cols({{3, "08-00-20-00-00-0" + n}, {23, Right9(bytes)}, {35, "10.0.0." + n}, {70, Right9(bytes)}});
}

TEST(TopTalkersRun, WithoutDelayTheTenthFrameAfterTheChoiceDraws) {
  Harness h;
  TraceBuilder t('e');
  // Odd frames come from station 1, frames 2, 6, 10 and so on from station 2, and frames 4, 8, 12
  // and so on from station 3.
  for (int i = 1; i <= 22; ++i) t.Frame(IpFrameFrom(i % 2 == 1 ? 1 : i % 4 == 2 ? 2 : 3));
  t.WriteTo("T.ENF");
  platform::Screen at10, at11, at20, at21;
  // The view is chosen after frame 1, so the tenth frame counted from there is frame 11 and the
  // next drawing comes at frame 21.
  AtFrame(h, 1, '7');
  AtFrame(h, 10, 'x', &at10);
  AtFrame(h, 11, 'x', &at11);
  AtFrame(h, 20, 'x', &at20);
  AtFrame(h, 21, 'x', &at21);
  h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25"});
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(Trimmed(at10, row), "") << "row " << row;
  EXPECT_EQ(Trimmed(at11, 3), Cols({{3, "Top 7 MAC talkers"}, {26, " bytes"}, {35, "Top 7 IP talkers"}, {73, " bytes"}}));
  // By frame 11 station 1 has sent six frames (1, 3, 5, 7, 9, 11), 6 * 60 = 360 bytes; station 2
  // has sent three and station 3 two.
  EXPECT_EQ(Trimmed(at11, 5), TalkerRow(1, 360));
  EXPECT_EQ(Trimmed(at11, 6), TalkerRow(2, 180));
  EXPECT_EQ(Trimmed(at11, 7), TalkerRow(3, 120));
  EXPECT_EQ(Trimmed(at20, 5), TalkerRow(1, 360)) << "not redrawn before the twentieth";
  EXPECT_EQ(Trimmed(at21, 5), TalkerRow(1, 660));
  // Stations 2 and 3 both sent 300 bytes: the one seen first stays first.
  EXPECT_EQ(Trimmed(at21, 6), TalkerRow(2, 300));
  EXPECT_EQ(Trimmed(at21, 7), TalkerRow(3, 300));
  for (int row = 12; row <= 22; ++row) EXPECT_EQ(Trimmed(at21, row), "") << "no IPX list, row " << row;
}

TEST(TopTalkersRun, WithADelayEveryFrameDraws) {
  Harness h;
  TraceBuilder t('e');
  // After two frames both stations have 60 bytes and station 1, seen first, leads. The third frame
  // gives station 2 120 bytes and the first place.
  for (std::uint8_t s : {1, 2, 2, 1}) t.Frame(IpFrameFrom(s));
  t.WriteTo("T.ENF");
  platform::Screen at2, at3;
  AtFrame(h, 1, '7');
  AtFrame(h, 2, 'x', &at2);
  AtFrame(h, 3, 'x', &at3);
  h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25", "-D:1"});
  EXPECT_EQ(Trimmed(at2, 5), TalkerRow(1, 60));
  EXPECT_EQ(Trimmed(at2, 6), TalkerRow(2, 60));
  EXPECT_EQ(Trimmed(at3, 5), TalkerRow(2, 120));
  EXPECT_EQ(Trimmed(at3, 6), TalkerRow(1, 60));
}

TEST(TopTalkersRun, FifteenTalkersAndTheIpxListInFiftyRows) {
  Harness h;
  TraceBuilder t('e');
  for (std::uint8_t s : {1, 2, 3}) t.Frame(IpxFrameFrom(s));
  t.WriteTo("T.ENF");
  platform::Screen seen;
  AtFrame(h, 1, '7');
  AtFrame(h, 3, 'x', &seen);
  h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:50", "-D:1"});
  EXPECT_EQ(Trimmed(seen, 3), Cols({{3, "Top 15 MAC talkers"}, {26, " bytes"}}));
  // The IPX list keeps its place below fifteen IP rows although this trace has no IP frames: title
  // on row 15 + 6 = 21, stations from row 23.
  EXPECT_EQ(Trimmed(seen, 21), Cols({{35, "Top 15 IPX talkers"}, {73, " bytes"}}));
  EXPECT_EQ(Trimmed(seen, 23), Cols({{35, "0000ABCD:08-00-20-00-00-01"}, {70, Right9(60)}}));
  EXPECT_EQ(Trimmed(seen, 25), Cols({{35, "0000ABCD:08-00-20-00-00-03"}, {70, Right9(60)}}));
  EXPECT_EQ(Trimmed(seen, 26), "");
}

}  // namespace
}  // namespace kv::test
