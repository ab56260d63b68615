// Files that are no trace in a batch run: named with their reason, adding no frame, station or
// byte, the run going on; runs of frames of length 0 named in one warning each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pipeline/run_summary.h"
#include "platform/runtime_error.h"
#include "session/run_driver.h"
#include "support/harness.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The station lines of a station list, from its column header on.
std::string StationLines(const std::string& report) { return report.substr(report.find("MAC Station #")); }

struct BatchRun {
  std::string errors, summary, stations;
  pipeline::RunSummary results;
};

// A batch run over these files (listed as the trace file selection leaves them, so that names the
// command line would refuse reach the run too) in the current directory.
BatchRun RunOver(const std::vector<std::string>& files) {
  ProgramFixture f({"-B:ON", "-H:OFF"});
  ListMarkedTraceFiles(f.p(), files);
  std::FILE* err = std::tmpfile();
  platform::SetErrorStream(err);
  session::RunDriver(f.p());
  platform::SetErrorStream(nullptr);
  BatchRun r;
  std::rewind(err);
  for (int c; (c = std::fgetc(err)) != EOF;) r.errors += static_cast<char>(c);
  std::fclose(err);
  r.results = f.p().run.summary;
  r.results.folder.clear();  // each run has its own
  r.summary = pipeline::SummaryText(r.results);
  r.stations = StationLines(ReadFile("K_MAC_1S.CSV"));
  return r;
}

// Bytes that are no trace and no capture, the same in every run.
Bytes Junk(std::size_t n) {
  Bytes b(n);
  std::uint32_t x = 12345;
  for (std::uint8_t& v : b) v = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
  b[0] = 'J';   // no capture's magic number
  b[11] = 'x';  // no LAN type letter
  return b;
}

TEST(BadTrace, AFileThatIsNoTraceIsNamedAndAddsNothing) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::string file;  // the name in the trace list
    std::function<void(const TempDir&)> make;
    std::string reason;
    bool needsUser = false;  // root reads every file
  } cases[] = {
      {"random bytes after a good trace", "JUNK.PCAP", [](const TempDir& d) { d.Write("JUNK.PCAP", Junk(5000)); },
       "not a trace file (no LAN type letter \"e\" or \"t\" in its header)"},
      {"a directory", "DIR.ENF", [](const TempDir&) { mkdir("DIR.ENF", 0755); }, "is a directory"},
      {"a FIFO, never waited for", "FIFO.ENF", [](const TempDir&) { mkfifo("FIFO.ENF", 0644); },
       "is not a regular file"},
      {"a device", "/dev/null", [](const TempDir&) {}, "is not a regular file"},
      {"an empty file", "EMPTY.ENF", [](const TempDir& d) { d.Write("EMPTY.ENF", ""); }, "is empty"},
      {"six bytes", "SIX.ENF", [](const TempDir& d) { d.Write("SIX.ENF", "hello\n"); },
       "is shorter than a trace header (6 of 98 bytes)"},
      {"a header cut short", "CUT.ENF", [](const TempDir&) { TraceBuilder('e').Cut(20).WriteTo("CUT.ENF"); },
       "is shorter than a trace header (78 of 98 bytes)"},
      {"a path through a file", "A.ENF/X.ENF", [](const TempDir&) {}, "cannot be opened (Not a directory)"},
      {"a file that cannot be read", "LOCKED.ENF",
       [](const TempDir&) {
         WriteStationTrace("LOCKED.ENF", 4, 9);
         chmod("LOCKED.ENF", 0);
       },
       "cannot be opened (Permission denied)", true},
  };
  TempDir d;
  std::filesystem::copy_file(kTraces + "/OFFICE2.ENF", "A.ENF");
  WriteStationTrace("B.ENF", 3, 7);
  const BatchRun reference = RunOver({"A.ENF", "B.ENF"});
  ASSERT_EQ(reference.errors, "");
  for (const Case& c : cases) {
    if (c.needsUser && root) continue;
    TempDir run;
    std::filesystem::copy_file(d.path() + "/A.ENF", "A.ENF");
    std::filesystem::copy_file(d.path() + "/B.ENF", "B.ENF");
    c.make(run);
    const BatchRun r = RunOver({"A.ENF", c.file, "B.ENF"});
    EXPECT_EQ(r.errors, "k_vantel: " + c.file + ": " + c.reason + "\n") << c.name;
    ASSERT_EQ(r.results.traces.size(), 3u) << c.name;
    const pipeline::TraceResult& bad = r.results.traces[1];
    EXPECT_EQ(bad.problem, c.reason) << c.name;
    EXPECT_EQ(bad.frames, 0) << c.name;
    EXPECT_EQ(bad.bytes, 0) << c.name;
    EXPECT_TRUE(pipeline::AnyTraceUnreadable(r.results)) << c.name << ": the run ends with code 10";
    // The run went on, and its results are those of the good files alone.
    std::string expected = reference.summary;
    expected.insert(expected.find("Trace File: B.ENF"),
                    "Trace File: " + c.file + "\nFrames: 0\nWarning: " + c.reason + "\n");
    EXPECT_EQ(r.summary, expected) << c.name;
    EXPECT_EQ(r.stations, reference.stations) << c.name;
    if (c.needsUser) chmod(c.file.c_str(), 0644);
  }
}

