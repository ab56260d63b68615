// The statistics tables: station, pair and ARP entries in creation (ARP: sorted) order.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <vector>

#include "core/address.h"
#include "decode/decoded_frame.h"
#include "stats/hash_index.h"
#include "stats/place.h"

namespace kv {

// Entries of each station and pair table unless -T says otherwise; ARP_Tabl holds half as many.
inline constexpr int kDefaultTableCapacity = 1024;
// Room for today's traffic: the capacity of a run that reads a capture, unless -T says otherwise.
inline constexpr int kCaptureTableCapacity = 1048576;
inline constexpr int kMinTableCapacity = 64;
inline constexpr int kMaxTableCapacity = 4194304;
// The capacity of a run without -T: LANdecoder traces alone keep the tables they always had.
constexpr int DefaultTableCapacity(bool anyCapture) {
  return anyCapture ? kCaptureTableCapacity : kDefaultTableCapacity;
}

// The VLAN ids an entry was seen on (each frame's outermost tag), in the order first seen. Most
// entries have none and hold no memory; a frame of the VLAN seen last costs one comparison.
struct VlanSet {
  std::vector<std::uint16_t> ids;
  void Add(std::uint16_t id) {
    if (!ids.empty() && ids.back() == id) return;
    for (std::uint16_t known : ids)
      if (known == id) return;
    ids.push_back(id);
  }
};

// Where an entry was first and last seen, and on which VLANs.
struct Sighting {
  Seen First, Last;
  VlanSet Vlans;
};

// A sending station. Key bytes in frame order: MAC address (6), IPX node (6) and network (4),
// or IP address (4).
struct StationEntry {
  Mac Address{};        // MAC_Addr: the MAC address; IPX_Addr: the node
  Ip4 Network{};        // IPX_Addr: the network; IP_Addr: the IP address
  std::int64_t FramesTx = 0;
  std::int64_t BytesTx = 0;      // below the carry: at most 1,000,000,000
  std::int64_t GigaBytesTx = 0;  // units of 1,000,000,000 bytes
  // Frames to this address (a group address too), and their bytes.
  std::int64_t FramesRx = 0;
  std::int64_t BytesRx = 0;
  Sighting Where{};
  // A received-only entry whose address has since sent: its figures went to the station entry.
  bool TakenOver = false;
  // The whole byte count.
  std::int64_t TotalBytes() const { return GigaBytesTx * 1000000000LL + BytesTx; }
};

// What one side of a pair holds, and so which text it stands for.
enum class PairForm : std::uint8_t {
  Unset,  // a new entry's "?"
  Blank,  // a MAC address the frame's slice did not hold: the empty text
  Mac,    // Node: six hex pairs joined by "-"
  Ipx,    // Network: eight hex digits; Node: the node address text
  Ip,     // Network: dotted decimal
};

// Whether two addresses hold the same octets. A memcmp of a known length is compiled to a few
// loads, where std::array's == calls the library's memcmp.
template <std::size_t N>
bool SameOctets(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b) {
  return std::memcmp(a.data(), b.data(), N) == 0;
}

// One side of a conversation pair, as octets; bytes the form does not use are 0, so that two
// sides are the same address text exactly when they are equal.
struct PairSide {
  Mac Node{};
  Ip4 Network{};
  PairForm Form = PairForm::Unset;
  friend bool operator==(const PairSide& a, const PairSide& b) {
    return SameOctets(a.Node, b.Node) && SameOctets(a.Network, b.Network) && a.Form == b.Form;
  }
};

// An unordered conversation pair, keyed by the addresses of the frame that created it.
struct PairEntry {
  PairSide A;  // the destination of the first frame
  PairSide B;  // the source of the first frame
  std::int64_t FramesAtoB = 0, FramesBtoA = 0;
  std::int64_t BytesAtoB = 0, BytesBtoA = 0;
  Sighting Where{};
};

// An IPv6 sending station (IP6_Addr) and an IPv6 conversation pair (IP6_2P), keyed by their
// 16-byte addresses in frame order.
struct Ip6StationEntry {
  Ip6 Address{};
  std::int64_t FramesTx = 0;
  std::int64_t BytesTx = 0;      // below the carry: at most 1,000,000,000
  std::int64_t GigaBytesTx = 0;  // units of 1,000,000,000 bytes
  std::int64_t FramesRx = 0;
  std::int64_t BytesRx = 0;
  Sighting Where{};
  bool TakenOver = false;
  std::int64_t TotalBytes() const { return GigaBytesTx * 1000000000LL + BytesTx; }
};

struct Ip6PairEntry {
  Ip6 A{};  // the destination of the first frame
  Ip6 B{};  // the source of the first frame
  std::int64_t FramesAtoB = 0, FramesBtoA = 0;
  std::int64_t BytesAtoB = 0, BytesBtoA = 0;
  Sighting Where{};
};

struct ArpEntry {
  Ip4 IpAddress{};
  Mac HwAddress{};
  // The broadcast domain it was seen on (stats::VlanDomain: its VLAN tags; 0 untagged): the same
  // addresses on two VLANs are two bindings, and conflicts are sought inside one domain only.
  std::uint64_t Domain = 0;
  Seen Learnt{};  // the frame that taught it
};

// A TCP or UDP service: the protocol and the service port of its conversations (a port below
// 1024 wins, else the lower port). Clients and Servers are counted at the end of the run over
// the conversations the conversation table holds.
struct ServiceEntry {
  L4Kind Protocol = L4Kind::None;
  std::uint16_t Port = 0;
  std::int64_t Frames = 0;
  std::int64_t Bytes = 0;
  std::int64_t Clients = 0;
  std::int64_t Servers = 0;
};

// A TCP or UDP conversation: protocol, addresses and ports of both sides (IPv4 addresses in the
// first four bytes), side A the sender of its first frame.
struct ConversationEntry {
  L4Kind Protocol = L4Kind::None;
  bool Ip6 = false;
  kv::Ip6 A{}, B{};
  std::uint16_t APort = 0, BPort = 0;
  std::int64_t FramesAtoB = 0, FramesBtoA = 0;
  std::int64_t BytesAtoB = 0, BytesBtoA = 0;
  Seen First, Last;
  bool Syn = false, Fin = false, Rst = false;  // TCP frames with these flags were seen
  ServiceEntry* Service = nullptr;              // its service, once the service table took it
};

// The table order of ARP_Tabl: broadcast domain (untagged first), hardware address, then IP
// address. Bytes compare as the upper-case hex texts of the hardware address and as the IP
// address's numbers do, which is the order of the addresses read as numbers, first octet highest.
struct BindingBefore {
  static std::uint64_t Number(const Mac& m) {
    std::uint32_t high;
    std::uint16_t low;
    std::memcpy(&high, m.data(), 4);
    std::memcpy(&low, m.data() + 4, 2);
    if constexpr (std::endian::native == std::endian::little) {
      high = __builtin_bswap32(high);
      low = __builtin_bswap16(low);
    }
    return std::uint64_t{high} << 16 | low;
  }
  static std::uint32_t Number(const Ip4& ip) {
    std::uint32_t v;
    std::memcpy(&v, ip.data(), 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
  }
  bool operator()(const ArpEntry& a, const ArpEntry& b) const {
    if (a.Domain != b.Domain) return a.Domain < b.Domain;
    const std::uint64_t ha = Number(a.HwAddress), hb = Number(b.HwAddress);
    return ha != hb ? ha < hb : Number(a.IpAddress) < Number(b.IpAddress);
  }
};

// The entries of a station or pair table in creation order, in blocks that never move, so that
// an index may point at them while the table grows, and memory follows their number. Their
// count and the place of an entry are a load and a shift away.
template <typename Entry>
class EntryList {
 public:
  EntryList() = default;
  EntryList(std::initializer_list<Entry> list) { *this = list; }
  EntryList& operator=(std::initializer_list<Entry> list) {
    clear();
    for (const Entry& e : list) push_back(e);
    return *this;
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Entry& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const Entry& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  Entry& back() { return (*this)[count_ - 1]; }
  void push_back(const Entry& e) {
    if ((count_ >> kShift) == blocks_.size()) blocks_.push_back(std::make_unique<Entry[]>(kBlock));
    (*this)[count_] = e;
    ++count_;
  }
  void clear() {
    std::vector<std::unique_ptr<Entry[]>>().swap(blocks_);
    count_ = 0;
  }

 private:
  static constexpr std::size_t kShift = 8, kBlock = std::size_t{1} << kShift, kMask = kBlock - 1;
  std::vector<std::unique_ptr<Entry[]>> blocks_;
  std::size_t count_ = 0;
};

// Table shape shared by the station and pair tables: entries 1..TableCount (stored at
// index 0..count-1), which never move once made.
template <typename Entry>
struct Table {
  int TableCapacity = kDefaultTableCapacity;
  EntryList<Entry> entries;
  std::int64_t Refused = 0;  // frames of this run that found the table full
  int TableCount() const { return static_cast<int>(entries.size()); }
  Entry& operator[](int number) { return entries[static_cast<std::size_t>(number - 1)]; }
  const Entry& operator[](int number) const { return entries[static_cast<std::size_t>(number - 1)]; }
};

// ARP_Tabl: the bindings in table order, in a balanced tree that knows each node's place, so that
// entry numbers (places in the order) are found and a binding is inserted in logarithmic time.
struct ArpTable {
  using Tree = __gnu_pbds::tree<ArpEntry, __gnu_pbds::null_type, BindingBefore, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  int TableCapacity = kDefaultTableCapacity / 2;
  Tree entries;
  std::int64_t Refused = 0;
  int TableCount() const { return static_cast<int>(entries.size()); }
  // Entry `number`, 1 .. TableCount.
  const ArpEntry& operator[](int number) const {
    return *entries.find_by_order(static_cast<std::size_t>(number - 1));
  }
  // The number of the entry that holds this binding, or of the place it would take.
  int NumberOf(const ArpEntry& binding) const { return static_cast<int>(entries.order_of_key(binding)) + 1; }
};

// A Neighbor Discovery binding of ND_Tabl: an IPv6 address at a hardware address inside one
// broadcast domain (its VLAN tags packed as ARP_Tabl's are; 0 untagged).
struct NdEntry {
  Ip6 Address{};
  Mac HwAddress{};
  std::uint64_t Domain = 0;
  Seen Learnt{};  // the frame that taught it
};

// The table order of ND_Tabl: domain (untagged first), hardware address, then IPv6 address.
struct NdBefore {
  bool operator()(const NdEntry& a, const NdEntry& b) const {
    if (a.Domain != b.Domain) return a.Domain < b.Domain;
    if (a.HwAddress != b.HwAddress) return a.HwAddress < b.HwAddress;
    return a.Address < b.Address;
  }
};

// A duplicate address detection probe (a solicitation from ::) not yet answered: the address it
// asks for, in its domain, and the prober's hardware address with where it was seen.
struct NdProbe {
  Mac HwAddress{};
  Seen At{};
};

// An IPv6 address inside a domain, as the key of the ND look-ups.
struct NdKey {
  Ip6 Address{};
  std::uint64_t Domain = 0;
  friend bool operator==(const NdKey&, const NdKey&) = default;
};
struct NdKeyHash {
  std::size_t operator()(const NdKey& k) const {
    std::uint64_t high, low;
    std::memcpy(&high, k.Address.data(), 8);
    std::memcpy(&low, k.Address.data() + 8, 8);
    return static_cast<std::size_t>(stats::Mum(high ^ 0xA0761D6478BD642FULL, low ^ k.Domain ^ 0xE7037ED1A0B428DBULL));
  }
};

// ND_Tabl: the bindings in table order, as ARP_Tabl keeps them, one per IPv6 address and domain,
// with the probes still open and the messages counted.
struct NdTable {
  using Tree = __gnu_pbds::tree<NdEntry, __gnu_pbds::null_type, NdBefore, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  int TableCapacity = kDefaultTableCapacity / 2;
  Tree entries;
  std::int64_t Refused = 0;
  std::unordered_map<NdKey, const NdEntry*, NdKeyHash> byAddress;  // nodes of the tree never move
  std::unordered_map<NdKey, NdProbe, NdKeyHash> probes;
  std::int64_t Messages = 0;  // router advertisements, solicitations and advertisements read
  std::int64_t Probes = 0;    // solicitations from ::
  int TableCount() const { return static_cast<int>(entries.size()); }
  const NdEntry& operator[](int number) const { return *entries.find_by_order(static_cast<std::size_t>(number - 1)); }
  int NumberOf(const NdEntry& binding) const { return static_cast<int>(entries.order_of_key(binding)) + 1; }
};

// The nine tables, a hash index beside each, and the working values of the table steps.
struct Tables {
  Table<StationEntry> MAC_Addr;
  Table<StationEntry> IPX_Addr;
  Table<StationEntry> IP_Addr;
  Table<PairEntry> MAC_2P;
  Table<PairEntry> IPX_2P;
  Table<PairEntry> IP__2P;
  ArpTable ARP_Tabl;
  // IPv6 stations and pairs, updated after IP__2P and before ARP_Tabl.
  Table<Ip6StationEntry> IP6_Addr;
  Table<Ip6PairEntry> IP6_2P;
  stats::HashIndex<Ip6StationEntry*> IP6_AddrIndex;
  stats::HashIndex<Ip6PairEntry*> IP6_2PIndex;
  // The entries by key (station address bytes, or a pair's sides in either order), by their
  // numbers (from 1): a slot of eight bytes, so that the index of a large table stays small.
  stats::HashIndex<std::uint32_t> MAC_AddrIndex, IPX_AddrIndex, IP_AddrIndex;
  stats::HashIndex<std::uint32_t> MAC_2PIndex, IPX_2PIndex, IP__2PIndex;
  // Each stored binding by its IP address (every IP address is stored once), pointing at the
  // binding in ARP_Tabl, whose nodes never move.
  stats::HashIndex<const ArpEntry*> ARP_IpIndex;
  // The first binding in table order (the lowest IP address) of each hardware address.
  stats::HashIndex<const ArpEntry*> ARP_HwIndex;
  // Addresses that received frames but have sent none (no entry in their station table), with
  // the same capacity; their entries are taken over by the station entry once the address sends.
  // They leave the station tables and their summaries as they are.
  Table<StationEntry> MAC_Rx, IPX_Rx, IP_Rx;
  Table<Ip6StationEntry> IP6_Rx;
  stats::HashIndex<StationEntry*> MAC_RxIndex, IPX_RxIndex, IP_RxIndex;
  stats::HashIndex<Ip6StationEntry*> IP6_RxIndex;
  // The current frame's place, set by the frame loop from the frame record before the table
  // steps: the one place every step and counter takes the frame's time from.
  Seen Here;
  bool AllocOk = true;
  int ArpInsertPosition = 0;
  int ArpCountBefore = 0;
  int TraceIndex = 0;  // the run's trace file being read (0 the first)
  // ARP frames of the trace being read that hold no binding.
  struct ArpFrameCounts {
    std::int64_t malformed = 0, probes = 0, rarp = 0;
  } ArpCounts;
  // Neighbor Discovery bindings, updated after ARP_Tabl.
  NdTable ND_Tabl;
  // TCP and UDP: services and conversations, updated after ARP_Tabl.
  Table<ServiceEntry> Services;
  Table<ConversationEntry> Conversations;
  stats::HashIndex<ServiceEntry*> ServicesIndex;
  stats::HashIndex<ConversationEntry*> ConversationsIndex;
  // Entry numbers of the table ranked last, place 1 first (index 0 unused).
  std::vector<int> RankIndex;
  int RankCount = 0;
};

}  // namespace kv
