// The decoders of the frame loop, in the order it calls them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "session/program.h"

namespace kv::decode {

void ResetDecodedFrame(Program& p);
void ResetProtocolFlags(Program& p);
void DecodeMac(Program& p);
void DecodeSourceRouting(Program& p);
void ClassifyDlc(Program& p);
void DecodeIpx(Program& p);
void DecodeIpAddresses(Program& p);
void DecodeIpParameters(Program& p);
void DecodeArpParameters(Program& p);
void FormatAddresses(Program& p);
// Start values of the per-run link-layer state and the routing totals (program start).
void ResetDecoderState(Program& p);

}  // namespace kv::decode
