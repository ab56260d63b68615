// The layer-3 decoders: IPX header, IPv4 addresses and parameters, ARP / RARP body, IPv6 and its
// extension headers.
#pragma once
#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Each decodes the header at frame offset MAC_HdrLen + DLC_HdrLen, only when its flag is on: the
// entry point tests the flag, and a frame without the layer makes no call.
void DecodeIpxHeader(const FrameRecord& f, DecodedFrame& d, Probe& probe);
void DecodeIpAddressFields(const FrameRecord& f, DecodedFrame& d, Probe& probe);
void DecodeIpHeader(const FrameRecord& f, DecodedFrame& d, Probe& probe);
void DecodeArpBody(const FrameRecord& f, DecodedFrame& d, Probe& probe);
void DecodeIp6Header(const FrameRecord& f, DecodedFrame& d, Probe& probe);

inline void DecodeIpx(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (IsOn(d.frame.IPX_Flag)) DecodeIpxHeader(f, d, probe);
}
// IP and ARP frames.
inline void DecodeIpAddresses(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (IsOn(d.frame.IP_Flag) || IsOn(d.frame.ARP_Flag)) DecodeIpAddressFields(f, d, probe);
}
inline void DecodeIpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (IsOn(d.frame.IP_Flag)) DecodeIpHeader(f, d, probe);
}
inline void DecodeArpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (IsOn(d.frame.ARP_Flag)) DecodeArpBody(f, d, probe);
}
// IPv6: the addresses, then the extension headers walked to the upper-layer protocol.
inline void DecodeIp6(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (IsOn(d.frame.IP6_Flag)) DecodeIp6Header(f, d, probe);
}

}  // namespace kv::decode
