// Traffic over time: each frame added to its interval's totals and to its protocol's series.
#include "stats/traffic.h"

#include <algorithm>

namespace kv::stats {
namespace {

// Doubles the interval: neighbouring intervals are added up.
void Widen(TrafficSeries& t) {
  t.interval *= 2;
  std::vector<TrafficCount> rows((t.rows.size() + 1) / 2);
  for (std::size_t k = 0; k < t.rows.size(); ++k) rows[k / 2].Add(t.rows[k]);
  t.rows = std::move(rows);
  for (std::vector<TrafficSeries::Cell>& series : t.cells) {
    std::size_t kept = 0;
    for (const TrafficSeries::Cell& c : series) {
      const std::int64_t k = c.interval / 2;
      if (kept > 0 && series[kept - 1].interval == k) {
        series[kept - 1].count.Add(c.count);
      } else {
        series[kept] = {k, c.count};
        ++kept;
      }
    }
    series.resize(kept);
  }
}

}  // namespace

// The run's first frame chooses the unit: seconds when it has a time stamp, else frames.
void BeginTraffic(TrafficSeries& t, std::int64_t time) {
  t.started = true;
  const bool known = time != kNoTime;
  t.unit = known ? TrafficUnit::Seconds : TrafficUnit::Frames;
  t.interval = known ? t.secondsInterval : t.framesInterval;
  t.origin = t.latest = known ? time : 0;
}

// The interval of a frame that lies past the last one the series may hold: the interval is
// doubled until it fits.
std::int64_t FitTraffic(TrafficSeries& t, std::int64_t time) {
  std::int64_t k;
  do {
    Widen(t);
    k = IntervalOf(t, time);
  } while (k >= kMaxIntervals);
  return k;
}

// A frame in another interval than its protocol's last one: a later interval is appended, an
// earlier one (a time stamp earlier than the one before) is found in the series.
void AddTrafficCell(std::vector<TrafficSeries::Cell>& series, std::int64_t k, std::int64_t length) {
  if (series.empty() || series.back().interval < k) {
    series.push_back({k, {}});
    series.back().count.Add(length);
    return;
  }
  const auto at = std::lower_bound(series.begin(), series.end(), k,
                                   [](const TrafficSeries::Cell& c, std::int64_t v) { return c.interval < v; });
  if (at != series.end() && at->interval == k)
    at->count.Add(length);
  else
    series.insert(at, {k, {}})->count.Add(length);
}

void StartTraffic(TrafficSeries& t, std::int64_t secondsInterval, std::int64_t framesInterval) {
  t = TrafficSeries{};
  t.secondsInterval = std::max<std::int64_t>(secondsInterval, 1);
  t.framesInterval = std::max<std::int64_t>(framesInterval, 1);
  t.interval = t.secondsInterval;  // until the first frame tells
}

std::int64_t IntervalStart(const TrafficSeries& t, std::int64_t k) {
  return t.unit == TrafficUnit::Frames ? k * t.interval + 1 : k * t.interval;
}

std::vector<TrafficCount> Layer3Totals(const TrafficSeries& t) {
  std::vector<TrafficCount> totals(t.cells.size());
  for (std::size_t p = 0; p < t.cells.size(); ++p)
    for (const TrafficSeries::Cell& c : t.cells[p]) totals[p].Add(c.count);
  return totals;
}

std::vector<int> Layer3Ranking(const TrafficSeries& t) {
  const std::vector<TrafficCount> totals = Layer3Totals(t);
  std::vector<int> ranking;
  for (std::size_t p = 0; p < totals.size(); ++p)
    if (totals[p].frames > 0) ranking.push_back(static_cast<int>(p));
  std::stable_sort(ranking.begin(), ranking.end(), [&](int a, int b) {
    return totals[static_cast<std::size_t>(a)].frames > totals[static_cast<std::size_t>(b)].frames;
  });
  return ranking;
}

}  // namespace kv::stats
