// The station tables MAC_Addr, IPX_Addr and IP_Addr: frames and bytes per sending station.
#include <cstdint>
#include <string_view>

#include "stats/sighting.h"
#include "stats/stats.h"
#include "stats/storage.h"
#include "stats/table_keys.h"

namespace kv::stats {
namespace {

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

// The key part a table does not use: its bytes are 0.
constexpr Mac kNoAddress{};
constexpr Ip4 kNoNetwork{};

// The key's text in the messages, in up to three parts (IPX: network, ":", node).
struct KeyText {
  std::string_view a{}, b{}, c{};
};

// One station table with its index, its messages and its storage operation's name.
struct StationSet {
  Table<StationEntry>& table;
  HashIndex<std::uint32_t>& index;
  Table<StationEntry>& received;  // the addresses that received frames and sent none
  HashIndex<StationEntry*>& receivedIndex;
  const StationTexts& m;
  std::string_view storage;
  bool mac;  // MAC_Addr: the debug ESC check after the search
};

void Tell(Probe& o, std::string_view text, const KeyText& key) { StatusMessage(o, {text, key.a, key.b, key.c, ">"}); }

// The look-up of the frame's station (`address` and `network`): found, it is credited; otherwise
// a new entry is made. The messages tell each stage when someone watches; keyText() gives the
// key's text for them, and is asked only then.
template <typename KeyTextOf>
void StationLookUp(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, const StationSet& set,
                   const Mac& address, const Ip4& network, KeyTextOf keyText) {
  const std::uint64_t hash = StationHash(address, network);
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  const bool watching = o.Watching();
  StationEntry* found = nullptr;
  if (!set.table.entries.empty()) {
    if (watching) Tell(o, set.m.search, keyText());
    const std::uint32_t* slot = set.index.Find(hash, [&](std::uint32_t number) {
      const StationEntry& e = set.table[static_cast<int>(number)];
      return SameOctets(e.Address, address) && SameOctets(e.Network, network);
    });
    if (set.mac && o.EveryByte()) o.Step();
    if (slot) found = &set.table[static_cast<int>(*slot)];
  }
  if (found) {
    if (watching) {
      Tell(o, set.m.found, keyText());
      Tell(o, set.m.old, keyText());
    }
    CreditSent(*found, f.FrameLength);
    SeenNow(found->Where, t.Here, d);
    return;
  }
  if (watching) Tell(o, set.m.notFound, keyText());
  StationEntry* e = NewEntry(t, set.table, set.storage, o);
  if (!e) return;
  if (o.Watching()) Tell(o, set.m.initNew, keyText());
  e->Address = address;
  e->Network = network;
  e->FramesTx = 1;
  e->BytesTx = f.FrameLength;
  e->GigaBytesTx = 0;
  StartSighting(e->Where, t.Here, d);
  set.index.Insert(hash, static_cast<std::uint32_t>(set.table.TableCount()));  // e's number
  TakeOverReceived(*e, set.received, set.receivedIndex, hash,
                   [&](const StationEntry* r) { return SameOctets(r->Address, address) && SameOctets(r->Network, network); });
}

// The frame's receiver (`address` and `network`) credited in its station entry, or, for an
// address that has sent nothing, in its received-only entry.
void Receive(Tables& t, const FrameRecord& f, const DecodedFrame& d, const StationSet& set, const Mac& address,
             const Ip4& network) {
  const std::uint64_t hash = StationHash(address, network);
  const std::uint32_t* slot = set.index.Find(hash, [&](std::uint32_t number) {
    const StationEntry& e = set.table[static_cast<int>(number)];
    return SameOctets(e.Address, address) && SameOctets(e.Network, network);
  });
  const auto same = [&](const StationEntry* e) { return SameOctets(e->Address, address) && SameOctets(e->Network, network); };
  ReceiveIn(t, f, d, slot ? &set.table[static_cast<int>(*slot)] : nullptr, set.received, set.receivedIndex, hash, same,
            [&](StationEntry& e) {
              e.Address = address;
              e.Network = network;
            });
}

}  // namespace

// The sender first, then the receiver (a frame to itself counts for both).
void LookUpMacAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.MAC_Absent)) return;  // a link header without a sender address
  const StationSet set{t.MAC_Addr, t.MAC_AddrIndex, t.MAC_Rx, t.MAC_RxIndex, kMacTexts, storage::kMacAddr, true};
  StationLookUp(t, f, d, o, set, d.kept.MAC_Source, kNoNetwork, [&] { return KeyText{d.texts.MAC_SourceText}; });
  if (!IsOn(d.frame.MAC_DestinAbsent)) Receive(t, f, d, set, d.kept.MAC_Destin, kNoNetwork);
}

void LookUpIpxAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (!IsOn(d.frame.IPX_Flag)) return;
  const StationSet set{t.IPX_Addr, t.IPX_AddrIndex, t.IPX_Rx, t.IPX_RxIndex, kIpxTexts, storage::kIpxAddr, false};
  StationLookUp(t, f, d, o, set, d.frame.IPX_SourceNode, d.frame.IPX_SourceNet,
                [&] { return KeyText{d.texts.IPX_SourceNetText, ":", d.texts.IPX_SourceNodeText}; });
  Receive(t, f, d, set, d.frame.IPX_DestinNode, d.frame.IPX_DestinNet);
}

// An IP frame credits its source, an ARP frame that holds a binding the ARP sender's IP address
// (a probe, a RARP frame or a malformed one claims no address). Only IP frames have a receiver
// here: an ARP frame's target is asked about, not sent to.
void LookUpIpAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const bool ip = IsOn(d.frame.IP_Flag);
  if (!ip && !IsOn(d.frame.ARP_TableFlag)) return;
  const StationSet set{t.IP_Addr, t.IP_AddrIndex, t.IP_Rx, t.IP_RxIndex, kIpTexts, storage::kIpAddr, false};
  StationLookUp(t, f, d, o, set, kNoAddress, ip ? d.frame.IP_Source : d.frame.ARP_SenderIp,
                [&] { return KeyText{ip ? d.texts.IP_SourceText.view() : d.texts.ARP_SenderIpText.view()}; });
  if (ip) Receive(t, f, d, set, kNoAddress, d.frame.IP_Destin);
}

}  // namespace kv::stats
