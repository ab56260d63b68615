// The DLC classification: IEEE 802.2 LLC, SNAP (RFC 1042), raw Novell 802.3 or an Ethernet type.
#pragma once

#include "core/frame_record.h"
#include "core/probe.h"
#include "core/values.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Names the DLC kind and the layer-3 protocol, fixes the MAC and DLC header lengths and raises
// the protocol flags.
void ClassifyDlc(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe);

}  // namespace kv::decode
