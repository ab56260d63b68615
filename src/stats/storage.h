// Table storage: obtaining one new entry ("+") and releasing a table ("-").
#pragma once
#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::stats {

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

// The capacity of the six station and pair tables; ARP_Tabl holds half as many entries.
// Applied to empty tables, at the start of a run.
void SetTableCapacity(Tables& t, int capacity);

}  // namespace kv::stats
