// The MAC layer decoder and the Token Ring source routing decoder (IEEE 802.5 routing information).
#pragma once
#include "session/program.h"

namespace kv::decode {

// Destination, source and the MAC header length from the first 20 bytes of the frame.
void DecodeMac(Program& p);
// The routing information field of a Token Ring frame, counted into the run totals.
void DecodeSourceRouting(Program& p);

}  // namespace kv::decode
