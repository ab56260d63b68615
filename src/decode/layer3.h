// The layer-3 decoders: IPX header, IPv4 addresses and parameters, ARP / RARP body.
#pragma once
#include "session/program.h"

namespace kv::decode {

// Each decodes the header at frame offset MAC_HdrLen + DLC_HdrLen, only when its flag is "ON".
void DecodeIpx(Program& p);
void DecodeIpAddresses(Program& p);  // IP and ARP frames
void DecodeIpParameters(Program& p);
void DecodeArpParameters(Program& p);

}  // namespace kv::decode
