// The address texts of table entries, the ARP order test on them, the conversations' durations
// and the places' times.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <limits>

#include "core/address_text.h"
#include "stats/conversations.h"
#include "stats/place.h"
#include "stats/stats.h"

namespace kv::test {
namespace {

TEST(TableText, IpAboveComparesOctetsFirstMostSignificant) {
  Tables t;
  DecodedFrame d;
  d.frame.ARP_SenderIp = {10, 1, 200, 5};
  const struct {
    Ip4 entry;
    bool above;
  } kCases[] = {
      {{10, 1, 200, 5}, false},  // equal
      {{10, 1, 200, 6}, true},   {{10, 1, 199, 255}, false}, {{11, 0, 0, 0}, true},
      {{9, 255, 255, 255}, false}, {{200, 0, 0, 0}, true},
  };
  for (const auto& c : kCases) {
    // Emptying the table first makes the inserted address entry 1, the number the check asks for.
    t.ARP_Tabl.entries.clear();
    t.ARP_Tabl.entries.insert({c.entry, {}});
    EXPECT_EQ(stats::IpAbove(t, d, 1), c.above) << IpText(c.entry);
  }
  EXPECT_FALSE(stats::IpAbove(t, d, 0));
  EXPECT_FALSE(stats::IpAbove(t, d, 99));
}

TEST(TableText, AddressTextByKindAndLength) {
  Tables t;
  StationEntry mac;
  mac.Address = {0x00, 0x00, 0x0C, 0x01, 0x02, 0x03};
  // The blank station takes number 1, so a lookup that counted from 0 would return the wrong text
  // for entry 2.
  t.MAC_Addr.entries = {StationEntry{}, mac};
  StationEntry ip;
  ip.Network = {10, 0, 0, 1};
  t.IP_Addr.entries = {ip};
  StationEntry ipx;
  ipx.Network = {0x00, 0x00, 0xAB, 0xCD};
  ipx.Address = {0x00, 0x1B, 0x00, 0x00, 0x00, 0x01};
  t.IPX_Addr.entries = {ipx};
  t.ARP_Tabl.entries.insert({{192, 168, 1, 20}, {0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C}});
  const struct {
    const char* kind;
    int length;
    int entry;
    const char* text;
  } kCases[] = {
      {"MAC", 6, 2, "00-00-0C-01-02-03"}, {"MAC", 6, 1, "00-00-00-00-00-00"}, {"IP", 4, 1, "10.0.0.1"},
      {"IPX", 4, 1, "0000ABCD"},          {"IPX", 6, 1, "00-1B-00-00-00-01"}, {"ARP", 4, 1, "192.168.1.20"},
      {"ARP", 6, 1, "08-00-20-0A-0B-0C"}, {"MAC", 4, 1, ""},                  {"IP", 4, 2, ""},
      {"ARP", 6, 0, ""},
  };
  // Length 4 picks the network part and 6 the hardware part. A length the kind lacks, or an entry
  // number outside the table, gives the empty text.
  for (const auto& c : kCases)
    EXPECT_EQ(stats::AddressText(t, c.kind, c.length, c.entry), c.text) << c.kind << ' ' << c.length << ' ' << c.entry;
}

TEST(TableText, DurationIsExactSecondsWithNineDecimals) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t first, last;
    std::string_view text;
  } kCases[] = {
      {5, 5, "0.000000000"},
      {1000000000, 3500000001, "2.500000001"},
      {7000000000, 6000000000, "0.000000000"},  // backwards: nothing
      {0, 999999999, "0.999999999"},
      {0, 120000000000, "120.000000000"},
      {0, kMax, "9223372036.854775807"},
      {kNoTime, 5, ""},
      {5, kNoTime, ""},
  };
  // One buffer serves all cases and starts with 21 characters, longer than any expected text, so a
  // leftover tail would show.
  stats::DurationText21 text = "left over from before";
  for (const auto& c : kCases) {
    ConversationEntry e;
    e.First.Time = c.first;
    e.Last.Time = c.last;
    EXPECT_EQ(stats::DurationText(e, text), c.text) << c.first << " " << c.last;
  }
}

// The time text as gmtime and printf make it, for comparison.
std::string GmtimeText(std::int64_t ns, int digits) {
  std::int64_t seconds = ns / 1000000000, fraction = ns % 1000000000;
  // Division truncates toward zero, so -1 ns first gives second 0 and fraction -1; borrowing a
  // second makes that -1 and 999999999.
  if (fraction < 0) fraction += 1000000000, --seconds;
  for (int i = digits; i < 9; ++i) fraction /= 10;
  const std::time_t time = seconds;
  std::tm tm{};
  gmtime_r(&time, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%0*lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, digits, static_cast<long long>(fraction));
  return text;
}

TEST(TableText, PlaceTimeIsTheCalendarOfGmtime) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t ns;
    int digits;
    std::string_view text;
  } kCases[] = {
      {0, 9, "1970-01-01T00:00:00.000000000Z"},
      {-1, 9, "1969-12-31T23:59:59.999999999Z"},
      {951782400123456789, 6, "2000-02-29T00:00:00.123456Z"},  // a leap day of a 400th year
      {4107542399000000000, 3, "2100-02-28T23:59:59.000Z"},    // a century without one
      {1714566605123456789, 0, "2024-05-01T12:30:05.1Z"},      // held to one decimal
      {1714566605123456789, 12, "2024-05-01T12:30:05.123456789Z"},
      {kMin, 9, "1677-09-21T00:12:43.145224192Z"},
      {kMax, 9, "2262-04-11T23:47:16.854775807Z"},
  };
  for (const auto& c : kCases) EXPECT_EQ(stats::PlaceTimeText(c.ns, c.digits), c.text) << c.ns;
  // Every day of the range, at a time of day that moves through the hours.
  constexpr std::int64_t kDay = 86400LL * 1000000000;
  // Both quotients truncate toward zero, so the first day starts within the range. The last
  // whole-day number is left out because adding a time of day to it could overflow.
  for (std::int64_t day = kMin / kDay; day <= kMax / kDay - 1; ++day) {
    // The second modulo keeps the time of day non-negative: day -1 gets second 86399, giving
    // 1969-12-31T23:59:59.000000007Z. The 7 ns also exercise the zero padding.
    const std::int64_t ns = day * kDay + (day % 86400 + 86400) % 86400 * 1000000000 + 7;
    ASSERT_EQ(stats::PlaceTimeText(ns, 9), GmtimeText(ns, 9)) << ns;
  }
}

}  // namespace
}  // namespace kv::test
