// Batch runs as scripts use them: every trace file of the command line, errors on standard error,
// the exit codes, the summary on standard output and the progress line without a screen.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/harness.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

// Lines of a report file that begin with a number: its records.
int Records(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return !l.empty() && l[0] >= '0' && l[0] <= '9';
  }));
}

// The "Trace File: " lines of a report file.
std::vector<std::string> TraceLines(const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : Lines(text))
    if (line.rfind("Trace File: ", 0) == 0) out.push_back(line.substr(12));
  return out;
}

TEST(BatchRun, EveryTraceOfTheCommandLineIsReportedAndNoneIsWrittenTo) {
  Harness h;
  WriteStationTrace("A.ENF", 3);
  WriteStationTrace("B.ENF", 2, 2);
  CaptureBuilder(kLinkEthernet).Packet(EthernetFrame(StationMac(0xAA), StationMac(3), 0x9000, {})).WriteTo("C.PCAP");
  const std::string before = h.dir.Read("B.ENF");
  EXPECT_EQ(h.Run({"A.ENF", "B.ENF", "-B:ON", "-H:OFF"}), 1) << h.ErrorOutput();
  EXPECT_EQ(h.dir.Read("B.ENF"), before);
  EXPECT_EQ(TraceLines(h.dir.Read("K_EVENTS.LOG")), (std::vector<std::string>{"A.ENF", "B.ENF"}));
  EXPECT_EQ(TraceLines(h.dir.Read("K_MAC_1S.CSV")), (std::vector<std::string>{"A.ENF", "B.ENF"})) << "one block";
  EXPECT_EQ(h.ErrorOutput(), "");
  // The event log between two traces: both are read, the log gets their two blocks.
  Harness g;
  WriteStationTrace("A.ENF", 3);
  CaptureBuilder(kLinkEthernet).Packet(EthernetFrame(StationMac(0xAA), StationMac(3), 0x9000, {})).WriteTo("B.PCAP");
  EXPECT_EQ(g.Run({"A.ENF", "LOG.TXT", "B.PCAP", "-B:ON", "-H:OFF"}), 1) << g.ErrorOutput();
  EXPECT_EQ(TraceLines(g.dir.Read("LOG.TXT")), (std::vector<std::string>{"A.ENF", "B.PCAP"}));
  EXPECT_FALSE(g.dir.Exists("K_EVENTS.LOG"));
  EXPECT_NE(g.Summary().find("Trace File: A.ENF\nFrames: 3\nTrace File: B.PCAP\nFrames: 1\n"), std::string::npos)
      << g.Summary();
}