// In the menu the file is named in a message box that waits for a key; it adds nothing either.
TEST(BadTrace, InTheMenuAFileThatIsNoTraceIsShownInABoxAndAddsNothing) {
  TempDir d;
  WriteStationTrace("A.ENF", 2, 1);
  d.Write("JUNK.ENF", Junk(5000));
  WriteStationTrace("B.ENF", 3, 7);
  ProgramFixture f({"-H:OFF"});
  ListMarkedTraceFiles(f.p(), {"A.ENF", "JUNK.ENF", "B.ENF"});
  std::string box;
  f.keys.Add(13);  // start the run
  f.keys.AddProbe([&] { box = f.Trimmed(11); });  // the first wait after it: the box
  f.keys.Add('x');
  f.keys.Add(' ');  // the "ready" prompt
  session::RunDriver(f.p());
  EXPECT_NE(box.find("JUNK.ENF: not a trace file"), std::string::npos) << box;
  EXPECT_EQ(f.keys.Remaining(), 0u);
  const pipeline::RunSummary& run = f.p().run.summary;
  ASSERT_EQ(run.traces.size(), 3u);
  EXPECT_EQ(run.traces[1].frames, 0);
  EXPECT_EQ(run.traces[2].frames, 3);
  EXPECT_EQ(run.tables[0].entries, 2);  // MAC_Addr: the senders of A.ENF and B.ENF
}

// From the command line: the run goes on after a trace it cannot open, and ends with code 10.
TEST(BadTrace, AnUnreadableTraceIsSkippedAndTheRunEndsWithCodeTen) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Harness h;
  WriteStationTrace("A.ENF", 2, 1);
  WriteStationTrace("LOCKED.ENF", 4, 9);
  WriteStationTrace("B.ENF", 3, 7);
  chmod("LOCKED.ENF", 0);
  EXPECT_EQ(h.Run({"A.ENF", "LOCKED.ENF", "B.ENF", "-B:ON", "-H:OFF"}), 10);
  chmod("LOCKED.ENF", 0644);
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: LOCKED.ENF: cannot be opened (Permission denied)\n");
  EXPECT_NE(h.Summary().find("Trace File: LOCKED.ENF\nFrames: 0\nWarning: cannot be opened (Permission denied)\n"
                             "Trace File: B.ENF\nFrames: 3\n"),
            std::string::npos)
      << h.Summary();
  EXPECT_TRUE(h.dir.Exists("K_MAC_1S.CSV"));
}

// A zero-filled stretch (here a hole of a sparse file) reads as records of length 0: each is a
// frame, and the whole stretch is one warning.
TEST(BadTrace, AZeroFilledStretchIsOneWarning) {
  Harness h;
  TraceBuilder t('e');
  for (int i = 0; i < 3; ++i) t.Frame(EthernetFrame(StationMac(0xAA), StationMac(1), 0x9000, {}));
  t.WriteTo("HOLE.ENF");
  constexpr int kZeroRecords = 100000;  // 31 bytes each: a 30-byte header and the one byte read
  std::filesystem::resize_file("HOLE.ENF", t.bytes().size() + 31 * kZeroRecords);
  EXPECT_EQ(h.Run({"HOLE.ENF", "-B:ON", "-H:OFF"}), 1);
  const std::string warning = "100000 frames of length 0 (frames 4 to 100003)";
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: HOLE.ENF: warning: " + warning + "\n");
  EXPECT_NE(h.Summary().find("Frames: 100003\nWarning: " + warning + "\n"), std::string::npos) << h.Summary();
}

// Runs of frames of length 0: ten named one by one, the others in one text.
TEST(BadTrace, RunsOfZeroLengthFrames) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> frames;
    std::vector<std::string> texts;
  } cases[] = {
      {"none", {}, {}},
      {"one frame", {7}, {"1 frame of length 0 (frame 7)"}},
      {"two runs", {3, 4, 5, 9, 10}, {"3 frames of length 0 (frames 3 to 5)", "2 frames of length 0 (frames 9 to 10)"}},
  };
  for (const Case& c : cases) {
    pipeline::ZeroLengthRuns z;
    for (const std::int64_t n : c.frames) z.Add(n);
    EXPECT_EQ(pipeline::ZeroLengthTexts(z), c.texts) << c.name;
  }
  // Every second frame from 1 to 39, then 41 to 50 in a row: 21 runs, the last eleven together.
  pipeline::ZeroLengthRuns z;
  for (std::int64_t n = 1; n < 40; n += 2) z.Add(n);
  for (std::int64_t n = 41; n <= 50; ++n) z.Add(n);
  const std::vector<std::string> texts = pipeline::ZeroLengthTexts(z);
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[9], "1 frame of length 0 (frame 19)");
  EXPECT_EQ(texts[10], "20 frames of length 0 in 11 more runs (frames 21 to 50)");
}

}  // namespace
}  // namespace kv::test
