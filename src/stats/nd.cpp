// ND_Tabl: Neighbor Discovery bindings per broadcast domain, probes, and duplicate IPv6 events.
#include "stats/nd.h"

#include <algorithm>
#include <array>

#include "core/address_text.h"
#include "core/text.h"
#include "stats/conflicts.h"
#include "stats/stats.h"
#include "stats/storage.h"

namespace kv::stats {
namespace {

constexpr std::uint8_t kNeighborSolicit = 135, kNeighborAdvert = 136;

// The records one ND step works on, and the texts of the frame's binding.
struct NdStep {
  Tables& t;
  const FrameRecord& f;
  const DecodedFrame& d;
  TableObserver& o;
  DuplicateSink& sink;
  NdKey key;
  Mac hw;
  Ip6Text45 addressText;
  MacText17 hwText;
};

// The frame's binding against an earlier claim on its address at `stored`: status, marks,
// alarm, the event in full, marks, the records, alarm, as a duplicate IP event.
void Duplicate(NdStep& a, const Mac& stored, int entry, const Seen& learnt) {
  MacText17 storedText;
  AssignMacText(storedText, stored);
  StatusMessage(a.o, {"Duplicate IPv6 Address: ", a.addressText}, 14);
  a.o.Marks();
  a.o.Alarm();
  StatusMessage(a.o, {a.addressText, " * ", storedText, " * ", a.hwText}, 14);
  a.o.Marks();
  DuplicateEvent e{DuplicateKind::Ip6, a.f.FrameNumber, entry, a.addressText.view(), a.hwText.view(), storedText.view(),
                   a.d.frame.L3_Protocol, learnt, a.key.Domain, a.t.Here.Time};
  a.sink.Record(e);
  a.o.Alarm();
}

// The binding of the frame's address to its hardware address: stored when new, a duplicate
// event when the address is bound to another one. True when the step raised an event.
bool Bind(NdStep& a) {
  Tables& t = a.t;
  NdTable& table = t.ND_Tabl;
  StatusMessage(a.o, {"Adding IPv6 Address to ND Table ..."});
  if (const auto found = table.byAddress.find(a.key); found != table.byAddress.end()) {
    const NdEntry& e = *found->second;
    if (e.HwAddress == a.hw) {
      std::array<char, 24> number;
      StatusMessage(a.o, {" [", NumberText(number, a.f.FrameNumber), "] HW Address already in ND Table: ", a.hwText});
      return false;
    }
    Duplicate(a, e.HwAddress, table.NumberOf(e), e.Learnt);
    return true;
  }
  const bool first = table.TableCount() == 0;
  Ptr_ADDR_ND_(t, '+', a.o);
  if (!t.AllocOk) return false;
  if (!first) StatusMessage(a.o, {"LookUp(ND_Tabl): init new ND <", a.hwText, ">"});
  const auto stored =
      table.entries.insert(NdEntry{a.key.Address, a.hw, a.key.Domain, t.Here});
  table.byAddress.emplace(a.key, &*stored.first);
  if (!first) StatusMessage(a.o, {" "});
  return false;
}

// A solicitation from ::: the prober (the frame's sender) asks whether its target is in use.
void Probe(Tables& t, const DecodedFrame& d, TableObserver& o) {
  NdTable& table = t.ND_Tabl;
  ++table.Probes;
  Ip6Text45 target;
  AssignIp6Text(target, d.frame.ND_Target);
  StatusMessage(o, {"ND probe (duplicate address detection) for ", target});
  if (IsOn(d.frame.MAC_Absent)) return;  // no prober to tell apart from an answer
  const NdKey key{d.frame.ND_Target, VlanDomainOf(d.frame)};
  const NdProbe probe{d.kept.MAC_Source, t.Here};
  if (const auto open = table.probes.find(key); open != table.probes.end())
    open->second = probe;
  else if (static_cast<int>(table.probes.size()) < table.TableCapacity)
    table.probes.emplace(key, probe);
}

}  // namespace


void Ptr_ADDR_ND_(Tables& t, char c, TableObserver& o) {
  NdTable& table = t.ND_Tabl;
  if (c == '+') {
    if (Room(t, table.TableCount(), table.TableCapacity, table.Refused, kNdStorage, o)) t.AllocOk = true;
  } else if (c == '-') {
    table.entries.clear();
    table.byAddress.clear();
    table.probes.clear();
    table.Refused = 0;
    table.Messages = 0;
    table.Probes = 0;
  }
}

void LookUpNdTabl(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, DuplicateSink& sink) {
  const FrameFields& g = d.frame;
  if (g.ND_Type == 0) return;
  ++t.ND_Tabl.Messages;
  if (g.ND_Type == kNeighborSolicit && g.IP6_Source == Ip6{}) {
    Probe(t, d, o);
    return;
  }
  if (!IsOn(g.ND_LinkOption)) return;
  NdStep a{t, f, d, o, sink, {g.ND_Type == kNeighborAdvert ? g.ND_Target : g.IP6_Source, VlanDomainOf(g)},
           g.ND_LinkAddr, {}, {}};
  AssignIp6Text(a.addressText, a.key.Address);
  AssignMacText(a.hwText, a.hw);
  const bool raised = Bind(a);
  // An open probe for the address: the prober itself now holds it, or an advertisement from
  // another hardware address answers it, and the address the prober asked for is in use.
  NdTable& table = t.ND_Tabl;
  const auto open = table.probes.find(a.key);
  if (open == table.probes.end()) return;
  if (open->second.HwAddress == a.hw) {
    table.probes.erase(open);
  } else if (g.ND_Type == kNeighborAdvert) {
    const NdProbe probe = open->second;
    table.probes.erase(open);
    if (!raised) Duplicate(a, probe.HwAddress, 0, probe.At);
  }
}

}  // namespace kv::stats
