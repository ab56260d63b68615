// The traffic series: intervals from the first frame, zeros between, times out of order, frames
// without times, and the doubling that bounds a series.
#include <gtest/gtest.h>

#include "stats/traffic.h"

namespace kv::stats {
namespace {

// Feeds frames with chosen times into a TrafficSeries and compares its rows with counts worked out
// by hand. StartTraffic comes first, with an interval in nanoseconds and a number of frames, then
// CountTraffic once per frame. The first test checks the placing of frames, the second the sums
// kept while intervals widen.
constexpr std::int64_t kSecond = 1000000000;

std::vector<std::int64_t> Frames(const TrafficSeries& t) {
  std::vector<std::int64_t> out;
  for (const TrafficCount& c : t.rows) out.push_back(c.frames);
  return out;
}

TEST(Traffic, IntervalsOfTimesAndOfFrames) {
  const struct {
    const char* name;
    std::vector<std::int64_t> times;
    std::vector<std::int64_t> frames;
  } cases[] = {
      {"from the first frame, zeros between", {5 * kSecond, 5 * kSecond + 999999999, 8 * kSecond},
       {2, 0, 0, 1}},
      {"earlier than the first: the first interval", {5 * kSecond, 7 * kSecond, 1 * kSecond},
       {2, 0, 1}},
      {"out of order within the run", {0, 3 * kSecond, kSecond, 3 * kSecond},
       {1, 1, 0, 2}},
      {"no time: at the latest time seen", {0, 2 * kSecond, kNoTime}, {1, 0, 2}},
      {"a run without times counts frames", {kNoTime, kNoTime, kNoTime, kNoTime, kNoTime}, {3, 2}},
  };
  for (const auto& c : cases) {
    TrafficSeries t;
    // The 3 shows in the run without times: its five frames fill one interval of three and leave
    // two.
    StartTraffic(t, kSecond, 3);
    for (const std::int64_t time : c.times) CountTraffic(t, 1, 60, time);
    EXPECT_EQ(Frames(t), c.frames) << c.name;
  }
}

TEST(Traffic, AFarTimeDoublesTheIntervalAndKeepsEverySum) {
  TrafficSeries t;
  StartTraffic(t, 1000, 1000);  // a microsecond
  CountTraffic(t, 1, 100, 0);
  CountTraffic(t, 2, 50, 1500);
  CountTraffic(t, 1, 10, 30LL * 86400 * kSecond);  // thirty days later
  CountTraffic(t, 2, 1, 2500);
  EXPECT_LE(static_cast<std::int64_t>(t.rows.size()), kMaxIntervals);
  // Doubling 1000 lands exactly on t.interval only if that is 1000 times a power of two.
  std::int64_t doubled = 1000;
  while (doubled < t.interval) doubled *= 2;
  EXPECT_EQ(doubled, t.interval) << "a doubling of the interval asked for";
  // Times 0, 1500 and 2500 share the first interval once it has widened; the far frame stands
  // alone in the last.
  EXPECT_EQ(t.rows.front().frames, 3);
  EXPECT_EQ(t.rows.back().frames, 1);
  const std::vector<TrafficCount> totals = Layer3Totals(t);
  EXPECT_EQ(totals[1].frames, 2);
  EXPECT_EQ(totals[1].bytes, 110);
  EXPECT_EQ(totals[2].bytes, 51);
  // Strictly rising intervals also rule out two cells for one interval within a series.
  for (const auto& series : t.cells)
    for (std::size_t k = 1; k < series.size(); ++k) EXPECT_LT(series[k - 1].interval, series[k].interval);
}

}  // namespace
}  // namespace kv::stats
