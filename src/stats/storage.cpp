// Table storage: entries obtained one at a time up to each table's capacity, and released per run.
#include "stats/storage.h"

#include <new>
#include <string>
#include <type_traits>

#include "stats/stats.h"
#include "ui/screen_ops.h"

namespace kv::stats {
namespace {

// The slot list and the index get their full size with the first entry, so that no later entry
// moves the others or rebuilds the index.
template <typename TableType, typename Index>
void Obtain(Program& p, TableType& table, Index& index, std::string_view name) {
  using Entry = typename std::decay_t<decltype(table.entries)>::value_type;
  p.tables.AllocOk = false;
  if (table.TableCount() + 1 > TableType::TableCapacity) {
    ReportMemoryLow(p, name);
    return;
  }
  try {
    if (table.entries.capacity() < static_cast<std::size_t>(TableType::TableCapacity))
      table.entries.reserve(TableType::TableCapacity);
    index.Reserve(TableType::TableCapacity);
    table.entries.push_back(Entry{});
  } catch (const std::bad_alloc&) {
    ReportMemoryLow(p, name);
    return;
  }
  p.tables.AllocOk = true;
}

template <typename TableType, typename Index>
void Release(TableType& table, Index& index) {
  if (table.TableCount() == 0) return;
  table.entries.clear();
  index.Clear();
}

template <typename TableType, typename Index>
void Command(Program& p, TableType& table, Index& index, std::string_view name, char command) {
  if (command == '+')
    Obtain(p, table, index, name);
  else if (command == '-')
    Release(table, index);
}

}  // namespace

void Ptr_ADDR_MAC_(Program& p, char c) { Command(p, p.tables.MAC_Addr, p.tables.MAC_AddrIndex, "Ptr_ADDR_MAC_()", c); }
void Ptr_ADDR_IPX_(Program& p, char c) { Command(p, p.tables.IPX_Addr, p.tables.IPX_AddrIndex, "Ptr_ADDR_IPX_()", c); }
void Ptr_ADDR_IP_(Program& p, char c) { Command(p, p.tables.IP_Addr, p.tables.IP_AddrIndex, "Ptr_ADDR_IP_()", c); }
void Ptr_MAC_2P_(Program& p, char c) { Command(p, p.tables.MAC_2P, p.tables.MAC_2PIndex, "Ptr_MAC_2P_()", c); }
void Ptr_IP__2PX_(Program& p, char c) { Command(p, p.tables.IPX_2P, p.tables.IPX_2PIndex, "Ptr_IP__2PX_()", c); }
void Ptr_IP__2P_(Program& p, char c) { Command(p, p.tables.IP__2P, p.tables.IP__2PIndex, "Ptr_IP__2P_()", c); }
void Ptr_ADDR_ARP_(Program& p, char c) { Command(p, p.tables.ARP_Tabl, p.tables.ARP_IpIndex, "Ptr_ADDR_ARP_()", c); }

void ReportMemoryLow(Program& p, std::string_view name) {
  if (p.settings.HaltOnSystemErrors != "ON") return;
  std::string text = "memory low (";
  text.append(name);
  text += ": 8byte(s) needed)";
  ui::ShowMessageBox(p, text);
}

void ReleaseAllTables(Program& p) {
  Ptr_ADDR_ARP_(p, '-');
  Ptr_ADDR_MAC_(p, '-');
  Ptr_MAC_2P_(p, '-');
  Ptr_ADDR_IPX_(p, '-');
  Ptr_IP__2PX_(p, '-');
  Ptr_ADDR_IP_(p, '-');
  Ptr_IP__2P_(p, '-');
}

}  // namespace kv::stats
