// The run document of the built binary over the sample traces: parsed, checked against its schema,
// and its figures compared with the CSV reports of the same run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/harness.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";

// Runs the binary in the directory with standard output to OUT.TXT; returns the exit code.
int RunBinary(const TempDir& d, const std::string& args) {
  const std::string cmd = "cd '" + d.path() + "' && " + KV_BINARY + " " + args + " </dev/null >OUT.TXT 2>ERR.TXT";
  return WEXITSTATUS(std::system(cmd.c_str()));
}

TEST(RunDocument, EachSampleTraceAndATwoFileRunGiveTheReportsFigures) {
  ASSERT_TRUE(fs::exists(kTraces + "/OFFICE.ENF")) << "sample traces not generated";
  const std::vector<std::vector<std::string>> runs = {
      {"OFFICE.ENF"}, {"CAMPUS.TRF"}, {"OFFICE2.ENF"}, {"OFFICE.ENF", "CAMPUS.TRF"}};
  for (const auto& traces : runs) {
    TempDir d;
    std::string args;
    for (const std::string& t : traces) {
      fs::copy_file(kTraces + "/" + t, d.path() + "/" + t);
      args += t + " ";
    }
    ASSERT_EQ(RunBinary(d, args + "-B:ON -H:OFF --json run.json"), 1) << args << d.Read("ERR.TXT");
    const rapidjson::Document doc = ParseRunDocument(d.Read("run.json"));
    ASSERT_FALSE(doc.HasParseError()) << args;
    SCOPED_TRACE(args);
    ExpectDocumentMatchesReports(doc, d);
    ASSERT_EQ(doc["traces"].Size(), traces.size());
    for (std::size_t i = 0; i < traces.size(); ++i) {
      const auto& t = doc["traces"][static_cast<rapidjson::SizeType>(i)];
      EXPECT_EQ(std::string(t["name"].GetString()), traces[i]);
      EXPECT_EQ(std::string(t["format"].GetString()),
                traces[i].find(".TRF") != std::string::npos ? "LANdecoder Token Ring" : "LANdecoder Ethernet");
    }
    EXPECT_EQ(std::string(doc["folder"].GetString()), fs::canonical(d.path()).string());
    EXPECT_FALSE(doc["stopped"].GetBool());
    // The summary on standard output is still there: the document went to its file.
    EXPECT_EQ(d.Read("OUT.TXT").rfind("Korvantel v1.13 summary\n", 0), 0u);
  }
}

// "-": standard output holds the document and nothing else, after the end of the program.
TEST(RunDocument, ToStandardOutput) {
  TempDir d;
  fs::copy_file(kTraces + "/CAMPUS.TRF", d.path() + "/CAMPUS.TRF");
  ASSERT_EQ(RunBinary(d, "CAMPUS.TRF -B:ON -H:OFF --json=-"), 1) << d.Read("ERR.TXT");
  const rapidjson::Document doc = ParseRunDocument(d.Read("OUT.TXT"));
  ASSERT_FALSE(doc.HasParseError());
  ExpectDocumentMatchesReports(doc, d);
  EXPECT_TRUE(doc["sourceRouting"].IsObject());
  EXPECT_EQ(d.Read("ERR.TXT"), "");
}

// The README's jq line over a real document.
TEST(RunDocument, TheReadmesJqLineWorks) {
  if (std::system("command -v jq >/dev/null 2>&1") != 0) GTEST_SKIP() << "jq is not installed";
  TempDir d;
  fs::copy_file(kTraces + "/OFFICE.ENF", d.path() + "/OFFICE.ENF");
  ASSERT_EQ(RunBinary(d, "OFFICE.ENF -B:ON -H:OFF --json run.json"), 1);
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/README.md", std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = readme.find("    jq -r ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = readme.substr(at + 4, readme.find('\n', at) - at - 4);
  const std::string cmd = "cd '" + d.path() + "' && " + line + " >JQ.TXT";
  ASSERT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 0) << line;
  const rapidjson::Document doc = ParseRunDocument(d.Read("run.json"));
  const auto& top = doc["tables"]["IP_Addr"]["stations"][0];
  EXPECT_EQ(d.Read("JQ.TXT").substr(0, d.Read("JQ.TXT").find('\n')),
            std::string(top["address"].GetString()) + " " + std::to_string(top["bytes"].GetInt64()));
}

}  // namespace
}  // namespace kv::test
