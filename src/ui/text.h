// Small text helpers: upper case, number to text and back, two-digit numbers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::ui {

std::string UpperCase(std::string_view text);  // only a to z change
std::string IntToText(std::int64_t n);
std::int16_t TextToInt(std::string_view text);  // leading blanks skipped; not a whole number gives 0
std::string TwoDigits(std::uint16_t n);
std::string HexText(std::uint8_t byte);  // two upper-case hexadecimal digits

}  // namespace kv::ui
