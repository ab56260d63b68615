// The keys the station and pair look-ups take from a frame, and their hashes in the indexes.
#pragma once
#include <cstdint>
#include <cstring>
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

static_assert(sizeof(StationKey) == 10, "a station key has no padding");

// The key's ten bytes read as two overlapping words.
inline std::uint64_t KeyHash(const StationKey& k) {
  std::uint64_t head, tail;
  std::memcpy(&head, &k, 8);
  std::memcpy(&tail, reinterpret_cast<const char*>(&k) + 2, 8);
  return Mix(head ^ Mix(tail + 0x9E3779B97F4A7C15ULL));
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

// The side's eleven bytes (tables.h: no padding) read as two overlapping words.
inline std::uint64_t SideHash(const PairSide& side) {
  std::uint64_t head, tail;
  std::memcpy(&head, &side, 8);
  std::memcpy(&tail, reinterpret_cast<const char*>(&side) + 3, 8);
  return Mix(kHashStart ^ Mix(head + 0x9E3779B97F4A7C15ULL) ^ tail);
}

// The same for both orders of the sides, so that one walk of the index finds a pair in either
// direction.
inline std::uint64_t PairHash(const PairSide& a, const PairSide& b) { return Mix(SideHash(a) + SideHash(b)); }

}  // namespace kv::stats
