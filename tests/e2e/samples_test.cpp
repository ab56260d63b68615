// The built binary over the sample traces, as a user runs it: a separate process in a temporary
// directory, no terminal; every report file is compared with the golden files kept in the repo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/dir_search.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";
const std::string kGolden = std::string(KV_SOURCE_DIR) + "/tests/golden/samples";

int RunBinary(const std::string& dir, const std::string& args, const std::string& keys = "") {
  const std::string input = keys.empty() ? " </dev/null" : "";
  const std::string pipe = keys.empty() ? "" : "printf '" + keys + "' | ";
  const std::string cmd = "cd '" + dir + "' && " + pipe + KV_BINARY + " " + args + input + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WEXITSTATUS(status);
}

void CompareWithGolden(const std::string& name, const TempDir& d) {
  const fs::path golden = fs::path(kGolden) / name;
  const bool update = std::getenv("KV_UPDATE_GOLDEN") != nullptr;
  std::vector<std::string> reports;
  for (const std::string& f : d.Files())
    if (f.rfind("K_", 0) == 0) reports.push_back(f);
  if (update) {
    fs::remove_all(golden);
    fs::create_directories(golden);
    for (const std::string& f : reports) {
      std::ofstream out(golden / f, std::ios::binary);
      out << Masked(d.Read(f));
    }
    return;
  }
  std::vector<std::string> expected;
  for (const auto& e : fs::directory_iterator(golden))
    if (e.path().filename().string().rfind("K_", 0) == 0) expected.push_back(e.path().filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reports, expected) << name;
  for (const std::string& f : reports)
    EXPECT_TRUE(Masked(d.Read(f)) == ReadPath(golden / f)) << name << ": " << f << " differs from its golden file";
}