TEST(BatchRun, SummaryInItsFixedForm) {
  Harness h;
  TraceBuilder a('e');
  a.Frame(StationArpFrame(1, 1)).Frame(StationArpFrame(2, 1));  // 10.0.0.1 at a second hardware address
  a.WriteTo("A.ENF");
  // 1030 more senders than MAC_Addr holds: the last of them are refused.
  TraceBuilder b('e');
  for (int i = 0; i < 1030; ++i) {
    const Bytes source{0x04, 0, 0, 0, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
    b.Frame(EthernetFrame(StationMac(0xAA), source, 0x9000, {}));
  }
  b.Frame(Repeat(1, 60)).Cut(1);
  b.WriteTo("B.ENF");
  EXPECT_EQ(h.Run({"A.ENF", "B.ENF", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: B.ENF: warning: cut short inside a record; the last whole frame is 1030\n");
  EXPECT_EQ(h.Summary(),
            "Korvantel v1.13 summary\n"
            "Trace File: A.ENF\n"
            "Frames: 2\n"
            "Trace File: B.ENF\n"
            "Frames: 1030\n"
            "Warning: cut short inside a record; the last whole frame is 1030\n"
            "Table MAC_Addr: 1024 entries, 8 frames refused\n"
            "Table MAC_2P: 1024 entries, 8 frames refused\n"
            "Table IPX_Addr: 0 entries\n"
            "Table IPX_2P: 0 entries\n"
            "Table IP_Addr: 1 entries\n"
            "Table IP__2P: 0 entries\n"
            "Table IP6_Addr: 0 entries\n"
            "Table IP6_2P: 0 entries\n"
            "Table ARP_Tabl: 1 entries\n"
            "Duplicate IP events: 1\n"
            "Duplicate MAC events: 0\n"
            "Stopped: no\n"
            "Reports: " +
                h.dir.path() + "\n");
  // The same figures as the reports.
  EXPECT_EQ(Records(h.dir.Read("K_IP_DUP.CSV")), 1);
  EXPECT_EQ(Records(h.dir.Read("K_MAC_1S.CSV")), 1024);
  EXPECT_EQ(Records(h.dir.Read("K_MAC_1P.CSV")), 1032);
}

TEST(BatchRun, StopWithEscIsInTheSummary) {
  Harness h;
  WriteStationTrace("A.ENF", 5);
  WriteStationTrace("B.ENF", 5);
  h.keys.Add(27, [&] { return h.Row(49).find("Frame # 2 ") != std::string::npos; });
  EXPECT_EQ(h.Run({"A.ENF", "B.ENF", "-B:ON", "-H:OFF"}), 1);
  EXPECT_NE(h.Summary().find("Trace File: A.ENF\nFrames: 2\nTable"), std::string::npos) << h.Summary();
  EXPECT_NE(h.Summary().find("\nStopped: ESC at frame 2 of A.ENF\n"), std::string::npos) << h.Summary();
}

// A file that is no trace is named and skipped; the others are reported; exit code 10.
TEST(BatchRun, FilesThatAreNoTraceAreNamedAndEndWithCodeTen) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::string error;
  } cases[] = {
      {"no LAN type letter", [] { TraceBuilder('x').Frame(Repeat(1, 60)).WriteTo("JUNK.ENF"); },
       "k_vantel: JUNK.ENF: not a trace file (no LAN type letter \"e\" or \"t\" in its header)\n"},
      {"a text file", [] { std::FILE* f = std::fopen("JUNK.ENF", "wb"); std::fputs("hello\n", f); std::fclose(f); },
       "k_vantel: JUNK.ENF: is shorter than a trace header (6 of 98 bytes)\n"},
      {"another link type", [] { CaptureBuilder(kLinkNotDecoded).Packet(Repeat(1, 60)).WriteTo("JUNK.ENF"); },
       "k_vantel: JUNK.ENF: link type IEEE802_11 not supported (1 frame skipped)\n"},
      {"a capture libpcap cannot open", [] { CaptureBuilder(kLinkEthernet).Cut(10).WriteTo("JUNK.ENF"); },
       "k_vantel: JUNK.ENF: truncated dump file"},
  };
  for (const Case& c : cases) {
    Harness h;
    WriteStationTrace("A.ENF", 3);
    c.write();
    WriteStationTrace("B.ENF", 2);
    h.keys.Add('x');
    EXPECT_EQ(h.Run({"A.ENF", "JUNK.ENF", "B.ENF", "-B:ON", "-H:OFF"}), 10) << c.name;
    EXPECT_EQ(h.ErrorOutput().rfind(c.error, 0), 0u) << c.name << ": " << h.ErrorOutput();
    EXPECT_EQ(h.keys.Remaining(), 1u) << c.name << ": no box waited for a key";
    EXPECT_EQ(TraceLines(h.dir.Read("K_EVENTS.LOG")), (std::vector<std::string>{"A.ENF", "JUNK.ENF", "B.ENF"}))
        << c.name;
    EXPECT_NE(h.Summary().find("Trace File: JUNK.ENF\nFrames: "), std::string::npos) << c.name;
    EXPECT_NE(h.Summary().find("Trace File: B.ENF\nFrames: 2\n"), std::string::npos) << c.name << h.Summary();
  }
}

TEST(BatchRun, CutShortCaptureWarnsAndEndsWithCodeOne) {
  Harness h;
  CaptureBuilder c(kLinkEthernet);
  for (int i = 0; i < 3; ++i) c.Packet(EthernetFrame(StationMac(0xAA), StationMac(1), 0x9000, {}));
  c.Cut(5).WriteTo("CUT.PCAP");
  EXPECT_EQ(h.Run({"CUT.PCAP", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: CUT.PCAP: warning: cut short inside a record; the last whole frame is 2\n");
  EXPECT_NE(h.Summary().find("Frames: 2\nWarning: cut short"), std::string::npos) << h.Summary();
}

TEST(BatchRun, AbsolutePathsAndLongNamesAreUsedWhole) {
  Harness h;
  mkdir((h.dir.path() + "/logs").c_str(), 0755);
  const std::string log = h.dir.path() + "/logs/EV.LOG";
  // A name of 120 characters, and a file named by its first 78 characters beside it.
  const std::string longName = std::string(116, 'n') + ".ENF";
  WriteStationTrace(longName, 3);
  WriteStationTrace(longName.substr(0, 78), 7);
  EXPECT_EQ(h.Run({longName, log, "-B:ON", "-H:OFF"}), 1) << h.ErrorOutput();
  EXPECT_EQ(TraceLines(h.dir.Read("logs/EV.LOG")), std::vector<std::string>{longName});
  EXPECT_FALSE(h.dir.Exists("K_EVENTS.LOG"));
  EXPECT_EQ(Records(h.dir.Read("K_MAC_1P.CSV")), 3);
  EXPECT_NE(h.Summary().find("Trace File: " + longName + "\nFrames: 3\n"), std::string::npos);
  // A trace named by an absolute path.
  Harness g;
  WriteStationTrace("A.ENF", 2);
  EXPECT_EQ(g.Run({g.dir.path() + "/A.ENF", "-B:ON", "-H:OFF"}), 1) << g.ErrorOutput();
  EXPECT_EQ(TraceLines(g.dir.Read("K_EVENTS.LOG")), std::vector<std::string>{g.dir.path() + "/A.ENF"});
}

// Without a screen: one line, rewritten no more than four times a second of the program's clock,
// erased at the end of each file.
TEST(BatchRun, ProgressLineWithoutAScreen) {
  Harness h;
  WriteStationTrace("A.ENF", 40);
  std::FILE* progress = std::tmpfile();
  h.platform.progressStream = progress;
  std::string done;  // the done line of the last frame seen
  h.keys.Add(-1, [&] {
    const std::string row = h.Row(49);
    if (row.find(" .. done") != std::string::npos && row != done) {
      done = row;
      h.clock.Advance(50);  // every frame takes 50 ms
    }
    return false;
  });
  EXPECT_EQ(h.Run({"A.ENF", "-B:ON", "-H:OFF"}), 1);
  std::rewind(progress);
  std::string out;
  for (int ch; (ch = std::fgetc(progress)) != EOF;) out += static_cast<char>(ch);
  std::fclose(progress);
  std::vector<std::string> lines;
  for (std::size_t at = out.find('\r'); at != std::string::npos;) {
    const std::size_t next = out.find('\r', at + 1);
    lines.push_back(out.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  // 40 frames of 50 ms: 2 s, so at most 8 updates; then the blanks that erase it and a bare CR.
  ASSERT_GE(lines.size(), 6u) << out;
  EXPECT_LE(lines.size(), 10u) << out;
  // 250 ms after the first frame: 5 frames more, 638 of the file's 3698 bytes.
  EXPECT_EQ(lines[0], "k_vantel: A.ENF  6 frames  17%  20 frames/s") << out;
  EXPECT_EQ(lines[1], "k_vantel: A.ENF  11 frames  29%  20 frames/s") << out;
  EXPECT_EQ(lines[lines.size() - 2], std::string(lines[lines.size() - 3].size(), ' '));
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(out.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace kv::test
