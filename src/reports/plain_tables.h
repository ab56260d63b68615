// The plain CSV tables written anew at the end of every run: the traffic over time (K_TIME.CSV)
// and the protocol mix (K_PROTO.CSV).
#pragma once
#include <cstdint>
#include <string>

#include "core/settings.h"
#include "reports/report_files.h"
#include "stats/protocol_mix.h"
#include "stats/traffic.h"

namespace kv::reports {

// Both tables: one header row, one record per line, every field followed by the -S separator (a
// field that holds the separator or a quote is quoted), CR LF; each file replaced whole.
void WritePlainTables(const ReportFileSet& r, const SessionSettings& s, const stats::TrafficSeries& t,
                      const stats::ProtocolMix& m);

// Nanoseconds as seconds with as many decimals, in groups of three, as show them exactly: "1",
// "0.100", "2.000000001".
std::string SecondsText(std::int64_t ns);
// Nanoseconds since 1970 as ISO 8601 UTC with the same decimals: "2024-05-01T10:00:00.100Z".
std::string UtcText(std::int64_t ns);
// The interval in force as a number: seconds or frames.
std::string IntervalText(const stats::TrafficSeries& t);
// The start of interval k as a number: seconds after the run's first frame time, or its first frame.
std::string IntervalStartText(const stats::TrafficSeries& t, std::int64_t k);

}  // namespace kv::reports
