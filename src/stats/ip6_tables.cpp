// The IPv6 tables IP6_Addr and IP6_2P: frames and bytes per sending station and per pair, per
// address received, and where each was seen.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "stats/stats.h"
#include "stats/sighting.h"
#include "stats/storage.h"

namespace kv::stats {
namespace {

constexpr std::string_view kStationSearch = "LookUp(IP6_Addr): search IP6 <", kStationFound = "LookUp(IP6_Addr): IP6 found <",
                           kStationNotFound = "LookUp(IP6_Addr): IP6 not found <",
                           kStationOld = "LookUp(IP6_Addr): old IP6 <",
                           kStationNew = "LookUp(IP6_Addr): init new IP6 <";
constexpr std::string_view kPairSearch = "LookUp(IP6_2P): search pair <", kPairFound = "LookUp(IP6_2P): pair found <",
                           kPairNotFound = "LookUp(IP6_2P): pair not found <",
                           kPairUse0 = "LookUp(IP6_2P): use pair (rev=0) <",
                           kPairUse1 = "LookUp(IP6_2P): use pair (rev=1) <",
                           kPairNew = "LookUp(IP6_2P): init new pair <";

// An address as its two eight-byte halves, multiplied once.
std::uint64_t Ip6Hash(const Ip6& a) {
  std::uint64_t high, low;
  std::memcpy(&high, a.data(), 8);
  std::memcpy(&low, a.data() + 8, 8);
  return Mum(high ^ 0xA0761D6478BD642FULL, low ^ 0xE7037ED1A0B428DBULL);
}

// The same for both orders of a pair's sides, so that one search finds it in either direction.
std::uint64_t Ip6PairHash(const Ip6& destination, const Ip6& source) {
  return Ip6Hash(destination) + Ip6Hash(source);
}

// The frame's destination credited as its receiver, after the sender.
void ReceiveIp6(Tables& t, const FrameRecord& f, const DecodedFrame& d) {
  const Ip6& key = d.frame.IP6_Destin;
  const std::uint64_t hash = Ip6Hash(key);
  const auto same = [&](const Ip6StationEntry* e) { return e->Address == key; };
  Ip6StationEntry* const* slot = t.IP6_AddrIndex.Find(hash, same);
  ReceiveIn(t, f, d, slot ? *slot : nullptr, t.IP6_Rx, t.IP6_RxIndex, hash, same,
            [&](Ip6StationEntry& e) { e.Address = key; });
}

}  // namespace

void Ip6AddrStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  auto& table = t.IP6_Addr;
  const Ip6& key = d.frame.IP6_Source;
  const std::uint64_t hash = Ip6Hash(key);
  // Asked again only after a new entry: no wait comes before it.
  bool watching = o.Watching();
  auto message = [&](std::string_view text) {
    if (watching) StatusMessage(o, {text, d.texts.IP6_SourceText, ">"});
  };

  if (!table.entries.empty()) {
    message(kStationSearch);
    Ip6StationEntry* const* found =
        t.IP6_AddrIndex.Find(hash, [&](const Ip6StationEntry* e) { return e->Address == key; });
    if (found) {
      message(kStationFound);
      message(kStationOld);
      Ip6StationEntry& e = **found;
      CreditSent(e, f.FrameLength);
      SeenNow(e.Where, t.Here, d);
      ReceiveIp6(t, f, d);
      return;
    }
  }
  message(kStationNotFound);
  Ip6StationEntry* e = NewEntry(t, table, storage::kIp6Addr, o);
  if (!e) {
    ReceiveIp6(t, f, d);
    return;
  }
  watching = o.Watching();
  message(kStationNew);
  e->Address = key;
  e->FramesTx = 1;
  e->BytesTx = f.FrameLength;
  e->GigaBytesTx = 0;
  StartSighting(e->Where, t.Here, d);
  t.IP6_AddrIndex.Insert(hash, e);
  TakeOverReceived(*e, t.IP6_Rx, t.IP6_RxIndex, hash, [&](const Ip6StationEntry* r) { return r->Address == key; });
  ReceiveIp6(t, f, d);
}

// The pair is the entry with B = S and A = D (rev=0) or B = D and A = S (rev=1); rev=1 decides
// when both hold (S = D).
void Ip62PStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  auto& table = t.IP6_2P;
  const Ip6& destination = d.frame.IP6_Destin;
  const Ip6& source = d.frame.IP6_Source;
  const std::uint64_t hash = Ip6PairHash(destination, source);
  bool watching = o.Watching();
  auto message = [&](std::string_view text) {
    if (watching) StatusMessage(o, {text, d.texts.IP6_DestinText, "> <", d.texts.IP6_SourceText, ">"});
  };

  if (!table.entries.empty()) {
    message(kPairSearch);
    bool rev = false;
    Ip6PairEntry* const* found = t.IP6_2PIndex.Find(hash, [&](const Ip6PairEntry* e) {
      rev = e->B == destination && e->A == source;
      return rev || (e->B == source && e->A == destination);
    });
    if (found) {
      message(kPairFound);
      message(rev ? kPairUse1 : kPairUse0);
      Ip6PairEntry& e = **found;
      CountPairFrame(e, rev, f.FrameLength);
      SeenNow(e.Where, t.Here, d);
      return;
    }
  }
  message(kPairNotFound);
  Ip6PairEntry* e = NewEntry(t, table, storage::kIp62P, o);
  if (!e) return;
  watching = o.Watching();
  message(kPairNew);
  e->A = destination;
  e->B = source;
  e->FramesAtoB = 0;
  e->FramesBtoA = 1;
  e->BytesAtoB = 0;
  e->BytesBtoA = f.FrameLength;
  StartSighting(e->Where, t.Here, d);
  t.IP6_2PIndex.Insert(hash, e);
}

}  // namespace kv::stats
