// Table storage: entries obtained one at a time up to each table's capacity, and released per run.
#include "stats/storage.h"

#include <deque>
#include <new>
#include <string>

#include "stats/stats.h"

namespace kv::stats {
namespace {

// A full table refuses the frame and counts it; the entries grow one at a time, so memory
// follows the number of entries, not the capacity.
bool Room(Tables& t, int count, int capacity, std::int64_t& refused, std::string_view name, TableObserver& o) {
  t.AllocOk = false;
  if (count + 1 > capacity) {
    ++refused;
    o.Refused(name);
    return false;
  }
  return true;
}

template <typename Entry, typename Index>
void Command(Tables& t, Table<Entry>& table, Index& index, std::string_view name, char command, TableObserver& o) {
  if (command == '+') {
    if (!Room(t, table.TableCount(), table.TableCapacity, table.Refused, name, o)) return;
    try {
      table.entries.push_back(Entry{});
    } catch (const std::bad_alloc&) {
      ++table.Refused;
      o.Refused(name);
      return;
    }
    t.AllocOk = true;
  } else if (command == '-') {
    std::deque<Entry>().swap(table.entries);
    index.Clear();
    table.Refused = 0;
  }
}

}  // namespace

void Ptr_ADDR_MAC_(Tables& t, char c, TableObserver& o) { Command(t, t.MAC_Addr, t.MAC_AddrIndex, "Ptr_ADDR_MAC_()", c, o); }
void Ptr_ADDR_IPX_(Tables& t, char c, TableObserver& o) { Command(t, t.IPX_Addr, t.IPX_AddrIndex, "Ptr_ADDR_IPX_()", c, o); }
void Ptr_ADDR_IP_(Tables& t, char c, TableObserver& o) { Command(t, t.IP_Addr, t.IP_AddrIndex, "Ptr_ADDR_IP_()", c, o); }
void Ptr_MAC_2P_(Tables& t, char c, TableObserver& o) { Command(t, t.MAC_2P, t.MAC_2PIndex, "Ptr_MAC_2P_()", c, o); }
void Ptr_IP__2PX_(Tables& t, char c, TableObserver& o) { Command(t, t.IPX_2P, t.IPX_2PIndex, "Ptr_IP__2PX_()", c, o); }
void Ptr_IP__2P_(Tables& t, char c, TableObserver& o) { Command(t, t.IP__2P, t.IP__2PIndex, "Ptr_IP__2P_()", c, o); }

// The ARP table's new entry is the binding itself, inserted at its place by the ARP step; "+"
// only tells whether there is room for it.
void Ptr_ADDR_ARP_(Tables& t, char c, TableObserver& o) {
  ArpTable& table = t.ARP_Tabl;
  if (c == '+') {
    if (Room(t, table.TableCount(), table.TableCapacity, table.Refused, "Ptr_ADDR_ARP_()", o)) t.AllocOk = true;
  } else if (c == '-') {
    table.entries.clear();
    t.ARP_IpIndex.Clear();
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
}

void SetTableCapacity(Tables& t, int capacity) {
  for (auto* table : {&t.MAC_Addr, &t.IPX_Addr, &t.IP_Addr}) table->TableCapacity = capacity;
  for (auto* table : {&t.MAC_2P, &t.IPX_2P, &t.IP__2P}) table->TableCapacity = capacity;
  t.ARP_Tabl.TableCapacity = capacity / 2;
}

}  // namespace kv::stats
