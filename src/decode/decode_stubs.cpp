// Placeholder decoders until the decoding unit exists.
#include "decode/decode.h"

namespace kv::decode {
// Satisfies calls to the decoding stages without decoding anything; only the frame reset acts,
// overwriting any earlier StopRequest with "OFF".
void ResetDecodedFrame(Program& p) { p.StopRequest = "OFF"; }
void ResetProtocolFlags(Program&) {}
void DecodeMac(Program&) {}
void DecodeSourceRouting(Program&) {}
void ClassifyDlc(Program&) {}
void DecodeIpx(Program&) {}
void DecodeIpAddresses(Program&) {}
void DecodeIpParameters(Program&) {}
void DecodeArpParameters(Program&) {}
// Builds nothing, so any address texts already held stay unchanged.
void FormatAddresses(Program&) {}
void ResetDecoderState(Program&) {}
}  // namespace kv::decode
