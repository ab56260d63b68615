// Program start and end: the end screen, exit codes, the missing trace file message, ESC in debug mode.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

TEST(ProgramFrame, BatchRunWithoutTraceEndsWithEndScreenAndCodeOne) {
  Harness h;
  EXPECT_EQ(h.Run({"-B:ON"}), 1);
  EXPECT_EQ(h.Text(33, 1, 15), "Korvantel v1.13");
  EXPECT_EQ(h.AttrAt(33, 1), Attr(14, 1));
  EXPECT_NE(h.Dump().find(" End of Korvantel."), std::string::npos) << h.Dump();
}

}  // namespace
}  // namespace kv::test
