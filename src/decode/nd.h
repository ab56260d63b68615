// The Neighbor Discovery decoder: ICMPv6 router advertisements, neighbor solicitations and
// advertisements behind an IPv6 header, with their link-layer address options.
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// After DecodeIp6: fills the ND_ fields of an IPv6 frame that holds an unfragmented ND message.
void DecodeNd(const FrameRecord& f, DecodedFrame& d, Probe& probe);

}  // namespace kv::decode
