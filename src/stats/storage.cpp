// Table storage: entries obtained one at a time up to each table's capacity, and released per run.
#include "stats/storage.h"

#include <new>
#include <string>
#include <type_traits>

#include "stats/stats.h"

namespace kv::stats {
namespace {

// The slot list and the index get their full size with the first entry, so that no later entry
// moves the others or rebuilds the index.
template <typename TableType, typename Index>
void Obtain(Tables& t, TableType& table, Index& index, std::string_view name, TableObserver& o) {
  using Entry = typename std::decay_t<decltype(table.entries)>::value_type;
  t.AllocOk = false;
  if (table.TableCount() + 1 > TableType::TableCapacity) {
    ++table.Refused;
    o.Refused(name);
    return;
  }
  try {
    if (table.entries.capacity() < static_cast<std::size_t>(TableType::TableCapacity))
      table.entries.reserve(TableType::TableCapacity);
    index.Reserve(TableType::TableCapacity);
    table.entries.push_back(Entry{});
  } catch (const std::bad_alloc&) {
    ++table.Refused;
    o.Refused(name);
    return;
  }
  t.AllocOk = true;
}

template <typename TableType, typename Index>
void Release(TableType& table, Index& index) {
  table.Refused = 0;
  if (table.TableCount() == 0) return;
  table.entries.clear();
  index.Clear();
}

template <typename TableType, typename Index>
void Command(Tables& t, TableType& table, Index& index, std::string_view name, char command, TableObserver& o) {
  if (command == '+')
    Obtain(t, table, index, name, o);
  else if (command == '-')
    Release(table, index);
}

// Releasing refuses nothing, so nobody needs to hear of it.
class Unwatched final : public TableObserver {
 public:
  void Stage(std::string_view, int) override {}
  void Byte(int, std::uint8_t) override {}
  void Step() override {}
  void Marks() override {}
  void Alarm() override {}
  void Refused(std::string_view) override {}
  void TableError(std::string_view) override {}
  void ArpTableChanged() override {}
};

}  // namespace

void Ptr_ADDR_MAC_(Tables& t, char c, TableObserver& o) { Command(t, t.MAC_Addr, t.MAC_AddrIndex, "Ptr_ADDR_MAC_()", c, o); }
void Ptr_ADDR_IPX_(Tables& t, char c, TableObserver& o) { Command(t, t.IPX_Addr, t.IPX_AddrIndex, "Ptr_ADDR_IPX_()", c, o); }
void Ptr_ADDR_IP_(Tables& t, char c, TableObserver& o) { Command(t, t.IP_Addr, t.IP_AddrIndex, "Ptr_ADDR_IP_()", c, o); }
void Ptr_MAC_2P_(Tables& t, char c, TableObserver& o) { Command(t, t.MAC_2P, t.MAC_2PIndex, "Ptr_MAC_2P_()", c, o); }
void Ptr_IP__2PX_(Tables& t, char c, TableObserver& o) { Command(t, t.IPX_2P, t.IPX_2PIndex, "Ptr_IP__2PX_()", c, o); }
void Ptr_IP__2P_(Tables& t, char c, TableObserver& o) { Command(t, t.IP__2P, t.IP__2PIndex, "Ptr_IP__2P_()", c, o); }
void Ptr_ADDR_ARP_(Tables& t, char c, TableObserver& o) { Command(t, t.ARP_Tabl, t.ARP_IpIndex, "Ptr_ADDR_ARP_()", c, o); }

void ReleaseAllTables(Tables& t) {
  Unwatched o;
  Ptr_ADDR_ARP_(t, '-', o);
  Ptr_ADDR_MAC_(t, '-', o);
  Ptr_MAC_2P_(t, '-', o);
  Ptr_ADDR_IPX_(t, '-', o);
  Ptr_IP__2PX_(t, '-', o);
  Ptr_ADDR_IP_(t, '-', o);
  Ptr_IP__2P_(t, '-', o);
}

}  // namespace kv::stats
