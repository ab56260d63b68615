// The MAC layer decoder and the Token Ring source routing decoder (IEEE 802.5 routing information).
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "core/values.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Destination, source and the MAC header length from the first 20 bytes of the frame; a frame of
// another link layer gets MAC_Absent / MAC_DestinAbsent, and a Linux cooked sender as its source.
void DecodeMac(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe);
// The routing information field of a Token Ring frame, counted into the routing totals.
void DecodeSourceRouting(const FrameRecord& f, LanKind lan, DecodedFrame& d, SR_Statistics& sr, Probe& probe);

}  // namespace kv::decode