TEST(Samples, EachTraceInBatchMode) {
  ASSERT_TRUE(fs::exists(kTraces + "/OFFICE.ENF")) << "sample traces not generated";
  for (const std::string trace : {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF"}) {
    TempDir d;
    fs::copy_file(kTraces + "/" + trace, d.path() + "/" + trace);
    EXPECT_EQ(RunBinary(d.path(), trace + " -B:ON -H:OFF"), 1) << trace;
    CompareWithGolden(trace.substr(0, trace.find('.')), d);
  }
}

// The blocks of a report file, each starting at its separator line, sorted.
std::vector<std::string> Blocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::istringstream in(text);
  std::string line, block;
  while (std::getline(in, line)) {
    if (line.rfind("* * * *", 0) == 0 && !block.empty()) {
      blocks.push_back(block);
      block.clear();
    }
    block += line + "\n";
  }
  blocks.push_back(block);
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

TEST(Samples, OneRunOverAllThreeTracesFromTheMenu) {
  TempDir d;
  for (const std::string trace : {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF"})
    fs::copy_file(kTraces + "/" + trace, d.path() + "/" + trace);
  // Trace Files, mark all, Run!, start, ready, Exit, yes, end screen.
  EXPECT_EQ(RunBinary(d.path(), "-H:OFF", "\\033[C\\rM\\r\\033[C\\033[C\\r\\r\\r\\033y\\r"), 1);
  // The run takes the files in the order the directory lists them, which depends on the file
  // system; the golden files hold one order. In another order the per-file blocks must still match.
  std::string order;
  for (const auto& e : platform::FindFiles(d.path() + "/*.*"))
    if (e.name.rfind("K_", 0) != 0) order += e.name + "\n";
  const fs::path golden = fs::path(kGolden) / "ALL";
  if (std::getenv("KV_UPDATE_GOLDEN")) {
    CompareWithGolden("ALL", d);
    std::ofstream(golden / "ORDER") << order;
    return;
  }
  if (ReadPath(golden / "ORDER") == order) {
    CompareWithGolden("ALL", d);
    return;
  }
  for (const char* f : {"K_EVENTS.LOG", "K_MAC_1P.CSV", "K_IPX_1P.CSV", "K_IP__1P.CSV", "K_IP6_1P.CSV",
                        "K_BCASTS.CSV", "K_IP_DUP.CSV", "K_HW_DUP.CSV"})
    EXPECT_EQ(Blocks(Masked(d.Read(f))), Blocks(ReadPath(golden / f))) << f;
}

// The report files' records: the lines that begin with a number.
int Records(const std::string& text) {
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += !line.empty() && line[0] >= '0' && line[0] <= '9';
  return n;
}

// The three traces named on the command line in the golden files' order: the batch run writes what
// the menu run over the marked files writes, and its summary gives the reports' figures.
TEST(Samples, OneBatchRunOverAllThreeTracesAndItsSummary) {
  if (std::getenv("KV_UPDATE_GOLDEN")) GTEST_SKIP() << "the menu run writes the golden files";
  TempDir d;
  std::istringstream order(ReadPath(fs::path(kGolden) / "ALL" / "ORDER"));
  std::vector<std::string> traces;
  std::string args;
  for (std::string name; std::getline(order, name);) {
    traces.push_back(name);
    args += name + " ";
    fs::copy_file(kTraces + "/" + name, d.path() + "/" + name);
  }
  ASSERT_EQ(traces.size(), 3u);
  const std::string cmd = "cd '" + d.path() + "' && " + KV_BINARY + " " + args +
                          "-B:ON -H:OFF </dev/null >../" + fs::path(d.path()).filename().string() + ".out 2>&1";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1);
  const fs::path outPath = fs::path(d.path()).parent_path() / (fs::path(d.path()).filename().string() + ".out");
  const std::string summary = ReadPath(outPath);
  fs::remove(outPath);
  CompareWithGolden("ALL", d);
  // The figures the summary should give, from the report files.
  std::string want = "Korvantel v1.13 summary\n";
  const std::string pairs = d.Read("K_MAC_1P.CSV");
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const std::size_t from = pairs.find("Trace File: " + traces[i]);
    const std::size_t to = i + 1 < traces.size() ? pairs.find("Trace File: " + traces[i + 1]) : std::string::npos;
    ASSERT_NE(from, std::string::npos);
    want += "Trace File: " + traces[i] + "\nFrames: " + std::to_string(Records(pairs.substr(from, to - from))) + "\n";
  }
  const std::pair<const char*, const char*> tables[] = {
      {"MAC_Addr", "K_MAC_1S.CSV"}, {"MAC_2P", "K_MAC_2P.CSV"}, {"IPX_Addr", "K_IPX_1S.CSV"},
      {"IPX_2P", "K_IPX_2P.CSV"},   {"IP_Addr", "K_IP__1S.CSV"}, {"IP__2P", "K_IP__2P.CSV"},
      {"IP6_Addr", "K_IP6_1S.CSV"}, {"IP6_2P", "K_IP6_2P.CSV"},  {"ARP_Tabl", "K_ARP_1T.CSV"}};
  for (const auto& [table, file] : tables)
    want += std::string("Table ") + table + ": " + std::to_string(Records(d.Read(file))) + " entries\n";
  // The plain TCP and UDP tables: a heading row, then a row per entry; the top five services by
  // bytes are the first five rows of K_SERVICE.CSV (protocol;port;frames;bytes;...).
  std::vector<std::vector<std::string>> services;
  for (const char* file : {"K_SERVICE.CSV", "K_CONV.CSV"}) {
    std::istringstream rows(d.Read(file));
    std::string row;
    std::getline(rows, row);
    std::size_t count = 0;
    while (std::getline(rows, row)) {
      ++count;
      if (std::string_view(file) != "K_SERVICE.CSV" || services.size() == 5) continue;
      std::vector<std::string> fields;
      std::istringstream cells(row);
      for (std::string cell; std::getline(cells, cell, ';');) fields.push_back(cell);
      services.push_back(fields);
    }
    want += std::string("Table ") + (std::string_view(file) == "K_SERVICE.CSV" ? "Services" : "Conversations") +
            ": " + std::to_string(count) + " entries\n";
  }
  want += "Top services:";
  for (std::size_t i = 0; i < services.size(); ++i)
    want += (i == 0 ? " " : ", ") + services[i][0] + "/" + services[i][1] + " " + services[i][3] + " bytes";
  want += "\n";
  want += "Duplicate IP events: " + std::to_string(Records(d.Read("K_IP_DUP.CSV"))) + "\n";
  want += "Duplicate MAC events: " + std::to_string(Records(d.Read("K_HW_DUP.CSV"))) + "\n";
  want += "Stopped: no\nReports: " + fs::canonical(d.path()).string() + "\n";
  EXPECT_EQ(summary, want);
  // The README shows this summary, run in /tmp/traces.
  const std::string readme = ReadPath(fs::path(KV_SOURCE_DIR) / "README.md");
  std::string shown;
  std::istringstream in(readme.substr(std::min(readme.size(), readme.find("    Korvantel v1.13 summary\n"))));
  for (std::string line; std::getline(in, line) && line.rfind("    ", 0) == 0;) shown += line.substr(4) + "\n";
  std::string expected = summary.substr(0, summary.rfind("Reports: ")) + "Reports: /tmp/traces\n";
  EXPECT_EQ(shown, expected) << "the README's sample summary";
  EXPECT_GT(Records(d.Read("K_IP_DUP.CSV")) + Records(d.Read("K_HW_DUP.CSV")), 0) << "the samples have LAN events";
}

// The README names every report file the program writes, and the first lines of a sample report
// that it shows are those the main job writes (the one run over the three traces), the date and
// time stamp aside.
TEST(Samples, ReadmeNamesEveryReportAndShowsARealSampleReport) {
  const std::string readme = ReadPath(fs::path(KV_SOURCE_DIR) / "README.md");
  ProgramFixture f;
  for (std::size_t i = 1; i < f.p().run.reports.files.size(); ++i) {
    const std::string& name = f.p().run.reports.files[i].Name;
    EXPECT_NE(readme.find("| `" + name + "` |"), std::string::npos) << name << " is not in the README's table";
  }
  const std::string intro = "The first lines of `demo/K_MAC_1S.CSV` after the main job:\n\n";
  const std::size_t at = readme.find(intro);
  ASSERT_NE(at, std::string::npos);
  std::istringstream shown(readme.substr(at + intro.size()));
  std::istringstream golden(ReadPath(fs::path(kGolden) / "ALL" / "K_MAC_1S.CSV"));
  int compared = 0;
  for (std::string line, want; std::getline(shown, line) && line.rfind("    ", 0) == 0; ++compared) {
    ASSERT_TRUE(std::getline(golden, want));
    if (!want.empty() && want.back() == '\r') want.pop_back();
    line.erase(0, 4);
    if (line.rfind("Report started: ", 0) == 0) line = "Report started: <stamp>";
    EXPECT_EQ(line, want) << "README line " << compared + 1 << " of the sample";
  }
  EXPECT_GE(compared, 15);
}

}  // namespace
}  // namespace kv::test
