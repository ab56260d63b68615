// Names with control characters shown in C style, ordinary names unchanged.
#include <gtest/gtest.h>

#include "platform/shown_name.h"

namespace kv::platform {
namespace {

// Whether a backslash is doubled depends on the whole name: a, backslash, b, LF grows from 4 bytes
// to 6, while the same name without the LF stays as it is.
TEST(ShownName, ControlCharactersAreEscapedAndOrdinaryNamesKeptAsTheyAre) {
  struct Case {
    const char* name;
    // std::string carries its length, so the case that begins with a zero byte keeps all 4 bytes.
    std::string in, out;
  } cases[] = {
      {"plain", "OFFICE.ENF", "OFFICE.ENF"},
      {"a backslash alone stays", "a\\b.enf", "a\\b.enf"},
      {"code page 437 and UTF-8 bytes stay", "\x82t\xc3\xa9.enf", "\x82t\xc3\xa9.enf"},
      {"LF CR TAB", "a\nb\rc\td", "a\\nb\\rc\\td"},
      {"other bytes below 0x20 and DEL", std::string("\x00\x1b\x1f\x7f", 4), "\\x00\\x1B\\x1F\\x7F"},
      {"a backslash beside a control character is doubled", "a\\b\n", "a\\\\b\\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownName(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace kv::platform
