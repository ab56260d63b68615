// The decoding stages of the frame loop: the record's resets and address texts, and the decoders.
#pragma once

#include "core/frame_record.h"
#include "core/probe.h"
#include "core/values.h"
#include "decode/decoded_frame.h"
#include "decode/dlc.h"
#include "decode/layer3.h"
#include "decode/mac_routing.h"
#include "decode/nd.h"

namespace kv::decode {

// Every decoded field back to its start value.
void ResetDecodedFrame(DecodedFrame& d);
// ARP_Flag, IP_Flag, IPX_Flag and IP6_Flag off again, right before the classification.
inline void ResetProtocolFlags(DecodedFrame& d) {
  d.frame.ARP_Flag = Switch::Off;
  d.frame.IP_Flag = Switch::Off;
  d.frame.IPX_Flag = Switch::Off;
  d.frame.IP6_Flag = Switch::Off;
}
// Rebuilds every address text from its octets, after all decoders; the debug ESC check after
// every octet.
void FormatAddresses(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe);

}  // namespace kv::decode
