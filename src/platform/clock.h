// Clocks: the real date and time of day, and a fake one for tests that moves when the program idles.
#pragma once
#include <cstdint>

namespace kv::platform {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // One idle step of a wait loop: the real clock sleeps a few milliseconds.
  virtual void Idle() = 0;
  // Milliseconds on a clock that only moves forward, from an arbitrary start.
  virtual std::int64_t Milliseconds() const = 0;
};

class RealClock : public Clock {
 public:
  DateTime Now() override;
  void Idle() override;
  std::int64_t Milliseconds() const override;
};

// Starts at a pinned time and advances by a fixed step on every idle step.
class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = {1997, 3, 5, 14, 7, 9, 0}, int stepMilliseconds = 100);
  DateTime Now() override;
  void Idle() override { millis_ += step_; ++idles_; }
  void Advance(int milliseconds) { millis_ += milliseconds; }
  std::int64_t Idles() const { return idles_; }
  std::int64_t Milliseconds() const override { return millis_; }

 private:
  DateTime start_;
  std::int64_t millis_ = 0;
  int step_;
  std::int64_t idles_ = 0;
};

}  // namespace kv::platform
