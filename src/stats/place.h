// A place in the run (trace file, frame, time stamp or none), and the text of its time.
#pragma once
#include <cstdint>
#include <limits>
#include <string>

namespace kv {

// The time stamp of a frame of a trace without times (a LANdecoder trace, an untimed block).
inline constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

// A place in the run: the trace file (0 the first of the run, -1 never), the frame number and the
// frame's time stamp in nanoseconds since 1970 (UTC), or kNoTime.
struct Seen {
  std::int64_t Time = kNoTime;
  std::int32_t Trace = -1;
  std::int32_t Frame = 0;
  bool Timed() const { return Time != kNoTime; }
};

namespace stats {

// A time stamp as ISO 8601 UTC text, "2024-05-01T12:30:05.123456Z", with `digits` decimals of a
// second, the resolution of the place's trace (held to 1 .. 9: a trace of whole seconds shows one).
std::string PlaceTimeText(std::int64_t ns, int digits);

}  // namespace stats
}  // namespace kv
