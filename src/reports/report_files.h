// The report file set: the trace input, the event log, the CSV files and the plain CSV tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_writer.h"
#include "core/settings.h"

namespace kv {

// Entry numbers of the report file set.
namespace rf {
inline constexpr int kTrace = 0, kEvents = 1, kMac1S = 2, kMac1P = 3, kMac2P = 4, kIpx1S = 5, kIpx1P = 6,
                     kIpx2P = 7, kIp1S = 8, kIp1P = 9, kIp2P = 10, kArp1T = 11, kHwDup = 12, kIpDup = 13,
                     kSrHops = 14, kBcasts = 15, kIp61S = 16, kIp61P = 17, kIp62P = 18;
// Neighbor Discovery: the ND table summary and the duplicate IPv6 addresses.
inline constexpr int kNd1T = 19, kIp6Dup = 20;
// The plain CSV tables, written anew by every run.
inline constexpr int kService = 21, kConv = 22, kTime = 23, kProto = 24, kStation = 25;
// Entries in all.
inline constexpr int kCount = 26;
}  // namespace rf

struct ReportFileSet {
  // Name and FileState (in Mark) of each entry; entry 0 mirrors CurrentTrace.
  std::array<TraceFile, rf::kCount> files{};
  // Open outputs of the files that stay open while a trace file is processed (1, 3, 6, 9, 12, 13,
  // 15, 17, 20).
  std::array<platform::TextWriter, rf::kCount> out{};
  std::string Separator = ";";  // working separator, copied from CsvSeparator before writing
  // A trace file of the current run was Token Ring, so the run has hop counts to report even
  // when a later file of the run was Ethernet.
  bool TokenRingInRun = false;
};

}  // namespace kv
