// The text of a place's time.
#include "stats/place.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace kv::stats {
namespace {

// n in decimal digits, at least `width` of them (zeros in front; a minus sign counts as one).
char* Digits(char* out, long long n, int width) {
  char digits[24];
  const bool negative = n < 0;
  char* const end = std::to_chars(digits, digits + sizeof digits, negative ? -n : n).ptr;
  const int count = static_cast<int>(end - digits);
  if (negative) *out++ = '-', --width;
  for (int i = count; i < width; ++i) *out++ = '0';
  return std::copy(digits, end, out);
}

}  // namespace

std::string PlaceTimeText(std::int64_t ns, int digits) {
  std::int64_t seconds = ns / 1000000000, fraction = ns % 1000000000;
  if (fraction < 0) fraction += 1000000000, --seconds;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&time, &tm);
  digits = std::clamp(digits, 1, 9);
  for (int i = digits; i < 9; ++i) fraction /= 10;
  // Written as "%04d-%02d-%02dT%02d:%02d:%02d.%0*lldZ" would write it, without a format to parse.
  char buf[64];
  char* at = Digits(buf, tm.tm_year + 1900LL, 4);
  *at++ = '-';
  at = Digits(at, tm.tm_mon + 1, 2);
  *at++ = '-';
  at = Digits(at, tm.tm_mday, 2);
  *at++ = 'T';
  at = Digits(at, tm.tm_hour, 2);
  *at++ = ':';
  at = Digits(at, tm.tm_min, 2);
  *at++ = ':';
  at = Digits(at, tm.tm_sec, 2);
  *at++ = '.';
  at = Digits(at, fraction, digits);
  *at++ = 'Z';
  return std::string(buf, at);
}

}  // namespace kv::stats
