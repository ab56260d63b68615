// A trace name with control characters never breaks a line: report headers, the batch summary
// and standard error show it escaped; the run document keeps it whole, escaped as JSON does.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/report_test_support.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

TEST(ShownNames, ANameWithControlCharactersIsEscapedInEveryLineThatShowsIt) {
  const std::string name = "LF\nCR\rTAB\tESC\x1b.ENF", shown = "LF\\nCR\\rTAB\\tESC\\x1B.ENF";
  const std::string junk = "J\\\n.ENF", junkShown = "J\\\\\\n.ENF";  // a backslash doubled beside LF
  Harness h;
  h.dir.Write(name, TraceBuilder('e')
                        .Frame(EthernetFrame({0x08, 0, 0x20, 1, 2, 3}, {0, 0, 0x0C, 1, 2, 3}, 0x0800,
                                             Ipv4(6, {10, 0, 0, 1}, {10, 0, 0, 2})),
                               64)
                        .bytes());
  h.dir.Write(junk, std::string(128, 'x'));  // a header's length, with no LAN type letter
  ASSERT_EQ(h.Run({name, junk, "-B:ON", "-H:OFF", "--json", "-"}), 10) << h.ErrorOutput();

  // Report headers: a chronological file and a summary, each line whole.
  for (const char* file : {"K_MAC_1P.CSV", "K_MAC_1S.CSV"}) {
    const std::string text = h.dir.Read(file);
    EXPECT_EQ(CountLines(text, "Trace File: " + shown), 1) << file;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r')) << file;
  }
  // Standard error: the line of the file that is no trace.
  EXPECT_EQ(h.ErrorOutput().rfind("k_vantel: " + junkShown + ": not a trace file", 0), 0u) << h.ErrorOutput();
  EXPECT_EQ(std::count(h.ErrorOutput().begin(), h.ErrorOutput().end(), '\n'), 1) << h.ErrorOutput();

  // The run document: one line, the names read back whole.
  const std::string& doc = h.Document();
  ASSERT_FALSE(doc.empty());
  EXPECT_EQ(doc.find('\n'), doc.size() - 1) << "a raw line end inside the document";
  EXPECT_NE(doc.find("\"LF\\nCR\\rTAB\\tESC\\u001B.ENF\""), std::string::npos) << doc;
  const rapidjson::Document d = ParseRunDocument(doc);
  ASSERT_FALSE(d.HasParseError());
  EXPECT_EQ(std::string(d["traces"][0]["name"].GetString()), name);
  EXPECT_EQ(std::string(d["traces"][1]["name"].GetString()), junk);

  // The batch summary, without the document.
  ASSERT_EQ(h.Run({name, "-B:ON", "-H:OFF"}), 1) << h.ErrorOutput();
  EXPECT_NE(h.Summary().find("\nTrace File: " + shown + "\nFrames: 1\n"), std::string::npos) << h.Summary();
}

}  // namespace
}  // namespace kv::test
