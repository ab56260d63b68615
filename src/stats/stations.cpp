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
// The key part a table does not use: its bytes are 0.
constexpr Mac kNoAddress{};
constexpr Ip4 kNoNetwork{};

void Credit(StationEntry& e, std::int64_t bytes) {
  e.FramesTx += 1;
  e.BytesTx += bytes;
  if (e.BytesTx > kGiga) {
    e.GigaBytesTx += 1;
    e.BytesTx -= kGiga;
  }
}

// The key's text in the messages, in up to three parts (IPX: network, ":", node).
struct KeyText {
  std::string_view a{}, b{}, c{};
};

// One station table with its index, its messages and its storage operation's name.
struct StationSet {
  Table<StationEntry>& table;
  HashIndex<StationEntry*>& index;
  const StationTexts& m;
  std::string_view storage;
  bool mac;  // MAC_Addr: the debug ESC check after the search
};

[[gnu::always_inline]] inline StationEntry* FindStation(const HashIndex<StationEntry*>& index, std::uint64_t hash,
                                                        const StationKey& key) {
  StationEntry* const* found = index.Find(hash, [&](const StationEntry* e) { return SameKey(*e, key); });
  return found ? *found : nullptr;
}

// The look-up with its messages, and the new entry.
[[gnu::noinline]] void TellingStationLookUp(Tables& t, const FrameRecord& f, TableObserver& o, const StationSet& set,
                                            const Mac& address, const Ip4& network, const StationKey& key,
                                            std::uint64_t hash, const KeyText& keyText) {
  auto& table = set.table;
  const StationTexts& m = set.m;
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  bool watching = o.Watching();
  auto message = [&](std::string_view text) {
    if (watching) StatusMessage(o, {text, keyText.a, keyText.b, keyText.c, ">"});
  };

  if (!table.entries.empty()) {
    message(m.search);
    StationEntry* found = FindStation(set.index, hash, key);
    if (set.mac && o.EveryByte()) o.Step();
    if (found) {
      message(m.found);
      message(m.old);
      Credit(*found, f.FrameLength);
      return;
    }
  }
  message(m.notFound);
  StationEntry* e = NewEntry(t, table, set.storage, o);
  if (!e) return;
  watching = o.Watching();
  message(m.initNew);
  e->Address = address;
  e->Network = network;
  e->FramesTx = 1;
  e->BytesTx = f.FrameLength;
  e->GigaBytesTx = 0;
  if (set.index.Insert(hash, e)) NoteIndexSizes(t);
}

// When nobody can see the messages, a station found is credited at once: true then. The rest,
// a new entry above all, is the telling look-up's.
[[gnu::always_inline]] inline bool Credited(const HashIndex<StationEntry*>& index, const StationKey& key,
                                            std::uint64_t hash, bool mac, const FrameRecord& f, TableObserver& o) {
  if (o.Watching()) return false;
  StationEntry* e = FindStation(index, hash, key);
  if (!e) return false;
  if (mac && o.EveryByte()) o.Step();
  Credit(*e, f.FrameLength);
  return true;
}

// The look-ups as someone watches them, or for a new entry: out of the way of the usual frame,
// each finds its key again.
[[gnu::noinline]] void TellMacAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const StationKey key = MacStationKey(d);
  TellingStationLookUp(t, f, o, {t.MAC_Addr, t.MAC_AddrIndex, kMacTexts, storage::kMacAddr, true}, d.kept.MAC_Source,
                       kNoNetwork, key, KeyHash(key), {d.texts.MAC_SourceText});
}

[[gnu::noinline]] void TellIpxAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const StationKey key = IpxStationKey(d);
  TellingStationLookUp(t, f, o, {t.IPX_Addr, t.IPX_AddrIndex, kIpxTexts, storage::kIpxAddr, false}, d.frame.IPX_SourceNode,
                       d.frame.IPX_SourceNet, key, KeyHash(key), {d.texts.IPX_SourceNetText, ":", d.texts.IPX_SourceNodeText});
}

// An ARP frame credits the ARP sender's IP address.
const Ip4& IpStation(const DecodedFrame& d) { return IsOn(d.frame.IP_Flag) ? d.frame.IP_Source : d.frame.ARP_SenderIp; }

[[gnu::noinline]] void TellIpAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const StationKey key = IpStationKey(d);
  TellingStationLookUp(t, f, o, {t.IP_Addr, t.IP_AddrIndex, kIpTexts, storage::kIpAddr, false}, kNoAddress,
                       IpStation(d), key, KeyHash(key),
                       {IsOn(d.frame.IP_Flag) ? d.texts.IP_SourceText.view() : d.texts.ARP_SenderIpText.view()});
}

// The steps of the tables that not every frame reaches, once the flags are tested: a frame
// without their protocol leaves before any of their work.
[[gnu::noinline]] void IpxAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const StationKey key = IpxStationKey(d);
  if (!Credited(t.IPX_AddrIndex, key, KeyHash(key), false, f, o)) TellIpxAddr(t, f, d, o);
}

[[gnu::noinline]] void IpAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const StationKey key = IpStationKey(d);
  if (!Credited(t.IP_AddrIndex, key, KeyHash(key), false, f, o)) TellIpAddr(t, f, d, o);
}

}  // namespace

void LookUpMacAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.MAC_Absent)) return;  // a link header without a sender address
  const StationKey key = MacStationKey(d);
  if (!Credited(t.MAC_AddrIndex, key, KeyHash(key), true, f, o)) TellMacAddr(t, f, d, o);
}

void LookUpIpxAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IPX_Flag)) IpxAddr(t, f, d, o);
}

void LookUpIpAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IP_Flag) || IsOn(d.frame.ARP_Flag)) IpAddr(t, f, d, o);
}

// A large table's index does not fit the cache: the slots of all six look-ups are asked for at
// once, so that their memory reads overlap instead of following one another. Indexes that
// together fit a core's cache are read fast enough as they are.
void PrefetchSlots(const Tables& t, const DecodedFrame& d) {
  if (!t.IndexesPastCache) return;
  const auto pair = [](const HashIndex<PairEntry*>& index, const PairWords& k) { index.Prefetch(PairHash(k)); };
  t.MAC_AddrIndex.Prefetch(KeyHash(MacStationKey(d)));
  pair(t.MAC_2PIndex, MacPairWords(d));
  if (IsOn(d.frame.IPX_Flag)) {
    t.IPX_AddrIndex.Prefetch(KeyHash(IpxStationKey(d)));
    pair(t.IPX_2PIndex, IpxPairWords(d));
  }
  if (IsOn(d.frame.IP_Flag) || IsOn(d.frame.ARP_Flag)) t.IP_AddrIndex.Prefetch(KeyHash(IpStationKey(d)));
  if (IsOn(d.frame.IP_Flag)) pair(t.IP__2PIndex, IpPairWords(d));
}

}  // namespace kv::stats
