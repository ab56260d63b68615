// The station tables MAC_Addr, IPX_Addr and IP_Addr: frames and bytes per sending station.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "stats/stats.h"
#include "stats/storage.h"
#include "stats/table_keys.h"

namespace kv::stats {
namespace {

enum class StationTable { Mac, Ipx, Ip };

struct StationTexts {
  std::string_view search, found, notFound, old, initNew;
};

constexpr StationTexts kMacTexts{"LookUp(MAC_Addr): search MAC <", "LookUp(MAC_Addr): MAC found <",
                                 "LookUp(MAC_Addr): MAC not found <", "LookUp(MAC_Addr): old MAC <",
                                 "LookUp(MAC_Addr): init new MAC <"};
constexpr StationTexts kIpxTexts{"LookUp(IPX_Addr): search IPX <", "LookUp(IPX_Addr): IPX found <",
                                 "LookUp(IPX_Addr): IPX not found <", "LookUp(IPX_Addr): old IPX <",
                                 "LookUp(IPX_Addr): init new IPX <"};
constexpr StationTexts kIpTexts{"LookUp(IP_Addr): search IP <", "LookUp(IP_Addr): IP found <",
                                "LookUp(IP_Addr): IP not found <", "LookUp(IP_Addr): old IP <",
                                "LookUp(IP_Addr): init new IP <"};

constexpr long long kGiga = 1000000000LL;

void Credit(StationEntry& e, std::int64_t bytes) {
  e.FramesTx += 1;
  e.BytesTx += bytes;
  if (e.BytesTx > kGiga) {
    e.GigaBytesTx += 1;
    e.BytesTx -= kGiga;
  }
}

// Whether the entry holds the key: the ten key bytes compared as three words.
bool SameKey(const StationEntry& e, const StationKey& k) {
  std::uint32_t ea, ka, en, kn;
  std::uint16_t eb, kb;
  std::memcpy(&ea, e.Address.data(), 4);
  std::memcpy(&ka, k.address.data(), 4);
  std::memcpy(&eb, e.Address.data() + 4, 2);
  std::memcpy(&kb, k.address.data() + 4, 2);
  std::memcpy(&en, e.Network.data(), 4);
  std::memcpy(&kn, k.network.data(), 4);
  return ((ea ^ ka) | (eb ^ kb) | (en ^ kn)) == 0;
}

// The key's text in the messages, in up to three parts (IPX: network, ":", node).
struct KeyText {
  std::string_view a{}, b{}, c{};
};

// One station table with its index, its messages and its storage operation.
struct StationSet {
  Table<StationEntry>& table;
  HashIndex<int>& index;
  const StationTexts& m;
  void (*obtain)(Tables&, char, TableObserver&);
};

StationSet Select(Tables& t, StationTable which) {
  switch (which) {
    case StationTable::Mac: return {t.MAC_Addr, t.MAC_AddrIndex, kMacTexts, Ptr_ADDR_MAC_};
    case StationTable::Ipx: return {t.IPX_Addr, t.IPX_AddrIndex, kIpxTexts, Ptr_ADDR_IPX_};
    case StationTable::Ip: break;
  }
  return {t.IP_Addr, t.IP_AddrIndex, kIpTexts, Ptr_ADDR_IP_};
}

void StationLookUp(Tables& t, const FrameRecord& f, TableObserver& o, StationTable which, const StationKey& key,
                   const KeyText& keyText) {
  const StationSet set = Select(t, which);
  auto& table = set.table;
  auto& index = set.index;
  const StationTexts& m = set.m;
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  bool watching = o.Watching();
  auto message = [&](std::string_view text) {
    if (watching) StatusMessage(o, {text, keyText.a, keyText.b, keyText.c, ">"});
  };

  const std::uint64_t hash = KeyHash(key);
  StationEntry* found = nullptr;
  if (!table.entries.empty()) {
    message(m.search);
    index.Find(hash, [&](int number) {
      StationEntry& e = table[number];
      if (!SameKey(e, key)) return false;
      found = &e;
      return true;
    });
    if (which == StationTable::Mac) o.Step();
  }
  message(found ? m.found : m.notFound);
  if (found) {
    message(m.old);
    Credit(*found, f.FrameLength);
    return;
  }
  set.obtain(t, '+', o);
  if (!t.AllocOk) return;
  watching = o.Watching();
  message(m.initNew);
  const int number = table.TableCount();
  StationEntry& e = table[number];
  e.Address = key.address;
  e.Network = key.network;
  e.FramesTx = 1;
  e.BytesTx = f.FrameLength;
  e.GigaBytesTx = 0;
  index.Insert(hash, number);
}

}  // namespace

void LookUpMacAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  StationLookUp(t, f, o, StationTable::Mac, MacStationKey(d), {d.MAC_SourceText});
}

void LookUpIpxAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (!IsOn(d.IPX_Flag)) return;
  StationLookUp(t, f, o, StationTable::Ipx, IpxStationKey(d), {d.IPX_SourceNetText, ":", d.IPX_SourceNodeText});
}

// An ARP frame credits the ARP sender's IP address.
void LookUpIpAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.IP_Flag))
    StationLookUp(t, f, o, StationTable::Ip, IpStationKey(d), {d.IP_SourceText});
  else if (IsOn(d.ARP_Flag))
    StationLookUp(t, f, o, StationTable::Ip, IpStationKey(d), {d.ARP_SenderIpText});
}

// A large table's index does not fit the cache: the slots of all six look-ups are asked for at
// once, so that their memory reads overlap instead of following one another.
void PrefetchSlots(const Tables& t, const DecodedFrame& d) {
  // Indexes that together fit a core's cache (256 KiB of slots) are read fast enough as they are.
  constexpr std::size_t kCachedSlots = (256 * 1024) / sizeof(HashIndex<int>::Slot);
  if (t.MAC_AddrIndex.slots.size() + t.MAC_2PIndex.slots.size() + t.IPX_AddrIndex.slots.size() +
          t.IPX_2PIndex.slots.size() + t.IP_AddrIndex.slots.size() + t.IP__2PIndex.slots.size() <
      kCachedSlots)
    return;
  const auto pair = [](const HashIndex<int>& index, const PairKey& k) { index.Prefetch(PairHash(k.D, k.S)); };
  t.MAC_AddrIndex.Prefetch(KeyHash(MacStationKey(d)));
  pair(t.MAC_2PIndex, MacPairKey(d));
  if (IsOn(d.IPX_Flag)) {
    t.IPX_AddrIndex.Prefetch(KeyHash(IpxStationKey(d)));
    pair(t.IPX_2PIndex, IpxPairKey(d));
  }
  if (IsOn(d.IP_Flag) || IsOn(d.ARP_Flag)) t.IP_AddrIndex.Prefetch(KeyHash(IpStationKey(d)));
  if (IsOn(d.IP_Flag)) pair(t.IP__2PIndex, IpPairKey(d));
}

}  // namespace kv::stats
