// Small text helpers: upper case, number to text and back, two-digit numbers, short copies.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kv {

std::string UpperCase(std::string_view text);  // only a to z change
std::string IntToText(std::int64_t n);
std::int16_t TextToInt(std::string_view text);  // leading blanks skipped; not a whole number gives 0
std::string TwoDigits(std::uint16_t n);

// Two moves of W bytes that overlap in the middle: copies any n from W to 2 W.
template <std::size_t W>
inline void OverlappingMoves(char* to, const char* from, std::size_t n) {
  struct Block {
    char bytes[W];
  } head, tail;
  std::memcpy(&head, from, W);
  std::memcpy(&tail, from + n - W, W);
  std::memcpy(to, &head, W);
  std::memcpy(to + n - W, &tail, W);
}

// Copies a text of up to 32 characters with a few fixed-size moves instead of a call, the
// shortest first (protocol names, separators); longer texts go to memcpy.
inline void CopyText(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n < 4) {
    if (n == 0) return;
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  } else if (n < 8) {
    OverlappingMoves<4>(to, from, n);
  } else if (n <= 16) {
    OverlappingMoves<8>(to, from, n);
  } else if (n <= 32) {
    OverlappingMoves<16>(to, from, n);
  } else {
    std::memcpy(to, from, n);
  }
}

// A text put together in a caller's buffer, for lines written once per frame without allocating;
// what does not fit in the buffer is cut.
using TextBuffer = std::array<char, 256>;
std::string_view Compose(TextBuffer& buf, std::initializer_list<std::string_view> parts);
// The decimal text of n in a caller's buffer.
std::string_view NumberText(std::array<char, 24>& buf, std::int64_t n);
// "00" to "99", two characters each.
struct DigitPairs {
  std::array<char, 200> chars{};
  constexpr DigitPairs() {
    for (int v = 0; v < 100; ++v) {
      chars[2 * v] = static_cast<char>('0' + v / 10);
      chars[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

// The decimal text of u < 10000 written at `at`, as one or two digit pairs; returns its length.
inline std::size_t PutUpToFourDigits(char* at, std::uint32_t u) {
  const char* pairs = kDigitPairs.chars.data();
  if (u < 10) {
    at[0] = static_cast<char>('0' + u);
    return 1;
  }
  if (u < 100) {
    std::memcpy(at, pairs + 2 * u, 2);
    return 2;
  }
  const std::uint32_t high = u / 100, low = u % 100;
  if (high < 10) {
    at[0] = static_cast<char>('0' + high);
    std::memcpy(at + 1, pairs + 2 * low, 2);
    return 3;
  }
  std::memcpy(at, pairs + 2 * high, 2);
  std::memcpy(at + 2, pairs + 2 * low, 2);
  return 4;
}

// The decimal text of n written at `at` (at most 11 characters); returns its length.
std::size_t PutLongNumber(char* at, std::int32_t n);
inline std::size_t PutNumber(char* at, std::int32_t n) {
  if (n < 0 || n >= 100000000) return PutLongNumber(at, n);
  // Frame lengths take up to four digits, frame numbers up to eight: a high half of one to four
  // digits before a low half of four.
  const auto u = static_cast<std::uint32_t>(n);
  if (u < 10000) return PutUpToFourDigits(at, u);
  const std::uint32_t high = u / 10000, low = u % 10000;
  const std::size_t size = PutUpToFourDigits(at, high);
  const char* pairs = kDigitPairs.chars.data();
  std::memcpy(at + size, pairs + 2 * (low / 100), 2);
  std::memcpy(at + size + 2, pairs + 2 * (low % 100), 2);
  return size + 4;
}

}  // namespace kv
