// What a watcher sees of the layer-3 decoders: their stage texts and the walks of debug mode.
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Each decoder takes its fields first and then, only when someone watches, calls its Show with
// the header's offset h: the texts and walks come in the order a person watching sees them.
void ShowIpx(const FrameRecord& f, Probe& probe, int h);
void ShowIpAddresses(const FrameRecord& f, const DecodedFrame& d, Probe& probe, int h);
void ShowIpParameters(const FrameRecord& f, Probe& probe, int h);
void ShowArpParameters(const FrameRecord& f, Probe& probe, int h);
void ShowIp6(const FrameRecord& f, const DecodedFrame& d, Probe& probe, int h);

}  // namespace kv::decode
