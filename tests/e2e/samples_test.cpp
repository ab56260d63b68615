// The built binary over the sample traces, as a user runs it: a separate process in a temporary
// directory, no terminal; every report file is compared with the golden files kept in the repo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/files.h"
#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";
const std::string kGolden = std::string(KV_SOURCE_DIR) + "/tests/golden/samples";

std::string ReadPath(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The date and time stamp is the only thing that differs from run to run.
std::string Masked(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.rfind("Report started: ", 0) == 0) line = "Report started: <stamp>\r";
    out += line + "\n";
  }
  return out;
}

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
  for (const char* f : {"K_EVENTS.LOG", "K_MAC_1P.CSV", "K_IPX_1P.CSV", "K_IP__1P.CSV", "K_BCASTS.CSV",
                        "K_IP_DUP.CSV", "K_HW_DUP.CSV"})
    EXPECT_EQ(Blocks(Masked(d.Read(f))), Blocks(ReadPath(golden / f))) << f;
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
