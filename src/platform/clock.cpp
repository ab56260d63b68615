// Real and fake clocks.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace kv::platform {

DateTime RealClock::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Milliseconds within the second, cut down to hundredths below: a count ending in 1239 gives
  // 239, then 23.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms / 10)};
}

std::int64_t RealClock::Milliseconds() const {
  using namespace std::chrono;
  // Changes to the system date do not move this clock, so only the difference between two calls
  // has a meaning.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Idle() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

FakeClock::FakeClock(DateTime start, int stepMilliseconds) : start_(start), step_(stepMilliseconds) {}

DateTime FakeClock::Now() {
  // Only the time of day moves; tests do not run across midnight's date change.
  DateTime d = start_;
  // The start time and the elapsed milliseconds become one count since midnight: 14:07:09.00 is
  // 50,829,000, and a step of 100 gives 50,829,100, which unpacks to 14:07:09.10.
  std::int64_t total = ((static_cast<std::int64_t>(d.hour) * 60 + d.minute) * 60 + d.second) * 1000 +
                       d.hundredths * 10 + millis_;
  // Past midnight the time wraps and the date stays: 23:59:59.95 plus 100 ms gives 00:00:00.05.
  total %= 24LL * 3600 * 1000;
  d.hundredths = static_cast<int>(total % 1000 / 10);
  total /= 1000;
  d.second = static_cast<int>(total % 60);
  d.minute = static_cast<int>(total / 60 % 60);
  d.hour = static_cast<int>(total / 3600);
  return d;
}

}  // namespace kv::platform
