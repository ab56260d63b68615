// The MAC layer decoder and the Token Ring source routing decoder (IEEE 802.5 routing information).
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "core/values.h"
#include "decode/decoded_frame.h"
#include "decode/header_read.h"

namespace kv::decode {

// Destination, source and the MAC header length from the first 20 bytes of the frame; a frame of
// another link layer gets MAC_Absent / MAC_DestinAbsent, and a Linux cooked sender as its source.
void DecodeMac(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe);
// The routing information field of a Token Ring frame, counted into the routing totals; the entry
// point calls it only for a Token Ring trace or a frame someone watches.
void DecodeRoutingInformation(const FrameRecord& f, LanKind lan, DecodedFrame& d, SR_Statistics& sr, Probe& probe);

inline void DecodeSourceRouting(const FrameRecord& f, LanKind lan, DecodedFrame& d, SR_Statistics& sr, Probe& probe) {
  d.frame.SR_Present = Switch::Off;
  if (lan == LanKind::TokenRing || Watched(probe)) DecodeRoutingInformation(f, lan, d, sr, probe);
}

}  // namespace kv::decode
