// The DLC classification: IEEE 802.2 LLC, SNAP (RFC 1042), raw Novell 802.3 or an Ethernet type,
// behind VLAN tags, PPPoE, and the link headers of captures without MAC addresses.
#pragma once

#include "core/frame_record.h"
#include "core/probe.h"
#include "core/values.h"
#include "decode/decoded_frame.h"

namespace kv::decode {

// Names the DLC kind and the layer-3 protocol, fixes the MAC and DLC header lengths (so that their
// sum is the layer-3 header's offset, VLAN tags and a PPPoE header included) and raises the
// protocol flags. A frame of another link layer than the LAN's is classified by its link header.
void ClassifyDlc(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe);

}  // namespace kv::decode
