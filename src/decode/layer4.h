// The layer-4 decoder: TCP and UDP headers behind IPv4 and IPv6.
#pragma once
#include "core/frame_record.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// The TCP or UDP header behind the frame's IPv4 or IPv6 header, after the layer-3 decoders: the
// ports, TCP's flags, sequence and acknowledgement numbers, UDP's length. A fragment other than the
// first holds no layer-4 header; a header the slice cuts before its ports is none either.
// Nothing is shown or checked byte by byte: the walk of debug mode ends at layer 3.
// The entry point tests for an IPv4 or IPv6 frame.
void DecodeLayer4Header(const FrameRecord& f, DecodedFrame& d);

inline void DecodeLayer4(const FrameRecord& f, DecodedFrame& d) {
  if (IsOn(d.frame.IP_Flag) || IsOn(d.frame.IP6_Flag)) DecodeLayer4Header(f, d);
}

}  // namespace kv::decode
