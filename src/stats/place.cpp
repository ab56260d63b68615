// The text of a place's time.
#include "stats/place.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace kv::stats {

std::string PlaceTimeText(std::int64_t ns, int digits) {
  std::int64_t seconds = ns / 1000000000, fraction = ns % 1000000000;
  if (fraction < 0) fraction += 1000000000, --seconds;
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&time, &tm);
  digits = std::clamp(digits, 1, 9);
  for (int i = digits; i < 9; ++i) fraction /= 10;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%0*lldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, digits, static_cast<long long>(fraction));
  return buf;
}

}  // namespace kv::stats
