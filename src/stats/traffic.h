// Traffic over time: frames and bytes per interval of the run, in total and per layer-3 protocol.
#pragma once
#include <cstdint>
#include <vector>

#include "stats/place.h"
#include "stats/protocol_mix.h"

namespace kv::stats {

// Intervals of time (captures) or of frames (LANdecoder traces, which carry no times read).
enum class TrafficUnit : std::uint8_t { Seconds, Frames };

// A run needs at most this many intervals: a longer one has its interval doubled (neighbours
// added up) until it fits, so a far time stamp cannot make the series unbounded.
inline constexpr std::int64_t kMaxIntervals = std::int64_t{1} << 20;

struct TrafficSeries {
  // The intervals asked for: nanoseconds for captures, frames for LANdecoder traces.
  std::int64_t secondsInterval = 1000000000;
  std::int64_t framesInterval = 1000;
  // Chosen at the run's first frame: seconds when it has a time stamp.
  TrafficUnit unit = TrafficUnit::Seconds;
  std::int64_t interval = 0;  // in force: nanoseconds or frames, the one asked for or a doubling of it
  bool started = false;
  std::int64_t origin = 0;    // the run's first frame time (nanoseconds since 1970)
  std::int64_t latest = 0;    // the latest time stamp seen, for frames without one
  std::int64_t frames = 0;    // frames of the run so far
  std::vector<TrafficCount> rows;  // per interval, from the first; empty intervals between are zeros
  // Per layer-3 protocol (ProtocolMix::layer3 numbers): the intervals it has frames in, ascending.
  struct Cell {
    std::int64_t interval;
    TrafficCount count;
  };
  std::vector<std::vector<Cell>> cells;
};

// A fresh series for a run with the intervals asked for.
void StartTraffic(TrafficSeries& t, std::int64_t secondsInterval, std::int64_t framesInterval);

// The rarer parts of a frame's count, out of line: the run's first frame chooses the unit; a frame
// past the last interval the series may hold doubles the interval until it fits; a frame in
// another interval than its protocol's last one gets its cell.
void BeginTraffic(TrafficSeries& t, std::int64_t time);
std::int64_t FitTraffic(TrafficSeries& t, std::int64_t time);
void AddTrafficCell(std::vector<TrafficSeries::Cell>& series, std::int64_t k, std::int64_t length);

// The interval of the run's latest frame, at `time` (kNoTime: the latest time seen).
inline std::int64_t IntervalOf(TrafficSeries& t, std::int64_t time) {
  if (t.unit == TrafficUnit::Frames) return (t.frames - 1) / t.interval;
  const bool known = time != kNoTime;
  if (known && time > t.latest) t.latest = time;
  const std::int64_t at = known ? time : t.latest;
  if (at <= t.origin) return 0;
  // Unsigned: the distance between two far time stamps may not fit a signed number.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(at) - static_cast<std::uint64_t>(t.origin)) /
                                   static_cast<std::uint64_t>(t.interval));
}

// Counts a frame of `length` bytes with its layer-3 protocol at its time stamp (kNoTime when it
// has none). A time before the run's first frame time counts in the first interval; a frame
// without a time in a run of seconds counts at the latest time seen.
inline void CountTraffic(TrafficSeries& t, int layer3, std::int64_t length, std::int64_t time) {
  if (!t.started) BeginTraffic(t, time);
  ++t.frames;
  std::int64_t k = IntervalOf(t, time);
  if (k >= kMaxIntervals) k = FitTraffic(t, time);
  const auto row = static_cast<std::size_t>(k);
  if (row >= t.rows.size()) t.rows.resize(row + 1);
  t.rows[row].Add(length);

  const auto p = static_cast<std::size_t>(layer3);
  if (p >= t.cells.size()) t.cells.resize(p + 1);
  std::vector<TrafficSeries::Cell>& series = t.cells[p];
  // Most frames fall in the interval of their protocol's frame before.
  if (!series.empty() && series.back().interval == k)
    series.back().count.Add(length);
  else
    AddTrafficCell(series, k, length);
}

// The start of interval k: seconds after the first frame time (in nanoseconds), or the number of
// its first frame.
std::int64_t IntervalStart(const TrafficSeries& t, std::int64_t k);

// Each layer-3 protocol's frames and bytes over the whole series, by number.
std::vector<TrafficCount> Layer3Totals(const TrafficSeries& t);
// The numbers of the layer-3 protocols with frames, most frames first (equal counts in the order
// first seen).
std::vector<int> Layer3Ranking(const TrafficSeries& t);

}  // namespace kv::stats
