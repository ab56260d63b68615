// The keys the station and pair look-ups take from a frame, and their hashes in the indexes.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decode/decoded_frame.h"
#include "stats/hash_index.h"
#include "stats/tables.h"

namespace kv::stats {

// Address octets as one number, for keys that are compared and hashed as words. The same
// octets always give the same number; which octet lands where is the machine's byte order.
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

// The key of a station: MAC address or IPX node in `address`, IPX network or IP address in
// `network`, as words.
struct StationKey {
  std::uint64_t address, network;
};

inline StationKey StationKeyOf(const Mac& address, const Ip4& network) { return {Word(address), Word(network)}; }
inline bool SameKey(const StationEntry& e, const StationKey& k) {
  return ((Word(e.Address) ^ k.address) | (Word(e.Network) ^ k.network)) == 0;
}
inline std::uint64_t KeyHash(const StationKey& k) {
  return Mum(k.address ^ 0xA0761D6478BD642FULL, k.network ^ 0xE7037ED1A0B428DBULL);
}

inline StationKey MacStationKey(const DecodedFrame& d) { return StationKeyOf(d.kept.MAC_Source, {}); }
inline StationKey IpxStationKey(const DecodedFrame& d) { return StationKeyOf(d.frame.IPX_SourceNode, d.frame.IPX_SourceNet); }
// An IP frame's source, or an ARP frame's sender.
inline StationKey IpStationKey(const DecodedFrame& d) {
  return StationKeyOf({}, IsOn(d.frame.IP_Flag) ? d.frame.IP_Source : d.frame.ARP_SenderIp);
}

// A pair side of a frame as the words of its node and its network, with its form.
struct SideWords {
  std::uint64_t node = 0, network = 0;
  PairForm form = PairForm::Unset;
};

// A pair side as two words, equal exactly when the sides are: the node with the network's first
// two octets, and the node's last three octets with the network and the form.
struct SideKey {
  std::uint64_t head, tail;
  friend bool operator==(const SideKey&, const SideKey&) = default;
};

inline SideKey SideKeyOf(const SideWords& s) {
  return {s.node | s.network << 48,
          s.node >> 24 | s.network << 24 | std::uint64_t{static_cast<std::uint8_t>(s.form)} << 56};
}
// The key of a stored side. On a little-endian machine the side's eleven bytes (tables.h: no
// padding) hold the two words as they lie in memory, overlapping.
inline SideKey SideKeyOf(const PairSide& side) {
  static_assert(offsetof(PairSide, Network) == 6 && offsetof(PairSide, Form) == 10, "the side's bytes in key order");
  if constexpr (std::endian::native == std::endian::little) {
    SideKey k;
    std::memcpy(&k.head, &side, 8);
    std::memcpy(&k.tail, reinterpret_cast<const char*>(&side) + 3, 8);
    return k;
  } else {
    return SideKeyOf(SideWords{Word(side.Node), Word(side.Network), side.Form});
  }
}

// A frame's destination D and source S as pair sides, and the same as words.
struct PairKey {
  PairSide D, S;
};
struct PairWords {
  SideWords D, S;
};

// A MAC side: the address, or the empty text when the slice did not hold it.
inline PairSide MacSide(std::string_view text, const Mac& octets) {
  if (text.empty()) return PairSide{{}, {}, PairForm::Blank};
  return PairSide{octets, {}, PairForm::Mac};
}
inline SideWords MacSideWords(std::string_view text, const Mac& octets) {
  if (text.empty()) return {0, 0, PairForm::Blank};
  return {Word(octets), 0, PairForm::Mac};
}

inline PairKey MacPairKey(const DecodedFrame& d) {
  return {MacSide(d.texts.MAC_DestinText, d.kept.MAC_Destin), MacSide(d.texts.MAC_SourceText, d.kept.MAC_Source)};
}
inline PairWords MacPairWords(const DecodedFrame& d) {
  return {MacSideWords(d.texts.MAC_DestinText, d.kept.MAC_Destin), MacSideWords(d.texts.MAC_SourceText, d.kept.MAC_Source)};
}
inline PairKey IpxPairKey(const DecodedFrame& d) {
  return {{d.frame.IPX_DestinNode, d.frame.IPX_DestinNet, PairForm::Ipx}, {d.frame.IPX_SourceNode, d.frame.IPX_SourceNet, PairForm::Ipx}};
}
inline PairWords IpxPairWords(const DecodedFrame& d) {
  return {{Word(d.frame.IPX_DestinNode), Word(d.frame.IPX_DestinNet), PairForm::Ipx},
          {Word(d.frame.IPX_SourceNode), Word(d.frame.IPX_SourceNet), PairForm::Ipx}};
}
inline PairKey IpPairKey(const DecodedFrame& d) {
  return {{{}, d.frame.IP_Destin, PairForm::Ip}, {{}, d.frame.IP_Source, PairForm::Ip}};
}
inline PairWords IpPairWords(const DecodedFrame& d) {
  return {{0, Word(d.frame.IP_Destin), PairForm::Ip}, {0, Word(d.frame.IP_Source), PairForm::Ip}};
}

// The side's node and network multiplied once. The form is left out: the tables' sides of one
// form differ in their addresses, and the blank side only meets a MAC address of zeros there.
inline std::uint64_t SideHash(const SideWords& side) {
  return Mum(side.node ^ 0x8EBC6AF09C88C6E3ULL, side.network ^ 0x589965CC75374CC3ULL);
}
// The same for both orders of the sides, so that one walk of the index finds a pair in either
// direction.
inline std::uint64_t PairHash(const PairWords& k) { return SideHash(k.D) + SideHash(k.S); }

}  // namespace kv::stats
