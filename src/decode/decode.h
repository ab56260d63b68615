// The decoding stages of the frame loop: the record's resets and address texts, and the decoders.
#pragma once

#include "decode/dlc.h"
#include "decode/layer3.h"
#include "decode/mac_routing.h"
#include "session/program.h"

namespace kv::decode {

// Every decoded field back to its start value; also StopRequest "OFF", the ARP insert position 0,
// and the pair and ARP summary files' states "ON".
void ResetDecodedFrame(Program& p);
// ARP_Flag, IP_Flag and IPX_Flag "OFF" again, right before the classification.
void ResetProtocolFlags(Program& p);
// Rebuilds every address text from its octets, after all decoders.
void FormatAddresses(Program& p);
// Start values of the per-run link-layer state and the routing totals (program start).
void ResetDecoderState(Program& p);

}  // namespace kv::decode
