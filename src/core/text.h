// Small text helpers: upper case, number to text and back, two-digit numbers.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

std::string UpperCase(std::string_view text);  // only a to z change
std::string IntToText(std::int64_t n);
std::int16_t TextToInt(std::string_view text);  // leading blanks skipped; not a whole number gives 0
std::string TwoDigits(std::uint16_t n);

// A text put together in a caller's buffer, for lines written once per frame without allocating;
// what does not fit in the buffer is cut.
using TextBuffer = std::array<char, 256>;
std::string_view Compose(TextBuffer& buf, std::initializer_list<std::string_view> parts);
// The decimal text of n in a caller's buffer.
std::string_view NumberText(std::array<char, 24>& buf, std::int64_t n);

}  // namespace kv
