// Text helpers: upper case, number texts, two digits.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/address_text.h"
#include "core/text.h"

namespace kv::ui {
namespace {

TEST(Text, TextToIntTakesLowSixteenBitsOfWholeNumbersOnly) {
  struct Case {
    std::string text;
    int value;
  } cases[] = {{" 42", 42}, {"42x", 0}, {"", 0}, {"12 ", 0}, {"70000", 4464}, {"-1", -1},
               {"65535", -1}, {"300", 300}, {"abc", 0}, {"-", 0}, {"007", 7}};
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << "'" << c.text << "'";
}

TEST(Text, NumberAndCaseTexts) {
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(2024), "2024");
  EXPECT_EQ(UpperCase("tcp_ip.enf"), "TCP_IP.ENF");
  EXPECT_EQ(UpperCase("\x82t\x81"), "\x82T\x81");  // accented letters stay
  EXPECT_EQ(HexByte(171), "AB");
  EXPECT_EQ(HexByte(0), "00");
}

TEST(Text, NumberTextIsTheDecimalText) {
  const std::int64_t cases[] = {0, 7, 9, 10, 99, 100, 101, 999, 1000, 65535, 1234567, -1, -10, -100, -32768,
                                INT64_MAX, INT64_MIN};
  for (const std::int64_t n : cases) {
    std::array<char, 24> buf;
    EXPECT_EQ(NumberText(buf, n), std::to_string(n));
  }
}

}  // namespace
}  // namespace kv::ui
