// Text helpers: upper case, number texts, two digits, fixed texts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/address_text.h"
#include "core/fixed_text.h"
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
  std::vector<std::int32_t> shortCases = {0, 7, 9, 10, 99, 100, 101, 999, 1000, 9999, 10000, 65535, 1234567, -1, -10,
                                          -32768, INT32_MAX, INT32_MIN};
  // Both sides of every power of ten, where the digit count changes.
  for (std::int64_t ten = 10; ten <= 1000000000; ten *= 10)
    for (const std::int64_t n : {ten - 1, ten, 1 - ten, -ten}) shortCases.push_back(static_cast<std::int32_t>(n));
  for (const std::int32_t n : shortCases) {
    char buf[12];
    EXPECT_EQ(std::string(buf, PutNumber(buf, n)), std::to_string(n));
  }
}

// A fixed text takes a text of any length with a few moves: every length up to its size and
// beyond, which keeps the beginning.
TEST(Text, FixedTextsKeepTheBeginningOfEveryLength) {
  const std::string source = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  FixedText<17> mac;
  FixedText<9> protocol;
  FixedText<8> net;
  FixedText<3> shortText;
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::string_view text(source.data(), n);
    mac = "#################";  // a longer text before, whose rest must not show
    mac = text;
    protocol = text;
    net = text;
    shortText = text;
    EXPECT_EQ(mac.view(), text.substr(0, 17)) << n;
    EXPECT_EQ(protocol.view(), text.substr(0, 9)) << n;
    EXPECT_EQ(net.view(), text.substr(0, 8)) << n;
    EXPECT_EQ(shortText.view(), text.substr(0, 3)) << n;
  }
}

}  // namespace
}  // namespace kv::ui
