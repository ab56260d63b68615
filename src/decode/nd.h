// The Neighbor Discovery decoder: ICMPv6 router advertisements, neighbor solicitations and
// advertisements behind an IPv6 header, with their link-layer address options.
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

inline constexpr std::uint8_t kIcmp6 = 58;  // the IPv6 next header of ICMPv6

// After DecodeIp6: fills the ND_ fields of an IPv6 frame that holds an unfragmented ND message
// (never in a fragment: RFC 6980); the entry point tests for one.
void DecodeNdMessage(const FrameRecord& f, DecodedFrame& d, Probe& probe);

inline void DecodeNd(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const FrameFields& g = d.frame;
  if (IsOn(g.IP6_Flag) && g.IP6_NextHeader == kIcmp6 && !IsOn(g.IP6_Fragment)) DecodeNdMessage(f, d, probe);
}

}  // namespace kv::decode
