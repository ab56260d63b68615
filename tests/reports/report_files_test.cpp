// The report file set: header blocks, separators, appending, the event log name, states and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/runtime_error.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "reports/report_test_support.h"
#include "session/program_frame.h"

namespace kv::test {
namespace {

// Checks how report files are opened, headed, appended to and closed, mostly by running the whole
// program in a fresh directory and reading back what it left there. Two tests call the open and
// close steps directly instead, so that they can look at the state mark of each file between the
// calls. A file is appended to when it already exists, so a directory used for two runs holds two
// header blocks, and the tests count blocks by their star lines.
const std::string kStars = "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";

// One IP frame between two stations, so that every table but the IPX ones has an entry.
Bytes OneIpFrameTrace() {
  // The first MAC address is the destination and the second the source, while the IP addresses are
  // given source first. With the default separator the MAC record is 1;64;08-00-20-01-02-03; <<
  // ;00-00-0C-12-34-56;IP;.
  return TraceBuilder('e')
      .Frame(EthernetFrame({0x08, 0x00, 0x20, 0x01, 0x02, 0x03}, {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, 0x0800,
                           Ipv4(6, {10, 0, 0, 1}, {10, 0, 0, 2})),
             64)
      .bytes();
}

TEST(ReportFiles, FirstRunWritesEachOpenedFileItsHeaderBlock) {
  Harness h;
  // The trace has no frames, so each file compared below must hold its header block and nothing
  // after it.
  h.dir.Write("T.ENF", TraceBuilder('e').bytes());
  ASSERT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF"}), 1);
  const std::vector<std::string> head = {"", kStars, "", std::string(reports::kBanner), "Korvantel v1.13", "Trace File: T.ENF",
                                         "Report started: 1997-03-05 14:07:09"};
  auto block = [&](const std::string& spacer, const std::vector<std::string>& rest) {
    std::vector<std::string> lines = head;
    lines[0] = lines[2] = spacer;
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
  };
  struct Row {
    const char* file;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"K_EVENTS.LOG", block(" ", {"Report: Events"})},
      {"K_MAC_1P.CSV", block(" ", {"Report: MAC pairs / chronological order", " ",
                                   "Frame #;Frame Size;MAC Destin;<<;MAC Source;L3_Protocol;"})},
      {"K_IPX_1P.CSV",
       block("", {"Report: IPX pairs / chronological order", "",
                  "Frame #;Frame Size;IPX Destin;:;MAC Destin;<<;IPX Source;:;MAC Source;L3_Protocol;L4_Protocol;"})},
      {"K_IP__1P.CSV", block("", {"Report: IP pairs / chronological order", "",
                                  "Frame #;Frame Size;IP Destin;<<;IP Source;L3_Protocol;L4_Protocol;"})},
      {"K_HW_DUP.CSV", block("", {"Report: Duplicate MAC Addresses", "",
                                  "Frame # (A);Frame # (B);MAC Address;L3_Protocol;L3_Addr 1;L3_Addr 2;"})},
      {"K_IP_DUP.CSV", block("", {"Report: Duplicate IP Addresses", "",
                                  "Frame # (A);Frame # (B);IP Address;MAC Addr 1;MAC Addr 2;"})},
      {"K_BCASTS.CSV", block("", {"Report: broadcasts / chronological order", "",
                                  "Frame #;Frame Size;MAC Destin;<<;MAC Source;L3_Protocol;"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string text = h.dir.Read(row.file);
    EXPECT_EQ(Lines(text), row.lines);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
}

// Whole-program runs of a one-frame IP trace: what each command line leaves in one file.
TEST(ReportFiles, EdgeCasesOfWholeRuns) {
  struct Row {
    const char* name;
    std::vector<std::string> args;  // after the trace name
    int runs;                       // program starts in the same directory
    const char* file;
    bool exists;
    int blocks;                       // header blocks, counted by their star lines
    std::vector<std::string> lines;   // lines the file holds
    std::vector<std::string> absent;  // files that must not exist
  };
  const Row rows[] = {
      {"comma separator", {"-S:,"}, 1, "K_MAC_1P.CSV", true, 1,
       {"Frame #,Frame Size,MAC Destin,<<,MAC Source,L3_Protocol,"}, {}},
      {"comma separator in a summary", {"-S:,"}, 1, "K_IP__2P.CSV", true, 1,
       {"Pair Count,IP (A),<>,IP (B),Frames (A>B),Frames (A<B),Bytes (A>B),Bytes (A<B),"}, {}},
      {"comma separator in summary data lines", {"-S:,"}, 1, "K_MAC_1S.CSV", true, 1,
       {"1,00-00-0C-12-34-56,1,64,0,"}, {}},
      {"the word tab as separator", {"-S:tab"}, 1, "K_IP__1P.CSV", true, 1,
       {"Frame #tabFrame SizetabIP Destintab<<tabIP SourcetabL3_ProtocoltabL4_Protocoltab"}, {}},
      {"separator longer than three characters", {"-S:+-*/"}, 1, "K_IPX_1P.CSV", true, 1,
       {"Frame #+-*Frame Size+-*IPX Destin+-*:+-*MAC Destin+-*<<+-*IPX Source+-*:+-*MAC Source+-*L3_Protocol+-*"
        "L4_Protocol+-*"},
       {}},
      {"second program start appends a second block", {}, 2, "K_EVENTS.LOG", true, 2, {"Report: Events"}, {}},
      {"second program start keeps the first block's records", {}, 2, "K_MAC_1P.CSV", true, 2,
       {"Report: MAC pairs / chronological order", "1;64;08-00-20-01-02-03; << ;00-00-0C-12-34-56;IP;"}, {}},
      {"second program start appends a summary block", {}, 2, "K_IPX_2P.CSV", true, 2, {"Report: IPX pairs / summary"},
       {}},
      {"second argument names the event log", {"events.rpt"}, 1, "events.rpt", true, 1, {"Report: Events"},
       {"K_EVENTS.LOG"}},
      {"empty IPX pair table: header lines only", {}, 1, "K_IPX_2P.CSV", true, 1,
       {"Report: IPX pairs / summary", "Supported: up to 1024 IPX pairs",
        "Pair Count;IPX (A);:;MAC (A);<>;IPX (B);:;MAC (B);Frames (A>B);Frames (A<B);Bytes (A>B);Bytes (A<B);"},
       {"K_IPX_1S.CSV"}},
      {"no hop report on Ethernet", {}, 1, "K_SRHOPS.CSV", false, 0, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new harness for each row gives it an empty directory; otherwise blocks appended by an
    // earlier row would upset the counts.
    Harness h;
    h.dir.Write("T.ENF", OneIpFrameTrace());
    std::vector<std::string> args{"T.ENF"};
    // The row's arguments follow the trace name directly, which makes events.rpt the second
    // argument and so the name of the event log.
    args.insert(args.end(), row.args.begin(), row.args.end());
    args.insert(args.end(), {"-B:ON", "-H:OFF"});
    for (int run = 0; run < row.runs; ++run) ASSERT_EQ(h.Run(args), 1) << h.ErrorOutput();
    ASSERT_EQ(h.dir.Exists(row.file), row.exists);
    for (const std::string& name : row.absent) EXPECT_FALSE(h.dir.Exists(name)) << name;
    // A file that must not exist has nothing to read, so the row ends here.
    if (!row.exists) continue;
    const std::string text = h.dir.Read(row.file);
    EXPECT_EQ(CountLines(text, kStars), row.blocks);
    // Each listed line must occur once per block. After two starts the data record of K_MAC_1P.CSV
    // is therefore expected twice, once from each run over the same trace.
    for (const std::string& line : row.lines) EXPECT_EQ(CountLines(text, line), row.blocks) << line;
  }
}

TEST(ReportFiles, EmptyIpxPairSummaryEndsWithItsColumnLine) {
  Harness h;
  h.dir.Write("T.ENF", OneIpFrameTrace());
  ASSERT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF"}), 1);
  const std::vector<std::string> lines = Lines(h.dir.Read("K_IPX_2P.CSV"));
  // Seven common header lines, title, capacity line, blank and column line make 11, so this size
  // also proves that no data line follows. It is asserted first because the checks below index up
  // to 10.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[5], "Trace File: T.ENF");
  EXPECT_EQ(lines[9], " ");
  EXPECT_EQ(lines[10],
            "Pair Count;IPX (A);:;MAC (A);<>;IPX (B);:;MAC (B);Frames (A>B);Frames (A<B);Bytes (A>B);Bytes (A<B);");
}

TEST(ReportFiles, AppendsToAFileThatAlreadyExists) {
  Harness h;
  h.dir.Write("T.ENF", TraceBuilder('e').bytes());
  // The old content ends with CR LF, so it is kept whole and the new block starts on the next line
  // with its empty spacer.
  h.dir.Write("K_IP_DUP.CSV", "earlier content\r\n");
  ASSERT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF"}), 1);
  const std::vector<std::string> lines = Lines(h.dir.Read("K_IP_DUP.CSV"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier content");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], kStars);
}

TEST(ReportFiles, AFileLeftInsideALineIsCutBackAndTheNewHeaderFollowsCleanly) {
  // What a killed run can leave: a record cut at a page boundary, an event cut between CR and LF.
  Harness h;
  h.dir.Write("T.ENF", TraceBuilder('e').bytes());
  // The unfinished record 41;64;00-00-0C-1 is 16 bytes long. The unfinished event in the next file
  // is 26 characters and a lone CR, 27 bytes, because a line counts as whole only with both CR and
  // LF. The third file ends properly and loses nothing.
  h.dir.Write("K_MAC_1P.CSV", "earlier;\r\n41;64;00-00-0C-1");
  h.dir.Write("K_EVENTS.LOG", "dup/IP;10.0.0.5;\r\ndup/MAC;00-00-0C-00-00-0C;\r");
  h.dir.Write("K_IP__1P.CSV", "whole;\r\n");
  ASSERT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF"}), 1);
  for (const auto& [file, kept] : {std::pair{"K_MAC_1P.CSV", "earlier;"}, std::pair{"K_EVENTS.LOG", "dup/IP;10.0.0.5;"},
                                   std::pair{"K_IP__1P.CSV", "whole;"}}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> lines = Lines(h.dir.Read(file));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], kept);
    // Index 1 is the spacer, which differs between these files, so the stars at index 2 are what
    // shows that the new header starts on a line of its own.
    EXPECT_EQ(lines[2], kStars);
  }
  // Messages come in the order in which the files are opened, event log before MAC pairs, and the
  // undamaged IP file has none.
  EXPECT_EQ(h.ErrorOutput(),
            "k_vantel: K_EVENTS.LOG: ended inside a line; cut back to its last whole line (27 bytes dropped)\n"
            "k_vantel: K_MAC_1P.CSV: ended inside a line; cut back to its last whole line (16 bytes dropped)\n");
}

TEST(ReportFiles, OpenAndCloseActOnlyOnFilesInTheRightState) {
  ReportProgram rp;
  Program& p = rp.p();
  EXPECT_EQ(p.run.reports.files[rf::kEvents].Name, "K_EVENTS.LOG");
  EXPECT_EQ(p.run.reports.files[rf::kBcasts].Name, "K_BCASTS.CSV");
  // A mark goes from Off to On when a file is opened and back to Off when it is closed.
  for (const TraceFile& f : p.run.reports.files) EXPECT_EQ(f.Mark, FileState::Off) << f.Name;
  reports::OpenReportFiles(p);
  for (int e : {rf::kEvents, rf::kMac1P, rf::kIpx1P, rf::kIp1P, rf::kHwDup, rf::kIpDup, rf::kBcasts})
    EXPECT_EQ(p.run.reports.files[static_cast<std::size_t>(e)].Mark, FileState::On) << e;
  // Summary files are not opened together with the chronological ones; their turn comes when the
  // tables are written out.
  EXPECT_EQ(p.run.reports.files[rf::kMac1S].Mark, FileState::Off);
  const std::string header = rp.dir.Read("K_MAC_1P.CSV");
  EXPECT_FALSE(header.empty());  // on disk before any record
  // Opening a file that is On must not write a second header, and closing one that is Off must do
  // nothing, so the text read before still matches at the end.
  reports::OpenReportFiles(p);
  reports::CloseReportFiles(p);
  reports::CloseReportFiles(p);
  EXPECT_EQ(rp.dir.Read("K_MAC_1P.CSV"), header);
  for (const TraceFile& f : p.run.reports.files) EXPECT_EQ(f.Mark, FileState::Off) << f.Name;
}

TEST(ReportFiles, AFileThatCannotBeOpenedEndsTheProgramAndKeepsItsState) {
  ReportProgram rp;
  Program& p = rp.p();
  // A directory in the place of the file makes opening it for writing fail whatever rights the
  // user has.
  std::filesystem::create_directory(rp.dir.path() + "/K_IPX_1P.CSV");
  // The temporary file takes the error message, so that it does not appear in the test output.
  std::FILE* sink = std::tmpfile();
  platform::SetErrorStream(sink);
  try {
    reports::OpenReportFiles(p);
    ADD_FAILURE() << "no run-time error";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.code, platform::ioerr::kAccessDenied);
  }
  // The error stream is set back before the sink is closed, or it would go on pointing to a closed
  // file.
  platform::SetErrorStream(nullptr);
  std::fclose(sink);
  // The MAC file is opened before the IPX file, so it stays On; the failing file keeps Off, and
  // the IP file after it is not reached.
  EXPECT_EQ(p.run.reports.files[rf::kMac1P].Mark, FileState::On);
  EXPECT_EQ(p.run.reports.files[rf::kIpx1P].Mark, FileState::Off);
  EXPECT_EQ(p.run.reports.files[rf::kIp1P].Mark, FileState::Off);
  // Closes the files that were opened before the failure.
  reports::CloseReportFiles(p);
}

TEST(ReportFiles, AnEventLogThatIsADeviceIsRefusedNotWrittenTo) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Harness h;
  h.dir.Write("T.ENF", OneIpFrameTrace());
  // Writes to /dev/full fail as on a full disk. The link puts the device under a plain name in the
  // test directory, so the refusal has to come from the kind of file behind the name, and the
  // message shows the name as given.
  std::filesystem::create_symlink("/dev/full", h.dir.path() + "/FULL.LOG");
  EXPECT_EQ(h.Run({"T.ENF", "FULL.LOG", "-B:ON", "-H:OFF"}), platform::ioerr::kAccessDenied);
  EXPECT_EQ(h.ErrorOutput(), "Runtime error 5: FULL.LOG: is not a regular file\n");
}

}  // namespace
}  // namespace kv::test
