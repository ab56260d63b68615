// The text of a place's time.
#include "stats/place.h"

#include <algorithm>

namespace kv::stats {
namespace {

// n in exactly `width` decimal digits, zeros in front (n is below 10^width).
char* Digits(char* out, std::uint64_t n, int width) {
  for (int i = width - 1; i >= 0; --i, n /= 10) out[i] = static_cast<char>('0' + n % 10);
  return out + width;
}

// The date of a day counted from 1970-01-01 in the proleptic Gregorian calendar, as gmtime gives
// it (the days-to-civil algorithm of H. Hinnant's chrono date library): March-based years of
// 400-year eras, so February's leap day falls at a year's end.
struct CivilDate {
  std::int64_t year;
  unsigned month, day;
};
CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;  // from 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::string PlaceTimeText(std::int64_t ns, int digits) {
  std::int64_t seconds = ns / 1000000000, fraction = ns % 1000000000;
  if (fraction < 0) fraction += 1000000000, --seconds;
  std::int64_t days = seconds / 86400, second = seconds % 86400;
  if (second < 0) second += 86400, --days;
  const CivilDate date = CivilFromDays(days);
  digits = std::clamp(digits, 1, 9);
  for (int i = digits; i < 9; ++i) fraction /= 10;
  // Written as "%04d-%02d-%02dT%02d:%02d:%02d.%0*lldZ" would write it, without a format to parse;
  // the years of 64-bit nanoseconds since 1970 (1677 to 2262) all have four digits.
  char buf[64];
  char* at = Digits(buf, static_cast<std::uint64_t>(date.year), 4);
  *at++ = '-';
  at = Digits(at, date.month, 2);
  *at++ = '-';
  at = Digits(at, date.day, 2);
  *at++ = 'T';
  at = Digits(at, second / 3600, 2);
  *at++ = ':';
  at = Digits(at, second / 60 % 60, 2);
  *at++ = ':';
  at = Digits(at, second % 60, 2);
  *at++ = '.';
  at = Digits(at, static_cast<std::uint64_t>(fraction), digits);
  *at++ = 'Z';
  return std::string(buf, at);
}

}  // namespace kv::stats
