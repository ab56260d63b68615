// The keys the station and pair look-ups take from a frame, and their hashes in the indexes.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decode/decoded_frame.h"
#include "stats/hash_index.h"
#include "stats/tables.h"

namespace kv::stats {

// Address octets as one number, for hashing. The same octets always give the same number;
// which octet lands where is the machine's byte order.
inline std::uint64_t Word(const Mac& m) {
  std::uint32_t low;
  std::uint16_t high;
  std::memcpy(&low, m.data(), 4);
  std::memcpy(&high, m.data() + 4, 2);
  return low | std::uint64_t{high} << 32;
}
inline std::uint64_t Word(const Ip4& ip) {
  std::uint32_t v;
  std::memcpy(&v, ip.data(), 4);
  return v;
}

// The hash of a station's key: MAC address or IPX node in `address`, IPX network or IP address
// in `network` (the part a table does not use is 0).
inline std::uint64_t StationHash(const Mac& address, const Ip4& network) {
  return Mum(Word(address) ^ 0xA0761D6478BD642FULL, Word(network) ^ 0xE7037ED1A0B428DBULL);
}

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
  return {MacSide(d.texts.MAC_DestinText, d.kept.MAC_Destin), MacSide(d.texts.MAC_SourceText, d.kept.MAC_Source)};
}
inline PairKey IpxPairKey(const DecodedFrame& d) {
  return {{d.frame.IPX_DestinNode, d.frame.IPX_DestinNet, PairForm::Ipx}, {d.frame.IPX_SourceNode, d.frame.IPX_SourceNet, PairForm::Ipx}};
}
inline PairKey IpPairKey(const DecodedFrame& d) {
  return {{{}, d.frame.IP_Destin, PairForm::Ip}, {{}, d.frame.IP_Source, PairForm::Ip}};
}

// The parts a pair table's sides differ in: MAC_2P's sides a node and the form (a MAC address or
// the blank side), IP__2P's a network (the IP address) and the form, IPX_2P's all three. The parts
// a table leaves out are zero in all its sides.
enum class PairParts : std::uint8_t { Node, Network, All };

// A pair side as two words, equal exactly when the sides of one table are: the node with the
// network's first two octets, and the node's last three octets with the network and the form; a
// table of nodes or of networks needs the first word only, the second is zero.
struct SideKey {
  std::uint64_t head, tail;
};
template <PairParts parts>
SideKey SideKeyOf(const PairSide& side) {
  const std::uint64_t form = static_cast<std::uint8_t>(side.Form);
  if constexpr (parts == PairParts::Node) {
    return {Word(side.Node) | form << 48, 0};
  } else if constexpr (parts == PairParts::Network) {
    return {Word(side.Network) | form << 32, 0};
  } else {
    const std::uint64_t node = Word(side.Node), network = Word(side.Network);
    return {node | network << 48, node >> 24 | network << 24 | form << 56};
  }
}

// The side's node and network multiplied once. The form is left out: the tables' sides of one
// form differ in their addresses, and the blank side only meets a MAC address of zeros there.
inline std::uint64_t SideHash(const PairSide& side) {
  return Mum(Word(side.Node) ^ 0x8EBC6AF09C88C6E3ULL, Word(side.Network) ^ 0x589965CC75374CC3ULL);
}
// The same for both orders of the sides, so that one walk of the index finds a pair in either
// direction.
inline std::uint64_t PairHash(const PairKey& k) { return SideHash(k.D) + SideHash(k.S); }

}  // namespace kv::stats
