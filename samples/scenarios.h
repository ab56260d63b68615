// The sample captures: a busy office Ethernet segment, the same segment an hour later, a
// source-routed Token Ring campus, and today's office LAN.
#pragma once

#include <cstdint>

#include "capture.h"

namespace samples {

// Unix time of each capture's first moment; the pcap time stamps count from there.
constexpr std::uint64_t kOfficeStartUnix = 857553120;   // 1997-03-05 09:12:00 UTC
constexpr std::uint64_t kOffice2StartUnix = 857558490;  // 1997-03-05 10:41:30 UTC
constexpr std::uint64_t kCampusStartUnix = 857657100;   // 1997-03-06 14:05:00 UTC
constexpr std::uint64_t kModernStartUnix = 1741165920;  // 2025-03-05 09:12:00 UTC

Capture office_trace();
Capture office2_trace();
Capture campus_trace();
// Today's office: a VLAN trunk (interface 0) and the router's PPPoE uplink (interface 1).
Capture modern_trace();

}  // namespace samples
