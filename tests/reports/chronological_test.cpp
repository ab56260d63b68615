// The chronological records: which files a frame reaches and the exact line it leaves in each.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "reports/report_lines.h"
#include "reports/reports.h"
#include "reports/report_test_support.h"
#include "ui/bars.h"

namespace kv::test {
namespace {

// A decoded frame as the decoders leave it, reduced to what the records read.
struct Frame {
  // The tests fill this struct by position, so the member order is part of every brace list below:
  // number, length, octets, two address texts, two protocol names, then the IP, ARP and IPX flags.
  // Swapping two members of one type would still compile and quietly change the cases.
  int number = 1;
  int length = 64;
  Mac destin{};
  std::string destinText, sourceText = "00-00-0C-12-34-56";
  std::string l3 = "?", l4 = "?";
  Switch ip = Switch::Off, arp = Switch::Off, ipx = Switch::Off;
};

// Copies the frame into the program state the record writers read. The network address texts are
// the same for every frame and differ per protocol, so a record shows which set its writer picked:
// 10.1.1.x for IP, 10.0.0.x for ARP. A test that needs other texts must change them after this
// call.
void Apply(Program& p, const Frame& f) {
  DecodedFrame& d = p.run.decoded;
  p.run.frame.FrameNumber = f.number;
  p.run.frame.FrameLength = f.length;
  d.kept.MAC_Destin = f.destin;
  d.texts.MAC_DestinText = f.destinText;
  d.texts.MAC_SourceText = f.sourceText;
  d.frame.L3_Protocol = f.l3;
  // The record keeps a view of the layer-4 name, as of a name table's: kept for the whole test.
  static std::set<std::string> names;
  // A std::set never moves its elements on insert, so views taken for earlier frames stay valid. A
  // name already present is not added again; insert then returns the existing one.
  d.frame.L4_Protocol = *names.insert(f.l4).first;
  d.frame.IP_Flag = f.ip;
  d.frame.ARP_Flag = f.arp;
  d.frame.IPX_Flag = f.ipx;
  d.texts.IP_SourceText = "10.1.1.1";
  d.texts.IP_DestinText = "10.1.1.2";
  d.texts.ARP_SenderIpText = "10.0.0.1";
  d.texts.ARP_TargetIpText = "10.0.0.2";
  d.texts.IPX_DestinNetText = "0000ABCD";
  d.texts.IPX_DestinNodeText = "00-00-1B-12-34-56";
  d.texts.IPX_SourceNetText = "00000001";
  d.texts.IPX_SourceNodeText = "00-00-1B-AA-BB-CC";
}

// Stands apart from destinText on purpose: a case can pair these octets with any text and so show
// which of the two decides a broadcast.
const Mac kAllOnes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(Chronological, AFieldLineHoldsEveryFieldWholeWhateverItsLength) {
  TempDir dir;
  platform::TextWriter out;
  out.Open("F.CSV");
  std::string expected;
  // Fields of 0 to 80 characters, with separators of 0 to 3, and a line longer than any buffer.
  for (std::size_t length = 0; length <= 80; ++length) {
    const std::string field(length, static_cast<char>('a' + length % 26));
    // The length modulo 4 picks the separator: 0 gives none, 1 gives ";", 2 gives ";," and 3 gives
    // ";,|". Length 2 therefore expects "cc;,<<;,cc;," and CR LF, with a separator after the last
    // field too.
    const std::string separator = std::string(";,|").substr(0, length % 4);
    reports::WriteCsvLine(out, separator, {field, "<<", field});
    expected += field + separator + "<<" + separator + field + separator + "\r\n";
  }
  // 400 fields of 300 characters, each with one separator, and the line end make 400 * 301 + 2 =
  // 120402 bytes in a single line.
  const std::vector<std::string> wide(400, std::string(300, 'w'));
  reports::WriteCsvLine(out, ";", wide);
  for (const std::string& field : wide) expected += field + ";";
  expected += "\r\n";
  // The writer is buffered by default, so the file is complete for the comparison only after
  // Close.
  out.Close();
  EXPECT_EQ(dir.Read("F.CSV"), expected);
}

TEST(Chronological, EachFrameReachesTheFilesItBelongsTo) {
  struct Row {
    const char* name;
    Frame frame;
    std::string mac, bcast, ipx, ip;  // the record each file gets; empty: none
  };
  // The flags choose the IPX and IP files, not the protocol name: the raw Novell row says "IPX"
  // with its flag off and expects no IPX record. An ARP record ends in "?" whatever the layer-4
  // name is, as the last row shows with "TCP".
  const Row rows[] = {
      {"ARP request to the broadcast address",
       {12, 64, kAllOnes, "FF-FF-FF-FF-FF-FF", "00-00-0C-12-34-56", "ARP", "?", Switch::Off, Switch::On, Switch::Off},
       "12;64;FF-FF-FF-FF-FF-FF; << ;00-00-0C-12-34-56;ARP;",
       "12;64;FF-FF-FF-FF-FF-FF; << ;00-00-0C-12-34-56;ARP;",
       "",
       "12;64;10.0.0.2; << ;10.0.0.1;ARP;?;"},
      {"TCP between two hosts",
       {3, 590, {8, 0, 0x20, 1, 2, 3}, "08-00-20-01-02-03", "00-00-0C-12-34-56", "IP", "TCP", Switch::On, Switch::Off, Switch::Off},
       "3;590;08-00-20-01-02-03; << ;00-00-0C-12-34-56;IP;",
       "",
       "",
       "3;590;10.1.1.2; << ;10.1.1.1;IP;TCP;"},
      {"IPX NetWare frame",
       {5, 100, {0, 0, 0x1B, 0x12, 0x34, 0x56}, "00-00-1B-12-34-56", "00-00-1B-AA-BB-CC", "IPX", "NetWare", Switch::Off,
        Switch::Off, Switch::On},
       "5;100;00-00-1B-12-34-56; << ;00-00-1B-AA-BB-CC;IPX;",
       "",
       "5;100;0000ABCD;:;00-00-1B-12-34-56; << ;00000001;:;00-00-1B-AA-BB-CC;IPX;NetWare;",
       ""},
      {"raw Novell frame without the IPX flag",
       {6, 64, {0, 0, 0x1B, 0x12, 0x34, 0x56}, "00-00-1B-12-34-56", "00-00-1B-AA-BB-CC", "IPX", "?", Switch::Off, Switch::Off,
        Switch::Off},
       "6;64;00-00-1B-12-34-56; << ;00-00-1B-AA-BB-CC;IPX;",
       "",
       "",
       ""},
      {"multicast is not a broadcast",
       {7, 64, {0x01, 0x80, 0xC2, 0, 0, 0}, "01-80-C2-00-00-00", "00-00-0C-12-34-56", "BPDU", "?", Switch::Off, Switch::Off, Switch::Off},
       "7;64;01-80-C2-00-00-00; << ;00-00-0C-12-34-56;BPDU;",
       "",
       "",
       ""},
      {"broadcast decided by the octets, not the text",
       {8, 64, kAllOnes, "?", "00-00-0C-12-34-56", "0x6003", "?", Switch::Off, Switch::Off, Switch::Off},
       "8;64;?; << ;00-00-0C-12-34-56;0x6003;",
       "8;64;?; << ;00-00-0C-12-34-56;0x6003;",
       "",
       ""},
      {"negative frame size",
       {9, -32768, {0, 0, 0x0C, 1, 2, 3}, "00-00-0C-01-02-03", "", "?", "?", Switch::Off, Switch::Off, Switch::Off},
       "9;-32768;00-00-0C-01-02-03; << ;;?;",
       "",
       "",
       ""},
      {"ARP wins over IP when both flags are on",
       {10, 64, {0, 0, 0x0C, 1, 2, 3}, "00-00-0C-01-02-03", "00-00-0C-12-34-56", "ARP", "TCP", Switch::On, Switch::On, Switch::Off},
       "10;64;00-00-0C-01-02-03; << ;00-00-0C-12-34-56;ARP;",
       "",
       "",
       "10;64;10.0.0.2; << ;10.0.0.1;ARP;?;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh program and folder for each row, so no record or counted-up number text carries over
    // from the row before.
    ReportProgram rp;
    Program& p = rp.p();
    reports::OpenReportFiles(p);
    const char* files[] = {"K_MAC_1P.CSV", "K_BCASTS.CSV", "K_IPX_1P.CSV", "K_IP__1P.CSV"};
    std::string headers[4];
    // Taken after opening and before any record, so the comparison below covers only what the
    // writers add. This needs the headers to be on disk already once OpenReportFiles returns.
    for (int i = 0; i < 4; ++i) headers[i] = rp.dir.Read(files[i]);
    Apply(p, row.frame);
    // All three writers run for every frame and decide for themselves whether it concerns them.
    // The broadcast file has no call of its own: its record comes from the MAC writer.
    reports::WriteMacPairLine(p);
    reports::WriteIpxPairLine(p);
    reports::WriteIpPairLine(p);
    reports::CloseReportFiles(p);
    const std::string* expected[] = {&row.mac, &row.bcast, &row.ipx, &row.ip};
    for (int i = 0; i < 4; ++i) {
      // No record means not a single byte more, so the line end is added only where a record is
      // expected.
      const std::string want = expected[i]->empty() ? "" : *expected[i] + "\r\n";
      EXPECT_EQ(rp.dir.Read(files[i]), headers[i] + want) << files[i];
    }
  }
}

// Each writer that writes shows its status line (light cyan on blue, second-to-last row); one
// that does not write leaves the status line as it was.
TEST(Chronological, AWriterThatWritesShowsItsStatusLine) {
  using Writer = void (*)(Program&);
  struct Row {
    const char* name;
    Writer writer;
    Frame frame;
    // Must not be null, as its first character is read to see whether a file is named.
    const char* closed;   // a file whose state is set to Switch::Off first; empty: none
    std::string status;   // expected status text after the frame number; empty: unchanged
  };
  const Frame ip{12, 64, {8, 0, 0x20, 1, 2, 3}, "08-00-20-01-02-03", "00-00-0C-12-34-56", "IP", "TCP", Switch::On, Switch::Off,
                 Switch::Off};
  const Frame ipx{12, 64, {0, 0, 0x1B, 0x12, 0x34, 0x56}, "00-00-1B-12-34-56", "00-00-1B-AA-BB-CC", "IPX",
                  "NetWare", Switch::Off, Switch::Off, Switch::On};
  const Frame arpBroadcast{12, 64, kAllOnes, "FF-FF-FF-FF-FF-FF", "00-00-0C-12-34-56", "ARP", "?", Switch::Off, Switch::On, Switch::Off};
  const Row rows[] = {
      {"MAC record", reports::WriteMacPairLine, ip, "", "Writing: MAC conversation pair <K_MAC_1P.CSV>"},
      {"MAC record of a broadcast", reports::WriteMacPairLine, arpBroadcast, "",
       "Writing: MAC conversation pair <K_MAC_1P.CSV>"},
      {"MAC file not open", reports::WriteMacPairLine, ip, "K_MAC_1P.CSV", ""},
      {"IPX record", reports::WriteIpxPairLine, ipx, "", "Writing: IPX conversation pair <K_IPX_1P.CSV> ..."},
      {"IPX writer on an IP frame", reports::WriteIpxPairLine, ip, "", ""},
      {"IPX file not open", reports::WriteIpxPairLine, ipx, "K_IPX_1P.CSV", ""},
      {"IP record", reports::WriteIpPairLine, ip, "", "Writing: IP conversation pair <K_IP__1P.CSV> ..."},
      {"IP record of an ARP frame", reports::WriteIpPairLine, arpBroadcast, "",
       "Writing: IP conversation pair <K_IP__1P.CSV> ..."},
      {"IP writer on an IPX frame", reports::WriteIpPairLine, ipx, "", ""},
      {"IP file not open", reports::WriteIpPairLine, ip, "K_IP__1P.CSV", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ReportProgram rp;
    Program& p = rp.p();
    reports::OpenReportFiles(p);
    Apply(p, row.frame);
    TraceFile* closed = nullptr;
    // If the name matched no file, the pointer would stay null, the writer would find its file
    // open and the row would fail on the status text.
    for (TraceFile& f : p.run.reports.files)
      if (*row.closed != '\0' && f.Name == row.closed) closed = &f;
    if (closed) closed->Mark = FileState::Off;
    // Puts a known text on the status line, so a writer that leaves it alone can be told from one
    // that writes. Apply has to come first, because the "[12]" in front is the frame number.
    ui::StatusLine(p, "before");
    row.writer(p);
    // Screen rows count from 1, so the second-to-last of 25 rows is row 24.
    const int statusRow = p.screen().Rows() - 1;
    EXPECT_EQ(rp.fixture->Trimmed(statusRow), " [12] " + (row.status.empty() ? "before" : row.status));
    // The prefix " [12] " takes six columns, so column 7 holds the first letter of the text
    // itself.
    EXPECT_EQ(rp.fixture->AttrAt(7, statusRow), Attr(11, 1));
    if (closed) closed->Mark = FileState::On;
    reports::CloseReportFiles(p);
  }
}

TEST(Chronological, NothingIsWrittenToAFileThatIsNotOpen) {
  ReportProgram rp({"-S:,"});
  Program& p = rp.p();
  reports::OpenReportFiles(p);
  const std::string bcastHeader = rp.dir.Read("K_BCASTS.CSV");
  Apply(p, {1, 64, kAllOnes, "FF-FF-FF-FF-FF-FF", "00-00-0C-12-34-56", "ARP", "?", Switch::Off, Switch::On, Switch::Off});
  // Two different states that are not On, one for each writer, to show that both keep a record
  // out.
  p.run.reports.files[rf::kMac1P].Mark = FileState::Off;
  p.run.reports.files[rf::kIp1P].Mark = FileState::Done;
  // The frame is a broadcast and the state of K_BCASTS.CSV was not touched, so the closed MAC file
  // alone holds back both records.
  reports::WriteMacPairLine(p);  // no broadcast record either
  reports::WriteIpPairLine(p);
  p.run.reports.files[rf::kMac1P].Mark = FileState::On;
  p.run.reports.files[rf::kIp1P].Mark = FileState::On;
  // The new number tells the two MAC calls apart: the broadcast file may hold a record for frame 2
  // but none for frame 1.
  p.run.frame.FrameNumber = 2;
  reports::WriteMacPairLine(p);
  reports::CloseReportFiles(p);
  EXPECT_EQ(rp.dir.Read("K_BCASTS.CSV"), bcastHeader + "2,64,FF-FF-FF-FF-FF-FF, << ,00-00-0C-12-34-56,ARP,\r\n");
  const std::vector<std::string> ip = Lines(rp.dir.Read("K_IP__1P.CSV"));
  EXPECT_EQ(ip.back(), "Frame #,Frame Size,IP Destin,<<,IP Source,L3_Protocol,L4_Protocol,");
}

// Frame numbers grow by one and their texts are counted up in place; the lines of one frame share
// its texts. Every number and length, across carries, repeats, a new trace's restart and signs.
TEST(Chronological, FrameNumberAndLengthTextsOfFrameAfterFrame) {
  ReportProgram rp;
  Program& p = rp.p();
  reports::OpenReportFiles(p);
  // Header lines are counted rather than assumed, so that record i can be found at header count
  // plus i.
  const std::size_t macHeader = Lines(rp.dir.Read("K_MAC_1P.CSV")).size();
  const std::size_t ipHeader = Lines(rp.dir.Read("K_IP__1P.CSV")).size();
  std::vector<std::pair<int, int>> frames;  // number, length
  // The first frame is 0 after the texts' start value of -1; a new trace starts again at 1.
  const int runs[][2] = {{0, 12}, {98, 101}, {998, 1001}, {999998, 1000001}, {2147483645, 2147483647}, {1, 3}};
  // The 20 lengths are reused in turn over the 31 frames, so each occurs at least once. The
  // smallest int is written as a subtraction because 2147483648 does not fit an int literal.
  const int lengths[] = {-1, 0, 1, 64, 64, 9, 10, 99, 100, 999, 1000, 1514, 9999, 10000, 65535, -32768, -32767,
                         -2147483647 - 1, -10, -9};
  std::size_t l = 0;
  for (const auto& run : runs)
    for (int n = run[0];; ++n) {
      // The length index runs on from one range to the next: frame 12 gets 9999 and frame 98, the
      // next one, gets 10000.
      frames.push_back({n, lengths[l++ % std::size(lengths)]});
      // Leaving here, before the increment, keeps n from stepping past 2147483647, which would be
      // signed overflow.
      if (n == run[1]) break;
    }
  frames.push_back({7, 60});  // a number that is not the one before plus one
  frames.push_back({7, 61});  // the same number again
  for (const auto& [number, length] : frames) {
    Apply(p, {number, length, {8, 0, 0x20, 1, 2, 3}, "08-00-20-01-02-03", "00-00-0C-12-34-56", "IP", "TCP",
              Switch::On, Switch::Off, Switch::Off});
    reports::WriteMacPairLine(p);
    reports::WriteIpPairLine(p);
  }
  reports::CloseReportFiles(p);
  const std::vector<std::string> mac = Lines(rp.dir.Read("K_MAC_1P.CSV")), ip = Lines(rp.dir.Read("K_IP__1P.CSV"));
  ASSERT_EQ(mac.size(), macHeader + frames.size());
  ASSERT_EQ(ip.size(), ipHeader + frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The expected start is made anew with std::to_string for each frame, so an error in texts
    // counted up in place cannot carry over into it.
    const std::string start = std::to_string(frames[i].first) + ";" + std::to_string(frames[i].second) + ";";
    EXPECT_EQ(mac[macHeader + i], start + "08-00-20-01-02-03; << ;00-00-0C-12-34-56;IP;");
    EXPECT_EQ(ip[ipHeader + i], start + "10.1.1.2; << ;10.1.1.1;IP;TCP;");
  }
}

// The separator is moved as one block of four bytes: every length it can have, a longer one cut
// to three; fields of every width between them, empty ones too.
TEST(Chronological, ALineForEverySeparatorLength) {
  for (const std::string separator : {"", "|", "<>", "abc", "abcd"}) {
    SCOPED_TRACE("separator \"" + separator + "\"");
    ReportProgram rp;
    Program& p = rp.p();
    reports::OpenReportFiles(p);
    // Set after the files were opened, so the headers keep the default separator; only the last
    // line of each file is compared.
    p.settings.CsvSeparator = separator;
    Apply(p, {3, 590, {0, 0, 0x1B, 0x12, 0x34, 0x56}, "", "?", "IPX", "", Switch::Off, Switch::Off, Switch::On});
    // Emptied after Apply, which would otherwise fill them again.
    p.run.decoded.texts.IPX_DestinNetText = "";
    p.run.decoded.texts.IPX_DestinNodeText = "";
    reports::WriteMacPairLine(p);
    reports::WriteIpxPairLine(p);
    reports::CloseReportFiles(p);
    // "abcd" becomes "abc", and shorter separators stay as they are.
    const std::string s = separator.substr(0, 3);
    // With "|" this is "3|590|| << |?|IPX|": the empty destination still leaves its separator.
    // With no separator the fields simply join, as "3590 << ?IPX".
    EXPECT_EQ(Lines(rp.dir.Read("K_MAC_1P.CSV")).back(), "3" + s + "590" + s + s + " << " + s + "?" + s + "IPX" + s);
    EXPECT_EQ(Lines(rp.dir.Read("K_IPX_1P.CSV")).back(), "3" + s + "590" + s + s + ":" + s + s + " << " + s +
                                                             "00000001" + s + ":" + s + "00-00-1B-AA-BB-CC" + s + "IPX" +
                                                             s + s);
  }
}

TEST(Chronological, TheWriterTakesTheSeparatorSetAfterTheFilesWereOpened) {
  ReportProgram rp;
  Program& p = rp.p();
  reports::OpenReportFiles(p);
  // The header is already written with ";" at this point, so the file ends up with both
  // separators.
  p.settings.CsvSeparator = "|";
  Apply(p, {4, 60, {8, 0, 0x20, 1, 2, 3}, "08-00-20-01-02-03", "00-00-0C-12-34-56", "IP", "UDP", Switch::On, Switch::Off, Switch::Off});
  reports::WriteIpPairLine(p);
  reports::CloseReportFiles(p);
  const std::vector<std::string> ip = Lines(rp.dir.Read("K_IP__1P.CSV"));
  // One record follows the header, which makes the header the last line but one.
  EXPECT_EQ(ip[ip.size() - 2], "Frame #;Frame Size;IP Destin;<<;IP Source;L3_Protocol;L4_Protocol;");
  EXPECT_EQ(ip.back(), "4|60|10.1.1.2| << |10.1.1.1|IP|UDP|");
}

}  // namespace
}  // namespace kv::test
