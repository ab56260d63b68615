// What a watcher sees of the MAC and source routing decoders: their stage texts and debug walks.
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Called by the decoders after they took their fields, only when someone watches.
void ShowMac(const FrameRecord& f, Probe& probe);
// `routed`: a Token Ring frame, whose routing field's `stored` designators were read.
void ShowSourceRouting(const FrameRecord& f, const DecodedFrame& d, Probe& probe, bool routed, int stored);

}  // namespace kv::decode
