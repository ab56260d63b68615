// Table storage: entries obtained one at a time up to each table's capacity, and released per run.
#include "stats/storage.h"

#include <new>
#include <string>

#include "stats/nd.h"
#include "stats/stats.h"

namespace kv::stats {
template <typename Entry>
Entry* Append(Tables& t, Table<Entry>& table, std::string_view storage, TableObserver& o) {
  try {
    table.entries.push_back(Entry{});
  } catch (const std::bad_alloc&) {
    ++table.Refused;
    if (o.HearsRefusals()) o.Refused(storage);
    return nullptr;
  }
  t.AllocOk = true;
  return &table.entries.back();
}
template StationEntry* Append(Tables&, Table<StationEntry>&, std::string_view, TableObserver&);
template PairEntry* Append(Tables&, Table<PairEntry>&, std::string_view, TableObserver&);
template Ip6StationEntry* Append(Tables&, Table<Ip6StationEntry>&, std::string_view, TableObserver&);
template Ip6PairEntry* Append(Tables&, Table<Ip6PairEntry>&, std::string_view, TableObserver&);
template ServiceEntry* Append(Tables&, Table<ServiceEntry>&, std::string_view, TableObserver&);
template ConversationEntry* Append(Tables&, Table<ConversationEntry>&, std::string_view, TableObserver&);

namespace {

template <typename Entry, typename Index>
void Command(Tables& t, Table<Entry>& table, Index& index, std::string_view name, char command, TableObserver& o) {
  if (command == '+') {
    NewEntry(t, table, name, o);
  } else if (command == '-') {
    table.entries.clear();
    index.Clear();
    table.Refused = 0;
  }
}

// The received-only entries of a station table, which have no storage operation of their own.
template <typename Entry, typename Index>
void ReleaseReceived(Table<Entry>& table, Index& index) {
  table.entries.clear();
  index.Clear();
  table.Refused = 0;
}

}  // namespace

void Ptr_ADDR_MAC_(Tables& t, char c, TableObserver& o) { Command(t, t.MAC_Addr, t.MAC_AddrIndex, storage::kMacAddr, c, o); }
void Ptr_ADDR_IPX_(Tables& t, char c, TableObserver& o) { Command(t, t.IPX_Addr, t.IPX_AddrIndex, storage::kIpxAddr, c, o); }
void Ptr_ADDR_IP_(Tables& t, char c, TableObserver& o) { Command(t, t.IP_Addr, t.IP_AddrIndex, storage::kIpAddr, c, o); }
void Ptr_MAC_2P_(Tables& t, char c, TableObserver& o) { Command(t, t.MAC_2P, t.MAC_2PIndex, storage::kMac2P, c, o); }
void Ptr_IP__2PX_(Tables& t, char c, TableObserver& o) { Command(t, t.IPX_2P, t.IPX_2PIndex, storage::kIpx2P, c, o); }
void Ptr_IP__2P_(Tables& t, char c, TableObserver& o) { Command(t, t.IP__2P, t.IP__2PIndex, storage::kIp2P, c, o); }
void Ptr_ADDR_IP6_(Tables& t, char c, TableObserver& o) { Command(t, t.IP6_Addr, t.IP6_AddrIndex, storage::kIp6Addr, c, o); }
void Ptr_IP6_2P_(Tables& t, char c, TableObserver& o) { Command(t, t.IP6_2P, t.IP6_2PIndex, storage::kIp62P, c, o); }
void Ptr_SERVICE_(Tables& t, char c, TableObserver& o) { Command(t, t.Services, t.ServicesIndex, storage::kService, c, o); }
void Ptr_CONV_(Tables& t, char c, TableObserver& o) {
  Command(t, t.Conversations, t.ConversationsIndex, storage::kConv, c, o);
}

// The ARP table's new entry is the binding itself, inserted at its place by the ARP step; "+"
// only tells whether there is room for it.
void Ptr_ADDR_ARP_(Tables& t, char c, TableObserver& o) {
  ArpTable& table = t.ARP_Tabl;
  if (c == '+') {
    if (Room(t, table.TableCount(), table.TableCapacity, table.Refused, storage::kArp, o)) t.AllocOk = true;
  } else if (c == '-') {
    table.entries.clear();
    t.ARP_IpIndex.Clear();
    t.ARP_HwIndex.Clear();
    // NoteIndexSizes is not needed here, because its sum leaves out the ARP indexes.
    table.Refused = 0;
  }
}

void ReleaseAllTables(Tables& t) {
  SilentTableObserver o;  // releasing refuses nothing, so nobody needs to hear of it
  Ptr_ADDR_ARP_(t, '-', o);
  Ptr_ADDR_MAC_(t, '-', o);
  Ptr_MAC_2P_(t, '-', o);
  Ptr_ADDR_IPX_(t, '-', o);
  Ptr_IP__2PX_(t, '-', o);
  Ptr_ADDR_IP_(t, '-', o);
  Ptr_IP__2P_(t, '-', o);
  Ptr_ADDR_IP6_(t, '-', o);
  Ptr_IP6_2P_(t, '-', o);
  Ptr_ADDR_ND_(t, '-', o);
  Ptr_CONV_(t, '-', o);
  Ptr_SERVICE_(t, '-', o);
  ReleaseReceived(t.MAC_Rx, t.MAC_RxIndex);
  ReleaseReceived(t.IPX_Rx, t.IPX_RxIndex);
  ReleaseReceived(t.IP_Rx, t.IP_RxIndex);
  ReleaseReceived(t.IP6_Rx, t.IP6_RxIndex);
}

void SetTableCapacity(Tables& t, int capacity) {
  for (auto* table : {&t.MAC_Addr, &t.IPX_Addr, &t.IP_Addr}) table->TableCapacity = capacity;
  for (auto* table : {&t.MAC_2P, &t.IPX_2P, &t.IP__2P}) table->TableCapacity = capacity;
  t.IP6_Addr.TableCapacity = capacity;
  t.IP6_2P.TableCapacity = capacity;
  t.Services.TableCapacity = capacity;
  t.Conversations.TableCapacity = capacity;
  t.ARP_Tabl.TableCapacity = capacity / 2;
  t.ND_Tabl.TableCapacity = capacity / 2;
  for (auto* table : {&t.MAC_Rx, &t.IPX_Rx, &t.IP_Rx}) table->TableCapacity = capacity;
  t.IP6_Rx.TableCapacity = capacity;
}

}  // namespace kv::stats
