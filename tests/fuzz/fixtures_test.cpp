// The fuzz targets' entries over the regression fixtures and the seed inputs: no input may
// crash, hang or leave a file behind, and every seed runs to a normal end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "session/program_frame.h"
#include "support/harness.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* folder;
  int (*entry)(const std::uint8_t*, std::size_t);  // the exit code of a batch run, else 1
};

const Target kTargets[] = {
    {"trace_reader",
     [](const std::uint8_t* d, std::size_t n) {
       ReadLanDecoderTrace(d, n);
       return 1;
     }},
    {"capture_reader",
     [](const std::uint8_t* d, std::size_t n) {
       ReadCapture(d, n);
       return 1;
     }},
    {"batch_run", RunBatch},
    {"run_document", RunBatchWithDocument},
};

std::vector<fs::path> Inputs(const fs::path& dir) {
  std::vector<fs::path> files;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs the input through the entry; returns its exit code.
int Feed(const Target& t, const fs::path& input) {
  std::ifstream f(input, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const int code = t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // The entries work in their own temporary directory and empty it after every input.
  EXPECT_TRUE(fs::is_empty(WorkDirectory())) << input << " left files in " << WorkDirectory();
  EXPECT_TRUE(fs::is_empty(fs::current_path())) << input << " wrote to " << fs::current_path();
  return code;
}

TEST(FuzzFixtures, EveryRegressionFixtureRunsThroughItsTarget) {
  const test::TempDir here;
  const fs::path fixtures = fs::path(KV_SOURCE_DIR) / "tests" / "fuzz" / "fixtures";
  for (const Target& t : kTargets) {
    const auto inputs = Inputs(fixtures / t.folder);
    EXPECT_FALSE(inputs.empty()) << t.folder;
    for (const fs::path& input : inputs) {
      // A broken trace still ends the program normally; a file that is no trace says so.
      const int code = Feed(t, input);
      EXPECT_TRUE(code == 1 || code == session::kNoTraceExitCode) << input << ": exit code " << code;
    }
  }
}

TEST(FuzzFixtures, EverySeedInputEndsNormally) {
  const test::TempDir here;
  const fs::path seeds = fs::path(KV_FUZZ_SEEDS);
  for (const Target& t : kTargets) {
    const auto inputs = Inputs(seeds / t.folder);
    ASSERT_GE(inputs.size(), 18u) << "seed inputs not generated in " << seeds / t.folder;
    for (const fs::path& input : inputs) EXPECT_EQ(Feed(t, input), 1) << input;
  }
}

}  // namespace
}  // namespace kv::fuzz
