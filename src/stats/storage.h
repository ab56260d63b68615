// Table storage: obtaining one new entry ("+") and releasing a table ("-").
#pragma once
#include <cstdint>
#include <string_view>

#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::stats {

// The name each storage operation gives a refusal.
namespace storage {
inline constexpr std::string_view kMacAddr = "Ptr_ADDR_MAC_()", kIpxAddr = "Ptr_ADDR_IPX_()",
                                  kIpAddr = "Ptr_ADDR_IP_()", kMac2P = "Ptr_MAC_2P_()", kIpx2P = "Ptr_IP__2PX_()",
                                  kIp2P = "Ptr_IP__2P_()", kArp = "Ptr_ADDR_ARP_()";
inline constexpr std::string_view kIp6Addr = "Ptr_ADDR_IP6_()", kIp62P = "Ptr_IP6_2P_()";
inline constexpr std::string_view kService = "Ptr_SERVICE_()", kConv = "Ptr_CONV_()";
}  // namespace storage

// "+" obtains the entry that follows the last one (number TableCount + 1) with its start values;
// the table's count rises with it. AllocOk tells whether it did; a refused entry leaves the table
// as it was, is told to the observer, and the caller does not record the frame there. "-" releases
// every entry.
void Ptr_ADDR_MAC_(Tables& t, char command, TableObserver& o);
void Ptr_ADDR_IPX_(Tables& t, char command, TableObserver& o);
void Ptr_ADDR_IP_(Tables& t, char command, TableObserver& o);
void Ptr_MAC_2P_(Tables& t, char command, TableObserver& o);
void Ptr_IP__2PX_(Tables& t, char command, TableObserver& o);
void Ptr_IP__2P_(Tables& t, char command, TableObserver& o);
void Ptr_ADDR_ARP_(Tables& t, char command, TableObserver& o);
void Ptr_ADDR_IP6_(Tables& t, char command, TableObserver& o);
void Ptr_IP6_2P_(Tables& t, char command, TableObserver& o);
void Ptr_SERVICE_(Tables& t, char command, TableObserver& o);
void Ptr_CONV_(Tables& t, char command, TableObserver& o);

// The capacity of the station and pair tables; ARP_Tabl holds half as many entries.
// Applied to empty tables, at the start of a run.
void SetTableCapacity(Tables& t, int capacity);

// The one place of the capacity rule: a table of `count` entries takes one more unless it is
// full, when it refuses the frame, counts it and tells the observer by the storage operation's
// name when it hears refusals. AllocOk is left false; the caller sets it once the entry is there.
inline bool Room(Tables& t, int count, int capacity, std::int64_t& refused, std::string_view storage,
                 TableObserver& o) {
  t.AllocOk = false;
  if (count + 1 > capacity) {
    ++refused;
    if (o.HearsRefusals()) o.Refused(storage);
    return false;
  }
  return true;
}

// The entry put after the last one, or nullptr when memory ran out (counted and told as a
// refusal); AllocOk tells which.
template <typename Entry>
Entry* Append(Tables& t, Table<Entry>& table, std::string_view storage, TableObserver& o);

// "+" of a station or pair table, as the look-ups call it: the new entry, or nullptr when the
// table refused it. The entries grow one at a time, so memory follows their number, not the
// capacity. A full table is the common refusal, decided here without a call.
template <typename Entry>
Entry* NewEntry(Tables& t, Table<Entry>& table, std::string_view storage, TableObserver& o) {
  if (!Room(t, table.TableCount(), table.TableCapacity, table.Refused, storage, o)) return nullptr;
  return Append(t, table, storage, o);
}

}  // namespace kv::stats
