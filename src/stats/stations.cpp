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

// One station table with its index, its received-only entries, its messages, its storage
// operation's name and the text of a frame's sender in the messages.
struct StationSet {
  Table<StationEntry> Tables::*table;
  HashIndex<std::uint32_t> Tables::*index;
  Table<StationEntry> Tables::*received;  // the addresses that received frames and sent none
  HashIndex<StationEntry*> Tables::*receivedIndex;
  const StationTexts& m;
  std::string_view storage;
  bool mac;  // MAC_Addr: the debug ESC check after the search
  KeyText (*keyText)(const DecodedFrame& d);
};

// A frame's sender, and its receiver when the table counts one.
struct StationKeys {
  const Mac& address;
  const Ip4& network;
  const Mac* receiverAddress = nullptr;
  const Ip4* receiverNetwork = nullptr;
};

void Tell(Probe& o, std::string_view text, const KeyText& key) { StatusMessage(o, {text, key.a, key.b, key.c, ">"}); }

// Whether a station entry is the one of `address` and `network`.
bool HoldsKey(const StationEntry& e, const Mac& address, const Ip4& network) {
  return SameOctets(e.Address, address) && SameOctets(e.Network, network);
}

// The number of the station entry of `address` and `network`, or nullptr.
const std::uint32_t* FindStation(const Table<StationEntry>& table, const HashIndex<std::uint32_t>& index,
                                 std::uint64_t hash, const Mac& address, const Ip4& network) {
  return index.Find(hash,
                    [&](std::uint32_t number) { return HoldsKey(table[static_cast<int>(number)], address, network); });
}

// The frame's receiver (`address` and `network`) credited in its station entry, or, for an
// address that has sent nothing, in its received-only entry.
template <const StationSet& set>
void Receive(Tables& t, const FrameRecord& f, const DecodedFrame& d, const Mac& address, const Ip4& network) {
  const Table<StationEntry>& table = t.*set.table;
  const std::uint64_t hash = StationHash(address, network);
  const std::uint32_t* slot = FindStation(table, t.*set.index, hash, address, network);
  const auto same = [&](const StationEntry* e) { return HoldsKey(*e, address, network); };
  ReceiveIn(t, f, d, slot ? &(t.*set.table)[static_cast<int>(*slot)] : nullptr, t.*set.received, t.*set.receivedIndex,
            hash, same, [&](StationEntry& e) {
              e.Address = address;
              e.Network = network;
            });
}

constexpr StationSet kMacSet{&Tables::MAC_Addr, &Tables::MAC_AddrIndex, &Tables::MAC_Rx, &Tables::MAC_RxIndex,
                             kMacTexts, storage::kMacAddr, true,
                             [](const DecodedFrame& d) { return KeyText{d.texts.MAC_SourceText}; }};
constexpr StationSet kIpxSet{&Tables::IPX_Addr, &Tables::IPX_AddrIndex, &Tables::IPX_Rx, &Tables::IPX_RxIndex,
                             kIpxTexts, storage::kIpxAddr, false, [](const DecodedFrame& d) {
                               return KeyText{d.texts.IPX_SourceNetText, ":", d.texts.IPX_SourceNodeText};
                             }};
constexpr StationSet kIpSet{&Tables::IP_Addr, &Tables::IP_AddrIndex, &Tables::IP_Rx, &Tables::IP_RxIndex,
                            kIpTexts, storage::kIpAddr, false, [](const DecodedFrame& d) {
                              return KeyText{IsOn(d.frame.IP_Flag) ? d.texts.IP_SourceText.view()
                                                                   : d.texts.ARP_SenderIpText.view()};
                            }};

// The one step of the three station tables: the look-up of the frame's sender, found it is
// credited, otherwise a new entry is made; then its receiver, when the table counts one (a frame
// to itself counts for both). The messages tell each stage when someone watches; the set's
// keyText gives the sender's text for them, and is asked only then.
template <const StationSet& set>
void StationStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, const StationKeys& k) {
  Table<StationEntry>& table = t.*set.table;
  HashIndex<std::uint32_t>& index = t.*set.index;
  const Mac& address = k.address;
  const Ip4& network = k.network;
  const std::uint64_t hash = StationHash(address, network);
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  const bool watching = o.Watching();
  StationEntry* found = nullptr;
  if (!table.entries.empty()) {
    if (watching) Tell(o, set.m.search, set.keyText(d));
    const std::uint32_t* slot = FindStation(table, index, hash, address, network);
    if (set.mac && o.EveryByte()) o.Step();
    if (slot) found = &table[static_cast<int>(*slot)];
  }
  if (found) {
    if (watching) {
      Tell(o, set.m.found, set.keyText(d));
      Tell(o, set.m.old, set.keyText(d));
    }
    CreditSent(*found, f.FrameLength);
    SeenNow(found->Where, t.Here, d);
  } else {
    if (watching) Tell(o, set.m.notFound, set.keyText(d));
    if (StationEntry* e = NewEntry(t, table, set.storage, o)) {
      if (o.Watching()) Tell(o, set.m.initNew, set.keyText(d));
      e->Address = address;
      e->Network = network;
      e->FramesTx = 1;
      e->BytesTx = f.FrameLength;
      e->GigaBytesTx = 0;
      StartSighting(e->Where, t.Here, d);
      index.Insert(hash, static_cast<std::uint32_t>(table.TableCount()));  // e's number
      TakeOverReceived(*e, t.*set.received, t.*set.receivedIndex, hash,
                       [&](const StationEntry* r) { return HoldsKey(*r, address, network); });
    }
  }
  if (k.receiverAddress) Receive<set>(t, f, d, *k.receiverAddress, *k.receiverNetwork);
}

}  // namespace

void LookUpMacAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.MAC_Absent)) return;  // a link header without a sender address
  StationKeys k{d.kept.MAC_Source, kNoNetwork};
  if (!IsOn(d.frame.MAC_DestinAbsent)) {
    k.receiverAddress = &d.kept.MAC_Destin;
    k.receiverNetwork = &kNoNetwork;
  }
  StationStep<kMacSet>(t, f, d, o, k);
}

void IpxAddrStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  StationStep<kIpxSet>(t, f, d, o,
              {d.frame.IPX_SourceNode, d.frame.IPX_SourceNet, &d.frame.IPX_DestinNode, &d.frame.IPX_DestinNet});
}

// An IP frame credits its source, an ARP frame that holds a binding the ARP sender's IP address
// (a probe, a RARP frame or a malformed one claims no address). Only IP frames have a receiver
// here: an ARP frame's target is asked about, not sent to.
void IpAddrStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const bool ip = IsOn(d.frame.IP_Flag);
  StationStep<kIpSet>(t, f, d, o,
                      ip ? StationKeys{kNoAddress, d.frame.IP_Source, &kNoAddress, &d.frame.IP_Destin}
                         : StationKeys{kNoAddress, d.frame.ARP_SenderIp});
}

}  // namespace kv::stats
