// The layer-3 decoders: IPX header, IPv4 addresses and parameters, ARP / RARP body, IPv6 and its
// extension headers.
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Each decodes the header at frame offset MAC_HdrLen + DLC_HdrLen, only when its flag is on.
void DecodeIpx(const FrameRecord& f, DecodedFrame& d, Probe& probe);
void DecodeIpAddresses(const FrameRecord& f, DecodedFrame& d, Probe& probe);  // IP and ARP frames
void DecodeIpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe);
void DecodeArpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe);
// IPv6: the addresses, then the extension headers walked to the upper-layer protocol.
void DecodeIp6(const FrameRecord& f, DecodedFrame& d, Probe& probe);

}  // namespace kv::decode
