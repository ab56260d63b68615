// The summary reports: every header, column and data line, when each is written, and the second run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/runtime_error.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "reports/report_test_support.h"
#include "session/program_frame.h"
#include "session/run_driver.h"

namespace kv::test {
namespace {

// Compares the summary reports with literal lines, from tables filled by hand for exact columns
// and from whole runs over built traces for repeated use. The tables, hop counters, trace list and
// LAN kind all sit in one program object, and the report writer turns them into files in a fixed
// order. The per-file marks decide what a second call writes: a report marked Done is passed over,
// while the hop report stays Off and is appended again. A new run writes all of them anew.
const std::string kStars = "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";

// MAC stations leave the network empty, IP stations leave the address empty, and IPX stations use
// both.
StationEntry Station(Mac address, Ip4 network, std::int64_t frames, std::int64_t bytes, std::int64_t giga = 0) {
  StationEntry e;
  e.Address = address;
  e.Network = network;
  e.FramesTx = frames;
  e.BytesTx = bytes;
  e.GigaBytesTx = giga;
  return e;
}

// Both frame counts come before both byte counts, in the order of the report columns: 0, 2, 0, 128
// prints as 0;2;0;128 and means that B sent two frames with 128 bytes to A.
PairEntry Pair(PairSide a, PairSide b, std::int64_t fab, std::int64_t fba, std::int64_t bab, std::int64_t bba) {
  PairEntry e;
  e.A = a;
  e.B = b;
  e.FramesAtoB = fab;
  e.FramesBtoA = fba;
  e.BytesAtoB = bab;
  e.BytesBtoA = bba;
  return e;
}

// Reports print the last byte in hex, so MacEnding(12) reads 00-00-0C-00-00-0C.
Mac MacEnding(int last) { return {0x00, 0x00, 0x0C, 0x00, 0x00, static_cast<std::uint8_t>(last)}; }

// Every table with a few entries, three trace files of which two are marked, a Token Ring run.
void FillTables(Program& p) {
  Tables& t = p.run.tables;
  // Twelve entries take the count past nine and so show its two-digit form, 01 to 12; the other
  // reports number from a plain 1.
  for (int i = 1; i <= 12; ++i) t.ARP_Tabl.entries.insert({{10, 0, 0, static_cast<std::uint8_t>(i)}, MacEnding(i)});
  // Stations 2 and 3 both have 300 in the byte field, and the gigabyte of station 2 puts it first.
  // The ranking is 2, 3, 1, 4, which differs from the order of entry.
  t.MAC_Addr.entries = {Station(MacEnding(1), {}, 1, 100), Station(MacEnding(2), {}, 3, 300, 1),
                        Station(MacEnding(3), {}, 2, 300), Station(MacEnding(4), {}, 1, 50)};
  t.MAC_2P.entries = {Pair({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}, PairForm::Mac},
                            {MacEnding(1), {}, PairForm::Mac}, 0, 2, 0, 128)};
  // The station with fewer bytes is entered first, so the report has to turn the two around.
  t.IPX_Addr.entries = {Station({0, 0, 0x1B, 0, 0, 1}, {0, 0, 0, 1}, 1, 64),
                        Station({0, 0, 0x1B, 0x12, 0x34, 0x56}, {0, 0, 0xAB, 0xCD}, 5, 500)};
  t.IPX_2P.entries = {Pair({{0x00, 0x00, 0x1B, 0x12, 0x34, 0x56}, {0, 0, 0xAB, 0xCD}, PairForm::Ipx},
                            {{0x00, 0x00, 0x1B, 0x00, 0x00, 0x01}, {0, 0, 0, 1}, PairForm::Ipx}, 1, 5, 64, 500)};
  t.IP_Addr.entries = {Station({}, {10, 0, 0, 1}, 1, 60), Station({}, {10, 0, 0, 2}, 1, 60),
                       Station({}, {192, 168, 100, 200}, 1, 61)};
  // Side A holds the higher address, and the report keeps it there: sides are not sorted by
  // address.
  t.IP__2P.entries = {Pair({{}, {10, 0, 0, 2}, PairForm::Ip}, {{}, {10, 0, 0, 1}, PairForm::Ip}, 3, 4, 180, 240)};
  // The three counts differ so that a swapped column shows. The report has SRB before ARB, so
  // these values print as 5;3;2.
  p.run.sr.SR_TypeCount[kSrNsb] = 5;
  p.run.sr.SR_TypeCount[kSrArb] = 2;
  p.run.sr.SR_TypeCount[kSrSrb] = 3;
  // The index is the number of hops, 0 to 7; the 7 at the end checks the last column.
  p.run.sr.SR_HopCount = {4, 3, 2, 1, 0, 0, 0, 7};
  // The hop report depends on the kind of LAN: with Ethernet and no Token Ring file in the run it
  // is not written.
  p.run.LanKind = LanKind::TokenRing;
  // Entry 1 is the trace from the command line, so the additions start at 2. U.ENF is Off and must
  // be missing from the headers, which list T.ENF and V.TRF.
  p.settings.TraceList[2] = {"U.ENF", FileState::Off, 0, 0};
  p.settings.TraceList[3] = {"V.TRF", FileState::On, 0, 0};
  p.settings.TraceCount = 3;
}

// The two trace lines match the marked entries of FillTables, so this header is one line longer
// than that of a program with a single trace.
std::vector<std::string> Block(std::vector<std::string> tail) {
  std::vector<std::string> lines = {" ",
                                    kStars,
                                    " ",
                                    std::string(reports::kBanner),
                                    "Korvantel v1.13",
                                    "Trace File: T.ENF",
                                    "Trace File: V.TRF",
                                    "Report started: 1997-03-05 14:07:09"};
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

TEST(Summary, EveryReportWithItsHeaderColumnsAndDataLines) {
  ReportProgram rp;
  Program& p = rp.p();
  FillTables(p);
  reports::WriteAllSummaryReports(p);
  struct Row {
    const char* file;
    std::vector<std::string> lines;
  };
  std::vector<std::string> arp = Block({"Report: ARP table", "Supported: up to 512 ARP table entries", " ",
                                        "Count;HW Address;IP Address;"});
  for (const char* line :
       {"01;00-00-0C-00-00-01;10.0.0.1;", "02;00-00-0C-00-00-02;10.0.0.2;", "03;00-00-0C-00-00-03;10.0.0.3;",
        "04;00-00-0C-00-00-04;10.0.0.4;", "05;00-00-0C-00-00-05;10.0.0.5;", "06;00-00-0C-00-00-06;10.0.0.6;",
        "07;00-00-0C-00-00-07;10.0.0.7;", "08;00-00-0C-00-00-08;10.0.0.8;", "09;00-00-0C-00-00-09;10.0.0.9;",
        "10;00-00-0C-00-00-0A;10.0.0.10;", "11;00-00-0C-00-00-0B;10.0.0.11;", "12;00-00-0C-00-00-0C;10.0.0.12;"})
    arp.push_back(line);
  // Texts must match to the character: the last column title of the MAC pairs has a blank before
  // its separator, which the IPX and IP pair reports do not have. The hop report has no capacity
  // line.
  const Row rows[] = {
      {"K_ARP_1T.CSV", arp},
      {"K_MAC_1S.CSV",
       Block({"Report: MAC source station list", "Supported: up to 1024 MAC stations", "Sorted: by bytes (Tx)", " ",
              "MAC Station #;MAC Address;Frames (Tx);Bytes (Tx);GigaBytes (Tx);", "1;00-00-0C-00-00-02;3;300;1;",
              "2;00-00-0C-00-00-03;2;300;0;", "3;00-00-0C-00-00-01;1;100;0;", "4;00-00-0C-00-00-04;1;50;0;"})},
      {"K_MAC_2P.CSV",
       Block({"Report: MAC pairs / summary", "Supported: up to 1024 MAC pairs", " ",
              "Pair Count;MAC (A);<>;MAC (B);Frames (A>B);Frames (A<B);Bytes (A>B);Bytes (A<B) ;",
              "1;FF-FF-FF-FF-FF-FF;<>;00-00-0C-00-00-01;0;2;0;128;"})},
      {"K_IPX_1S.CSV",
       Block({"Report: IPX source station list", "Supported: up to 1024 IPX stations", "Sorted: by bytes (Tx)", " ",
              "IPX Station #;IPX Address;:;MAC Address;Frames (Tx);Bytes (Tx);GigaBytes (Tx);",
              "1;0000ABCD;:;00-00-1B-12-34-56;5;500;0;", "2;00000001;:;00-00-1B-00-00-01;1;64;0;"})},
      {"K_IPX_2P.CSV",
       Block({"Report: IPX pairs / summary", "Supported: up to 1024 IPX pairs", " ",
              "Pair Count;IPX (A);:;MAC (A);<>;IPX (B);:;MAC (B);Frames (A>B);Frames (A<B);Bytes (A>B);Bytes (A<B);",
              "1;0000ABCD;:;00-00-1B-12-34-56;<>;00000001;:;00-00-1B-00-00-01;1;5;64;500;"})},
      {"K_IP__1S.CSV",
       Block({"Report: IP source station list", "Supported: up to 1024 IP stations", "Sorted: by bytes (Tx)", " ",
              "IP Station #;IP Address;Frames (Tx);Bytes (Tx);GigaBytes (Tx);", "1;192.168.100.200;1;61;0;",
              "2;10.0.0.1;1;60;0;", "3;10.0.0.2;1;60;0;"})},
      {"K_IP__2P.CSV",
       Block({"Report: IP pairs / summary", "Supported: up to 1024 IP pairs", " ",
              "Pair Count;IP (A);<>;IP (B);Frames (A>B);Frames (A<B);Bytes (A>B);Bytes (A<B);",
              "1;10.0.0.2;<>;10.0.0.1;3;4;180;240;"})},
      {"K_SRHOPS.CSV",
       Block({"Report: Token-Ring source routing hops", " ",
              "NSB;SRB;ARB;0 Hops;1 Hop;2 Hops;3 Hops;4 Hops;5 Hops;6 Hops;7 Hops;", "5;3;2;4;3;2;1;0;0;0;7;"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string text = rp.dir.Read(row.file);
    EXPECT_EQ(Lines(text), row.lines);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
  for (int e : {rf::kArp1T, rf::kMac1S, rf::kMac2P, rf::kIpx1S, rf::kIpx2P, rf::kIp1S, rf::kIp2P})
    EXPECT_EQ(p.run.reports.files[static_cast<std::size_t>(e)].Mark, FileState::Done) << e;
  // The hop report is not marked Done, which is why a later call in the same run writes it again.
  EXPECT_EQ(p.run.reports.files[rf::kSrHops].Mark, FileState::Off);
}

TEST(Summary, EmptyTablesLeaveOnlyThePairSummariesWithHeaderLines) {
  ReportProgram rp;
  Program& p = rp.p();
  p.run.LanKind = LanKind::Ethernet;
  reports::WriteAllSummaryReports(p);
  // An empty table leaves no file for these reports. The IPX and IP pair summaries are the
  // exception and are written with header and column lines alone, while the MAC pair summary is
  // left out.
  for (const char* name : {"K_ARP_1T.CSV", "K_MAC_1S.CSV", "K_MAC_2P.CSV", "K_IPX_1S.CSV", "K_IP__1S.CSV",
                           "K_SRHOPS.CSV"})
    EXPECT_FALSE(rp.dir.Exists(name)) << name;
  for (int e : {rf::kArp1T, rf::kMac1S, rf::kMac2P, rf::kIpx1S, rf::kIp1S})
    EXPECT_EQ(p.run.reports.files[static_cast<std::size_t>(e)].Mark, FileState::Off) << e;
  const std::vector<std::string> ip = Lines(rp.dir.Read("K_IP__2P.CSV"));
  // Seven header lines for one trace, then title, capacity, blank and columns: 11 lines without
  // data.
  ASSERT_EQ(ip.size(), 11u);
  EXPECT_EQ(ip[7], "Report: IP pairs / summary");
  EXPECT_EQ(ip[10], "Pair Count;IP (A);<>;IP (B);Frames (A>B);Frames (A<B);Bytes (A>B);Bytes (A<B);");
  EXPECT_EQ(Lines(rp.dir.Read("K_IPX_2P.CSV")).size(), 11u);
}

TEST(Summary, WithinOneRunEachReportIsWrittenOnceButTheHopsEveryTime) {
  ReportProgram rp;
  Program& p = rp.p();
  FillTables(p);
  reports::WriteAllSummaryReports(p);
  const std::string mac = rp.dir.Read("K_MAC_2P.CSV");
  reports::WriteAllSummaryReports(p);
  EXPECT_EQ(rp.dir.Read("K_MAC_2P.CSV"), mac);
  // Two star lines are two blocks, one for each call, whereas the MAC pair file above has not
  // changed by a byte.
  EXPECT_EQ(CountLines(rp.dir.Read("K_SRHOPS.CSV"), kStars), 2);
}

TEST(Summary, ASummaryThatCannotBeCreatedEndsTheProgramBeforeItsStateChanges) {
  ReportProgram rp;
  Program& p = rp.p();
  FillTables(p);
  // The directory blocks the second report in writing order, so one report lies before the failure
  // and the rest after it.
  std::filesystem::create_directory(rp.dir.path() + "/K_MAC_1S.CSV");
  std::FILE* sink = std::tmpfile();
  platform::SetErrorStream(sink);
  try {
    reports::WriteAllSummaryReports(p);
    ADD_FAILURE() << "no run-time error";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, platform::ioerr::kAccessDenied);
  }
  platform::SetErrorStream(nullptr);
  std::fclose(sink);
  // The ARP report was finished before the failure. The station list keeps Off because its mark
  // changes after a successful write, and the MAC pairs are not started.
  EXPECT_EQ(p.run.reports.files[rf::kArp1T].Mark, FileState::Done);
  EXPECT_EQ(p.run.reports.files[rf::kMac1S].Mark, FileState::Off);
  EXPECT_FALSE(rp.dir.Exists("K_MAC_2P.CSV"));
}

// A Token Ring trace with IP, IPX and ARP frames, so that every summary has data lines.
Bytes MixedTokenRingTrace() {
  // Routing 0x06 gives six bytes of routing information without broadcast: two control bytes and
  // two route entries, which make one hop. In the last frame 0x82 is an all-routes broadcast with
  // just the two control bytes, so no hops. The middle frame has no routing information and is not
  // counted, which leaves NSB 1, ARB 1, 0 Hops 1 and 1 Hop 1.
  const Bytes a{0x10, 0x00, 0x5A, 0x01, 0x02, 0x03}, b{0x10, 0x00, 0x5A, 0x0A, 0x0B, 0x0C};
  return TraceBuilder('t')
      .Frame(TokenRingFrame(b, a, {0x06, 0x30, 0x00, 0x11, 0x00, 0x21},
                            Concat({Snap(0x0800), Ipv4(6, {10, 0, 0, 1}, {10, 0, 0, 2})})))
      .Frame(TokenRingFrame(a, b, {},
                            Concat({Llc(0xE0, 0xE0), IpxHeader(0x11, {0, 0, 0, 1}, a, {0, 0, 0, 2}, b)})))
      .Frame(TokenRingFrame(kBroadcast, a, {0x82, 0x30},
                            Concat({Snap(0x0806), ArpBody(1, a, {10, 0, 0, 1}, Repeat(0, 6), {10, 0, 0, 2})})))
      .bytes();
}

TEST(Summary, ASecondRunInTheSameProgramWritesEverySummaryAgain) {
  ReportProgram rp({"-B:ON", "-H:OFF"}, "MIXED.TRF", MixedTokenRingTrace());
  Program& p = rp.p();
  session::RunDriver(p);
  // The second run starts with empty tables and cleared Done marks; otherwise its counts would
  // double or its reports would be missing.
  session::RunDriver(p);
  for (const char* name : {"K_ARP_1T.CSV", "K_MAC_1S.CSV", "K_MAC_2P.CSV", "K_IPX_1S.CSV", "K_IPX_2P.CSV",
                           "K_IP__1S.CSV", "K_IP__2P.CSV"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines;
    // The start time may differ between the two runs, so its line is left out of the comparison.
    for (const std::string& line : Lines(rp.dir.Read(name)))
      if (line.rfind("Report started: ", 0) != 0) lines.push_back(line);
    ASSERT_EQ(CountLines(rp.dir.Read(name), kStars), 2);
    // Without the start time a pair report has six common lines, title, capacity, blank, columns
    // and one data line, 11 per block and 22 for two.
    ASSERT_GE(lines.size(), 22u);  // two blocks of header lines with at least one data line each
    // Both blocks describe one run's tables, so they hold the same lines.
    const std::size_t half = lines.size() / 2;
    // Stars in the second line of the second half show that the cut falls exactly between the
    // blocks.
    EXPECT_EQ(lines[half + 1], kStars);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(half)),
              std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(half), lines.end()));
  }
  // The hop counts are totals since the program started.
  const std::vector<std::string> hops = Lines(rp.dir.Read("K_SRHOPS.CSV"));
  // A hop block is 11 lines with its data line last, hence indexes 10 and 21. The second run adds
  // the same frames to the kept counters, so each 1 becomes a 2.
  ASSERT_EQ(hops.size(), 22u);
  EXPECT_EQ(hops[10], "1;0;1;1;1;0;0;0;0;0;0;");
  EXPECT_EQ(hops[21], "2;0;2;2;2;0;0;0;0;0;0;");
}

TEST(Summary, ARunWithATokenRingFileWritesTheHopsAlsoWhenAnEthernetFileComesLast) {
  ReportProgram rp({"-B:ON", "-H:OFF"}, "MIXED.TRF", MixedTokenRingTrace());
  TraceBuilder('e').Frame(EthernetFrame(kBroadcast, {0, 1, 2, 3, 4, 5}, 0x0800, {})).WriteTo("LAST.ENF");
  Program& p = rp.p();
  // The Ethernet file comes last, so the kind of LAN left by the last file cannot alone decide
  // about the hop report.
  ListMarkedTraceFiles(p, {"MIXED.TRF", "LAST.ENF"});
  session::RunDriver(p);
  const std::vector<std::string> hops = Lines(rp.dir.Read("K_SRHOPS.CSV"));
  ASSERT_FALSE(hops.empty());
  EXPECT_EQ(hops.back(), "1;0;1;1;1;0;0;0;0;0;0;");
  // Two trace files in one run still give one block, because the summaries are written once after
  // both.
  EXPECT_EQ(CountLines(rp.dir.Read("K_SRHOPS.CSV"), kStars), 1);
  // A later run of Ethernet files only has no hop report, as before.
  ListMarkedTraceFiles(p, {"LAST.ENF"});
  session::RunDriver(p);
  // The counters still hold the hops of the first run, yet no block is added: what counts is
  // whether this run read a Token Ring file.
  EXPECT_EQ(CountLines(rp.dir.Read("K_SRHOPS.CSV"), kStars), 1);
}

}  // namespace
}  // namespace kv::test
