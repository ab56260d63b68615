// The seven statistics tables: station, pair and ARP entries in creation (ARP: sorted) order.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/address.h"
#include "stats/hash_index.h"

namespace kv {

// A sending station. Key bytes in frame order: MAC address (6), IPX node (6) and network (4),
// or IP address (4).
struct StationEntry {
  Mac Address{};        // MAC_Addr: the MAC address; IPX_Addr: the node
  Ip4 Network{};        // IPX_Addr: the network; IP_Addr: the IP address
  std::int64_t FramesTx = 0;
  std::int64_t BytesTx = 0;      // below the carry: at most 1,000,000,000
  std::int64_t GigaBytesTx = 0;  // units of 1,000,000,000 bytes
  // The whole byte count.
  std::int64_t TotalBytes() const { return GigaBytesTx * 1000000000LL + BytesTx; }
};

// An unordered conversation pair, keyed by the address texts of the frame that created it.
struct PairEntry {
  std::string KeyA = "?";  // the destination of the first frame (IPX: network text)
  std::string KeyB = "?";  // the source of the first frame (IPX: network text)
  std::string NodeA = "?";  // IPX only: node texts
  std::string NodeB = "?";
  std::int64_t FramesAtoB = 0, FramesBtoA = 0;
  std::int64_t BytesAtoB = 0, BytesBtoA = 0;
};

struct ArpEntry {
  Ip4 IpAddress{};
  Mac HwAddress{};
};

// Table shape shared by the seven: entries 1..TableCount (stored at index 0..count-1).
template <typename Entry, int Capacity>
struct Table {
  static constexpr int TableCapacity = Capacity;
  std::vector<Entry> entries;
  std::int64_t Refused = 0;  // new entries refused in this run (the table was full)
  int TableCount() const { return static_cast<int>(entries.size()); }
  Entry& operator[](int number) { return entries[static_cast<std::size_t>(number - 1)]; }
  const Entry& operator[](int number) const { return entries[static_cast<std::size_t>(number - 1)]; }
};

// The seven tables, a hash index beside each, and the working values of the table steps.
struct Tables {
  Table<StationEntry, 1024> MAC_Addr;
  Table<StationEntry, 1024> IPX_Addr;
  Table<StationEntry, 1024> IP_Addr;
  Table<PairEntry, 1024> MAC_2P;
  Table<PairEntry, 1024> IPX_2P;
  Table<PairEntry, 1024> IP__2P;
  Table<ArpEntry, 512> ARP_Tabl;
  // Entry numbers by key: station address bytes, or a pair's KeyA and KeyB in that order.
  stats::HashIndex<int> MAC_AddrIndex, IPX_AddrIndex, IP_AddrIndex;
  stats::HashIndex<int> MAC_2PIndex, IPX_2PIndex, IP__2PIndex;
  // ARP_Tabl moves its entries, so its index holds each stored binding by its IP address
  // (every IP address is stored once); the entry is then found in the sorted order.
  stats::HashIndex<ArpEntry> ARP_IpIndex;
  bool AllocOk = true;
  int ArpInsertPosition = 0;
  int ArpCountBefore = 0;
  // Entry numbers of the table ranked last, place 1 first (index 0 unused).
  std::array<int, 1025> RankIndex{};
  int RankCount = 0;
};

}  // namespace kv
