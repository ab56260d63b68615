// Small text helpers.
#include "core/text.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kv {

// Converts between numbers and text, changes case for ASCII letters only, and joins text pieces.
// The functions that take a caller's buffer add no terminator, and the views they return stay
// valid only as long as that buffer is alive and unchanged. Both buffer-based number formatters
// share one routine that writes digits backwards from an end position.
std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string IntToText(std::int64_t n) { return std::to_string(n); }

// Skips leading spaces and accepts one sign; any other non-digit, even a trailing space, makes the
// whole result 0. Larger numbers wrap to 16 bits: "70000" gives 4464 and "40000" gives -25536.
std::int16_t TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  text.remove_prefix(i);
  if (text.empty()) return 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (text.empty()) return 0;
  }
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');  // wraps; only the low 16 bits count
  }
  if (negative) value = 0u - value;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::string TwoDigits(std::uint16_t n) {
  std::string s = std::to_string(n);
  return s.size() == 1 ? "0" + s : s;
}

std::string_view Compose(TextBuffer& buf, std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (std::string_view part : parts) {
    // Since n never exceeds the buffer size, the subtraction cannot wrap; once the buffer is full,
    // further parts contribute nothing.
    const std::size_t take = std::min(part.size(), buf.size() - n);
    CopyText(buf.data() + n, part.substr(0, take));
    n += take;
  }
  return {buf.data(), n};
}

namespace {

// The digits of u written backwards from `at`, two at a time; returns where they begin. Frame
// numbers and lengths fit 32 bits, whose division by 100 is cheaper.
template <typename Unsigned>
char* DigitsBefore(char* at, Unsigned u) {
  const char* pairs = kDigitPairs.chars.data();
  while (u >= 100) {
    at -= 2;
    std::memcpy(at, pairs + 2 * static_cast<std::size_t>(u % 100), 2);
    u /= 100;
  }
  if (u >= 10) {
    at -= 2;
    std::memcpy(at, pairs + 2 * static_cast<std::size_t>(u), 2);
  } else {
    *--at = static_cast<char>('0' + u);
  }
  return at;
}

// The number of decimal digits of u: its bit width gives the power of ten at or below it
// (1233 / 4096 is just above the logarithm of 2), or one digit less, which the table tells.
std::size_t DigitCount(std::uint32_t u) {
  static constexpr std::uint32_t kTens[] = {0,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
  const std::size_t guess = (static_cast<std::size_t>(std::bit_width(u | 1)) * 1233) >> 12;
  return guess + 1 - (u < kTens[guess] ? 1 : 0);
}

}  // namespace

std::size_t PutLongNumber(char* at, std::int32_t n) {
  std::size_t sign = 0;
  std::uint32_t u = static_cast<std::uint32_t>(n);
  if (n < 0) {
    *at = '-';
    sign = 1;
    // Unsigned negation also handles the smallest value, -2147483648, whose magnitude does not fit
    // a signed 32-bit integer.
    u = 0u - u;
  }
  // The digits are written backwards, so their count must be known first for the text to begin
  // exactly at the caller's position.
  const std::size_t digits = DigitCount(u);
  DigitsBefore(at + sign + digits, u);
  return sign + digits;
}

std::string_view NumberText(std::array<char, 24>& buf, std::int64_t n) {
  // The text is right-aligned in the buffer, so callers must use the returned view rather than the
  // buffer's start.
  char* const end = buf.data() + buf.size();
  const std::uint64_t u = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  char* at = u <= UINT32_MAX ? DigitsBefore(end, static_cast<std::uint32_t>(u)) : DigitsBefore(end, u);
  if (n < 0) *--at = '-';
  return {at, static_cast<std::size_t>(end - at)};
}

}  // namespace kv
