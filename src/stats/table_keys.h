// The keys the station and pair look-ups take from a frame, and their hashes in the indexes.
#pragma once
#include <cstdint>
#include <string_view>

#include "decode/decoded_frame.h"
#include "stats/hash_index.h"
#include "stats/tables.h"

namespace kv::stats {

// The key of a station: MAC address or IPX node in `address`, IPX network or IP address in `network`.
struct StationKey {
  Mac address{};
  Ip4 network{};
};

inline std::uint64_t KeyHash(const StationKey& k) {
  std::uint64_t a = 0, n = 0;
  for (std::uint8_t b : k.address) a = a << 8 | b;
  for (std::uint8_t b : k.network) n = n << 8 | b;
  return Mix(a ^ Mix(n + 0x9E3779B97F4A7C15ULL));
}

inline StationKey MacStationKey(const DecodedFrame& d) { return {d.MAC_Source, {}}; }
inline StationKey IpxStationKey(const DecodedFrame& d) { return {d.IPX_SourceNode, d.IPX_SourceNet}; }
// An IP frame's source, or an ARP frame's sender.
inline StationKey IpStationKey(const DecodedFrame& d) { return {{}, IsOn(d.IP_Flag) ? d.IP_Source : d.ARP_SenderIp}; }

// A frame's destination D and source S as pair sides.
struct PairKey {
  PairSide D, S;
};

// A MAC side: the address, or the empty text when the slice did not hold it.
inline PairSide MacSide(std::string_view text, const Mac& octets) {
  if (text.empty()) return PairSide{{}, {}, PairForm::Blank};
  return PairSide{octets, {}, PairForm::Mac};
}

inline PairKey MacPairKey(const DecodedFrame& d) {
  return {MacSide(d.MAC_DestinText, d.MAC_Destin), MacSide(d.MAC_SourceText, d.MAC_Source)};
}
inline PairKey IpxPairKey(const DecodedFrame& d) {
  return {{d.IPX_DestinNode, d.IPX_DestinNet, PairForm::Ipx}, {d.IPX_SourceNode, d.IPX_SourceNet, PairForm::Ipx}};
}
inline PairKey IpPairKey(const DecodedFrame& d) {
  return {{{}, d.IP_Destin, PairForm::Ip}, {{}, d.IP_Source, PairForm::Ip}};
}

inline std::uint64_t SideHash(const PairSide& side) {
  std::uint64_t bytes = static_cast<std::uint64_t>(side.Form);
  for (std::uint8_t b : side.Node) bytes = bytes << 8 | b;
  std::uint64_t net = 0;
  for (std::uint8_t b : side.Network) net = net << 8 | b;
  return Mix(kHashStart ^ Mix(bytes + 0x9E3779B97F4A7C15ULL) ^ net);
}

// The same for both orders of the sides, so that one walk of the index finds a pair in either
// direction.
inline std::uint64_t PairHash(const PairSide& a, const PairSide& b) { return Mix(SideHash(a) + SideHash(b)); }

}  // namespace kv::stats
