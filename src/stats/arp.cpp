// ARP_Tabl: the IP to hardware address bindings of ARP senders, sorted, with the duplicate events.
#include <array>
#include <string>

#include "core/text.h"
#include "stats/conflicts.h"
#include "stats/stats.h"
#include "stats/storage.h"
#include "stats/table_keys.h"

namespace kv::stats {
namespace {

// An address is looked up inside its broadcast domain; untagged, the hash is the address's own.
std::uint64_t IpHash(const Ip4& ip, VlanDomain domain) { return Mix(Word(ip) ^ domain * 0x9E3779B97F4A7C15ULL); }
std::uint64_t HwHash(const Mac& hw, VlanDomain domain) { return Mix(Word(hw) ^ domain * 0x9E3779B97F4A7C15ULL); }

// Where the index keeps the first binding in table order of a hardware address in a domain, or
// nullptr.
const ArpEntry** FirstOf(Tables& t, const Mac& hw, VlanDomain domain) {
  return t.ARP_HwIndex.Find(HwHash(hw, domain),
                            [&](const ArpEntry* e) { return e->Domain == domain && e->HwAddress == hw; });
}

// The records one ARP step works on, and the frame's broadcast domain.
struct ArpStep {
  Tables& t;
  const FrameRecord& f;
  const DecodedFrame& d;
  TableObserver& o;
  DuplicateSink& sink;
  VlanDomain domain;
};

// Entry i, the binding `earlier`, holds the frame's binding's other half with a different
// address: status, marks, alarm, the event in full, marks, the records, alarm.
void Duplicate(ArpStep& a, DuplicateKind kind, const ArpEntry& earlier, int i) {
  const DecodedFrame& d = a.d;
  const bool ip = kind == DuplicateKind::Ip;
  const std::string stored = AddressText(a.t, "ARP", ip ? 6 : 4, i);
  const std::string_view address = ip ? d.texts.ARP_SenderIpText.view() : d.texts.ARP_SenderHwText.view();
  const std::string_view other = ip ? d.texts.ARP_SenderHwText.view() : d.texts.ARP_SenderIpText.view();
  StatusMessage(a.o, {ip ? "Duplicate IP Address: " : "Duplicate MAC (=HW) Address: ", address}, 14);
  a.o.Marks();
  a.o.Alarm();
  StatusMessage(a.o, {address, " * ", stored, " * ", other}, 14);
  a.o.Marks();
  a.sink.Record({kind, a.f.FrameNumber, i, d.texts.ARP_SenderIpText, d.texts.ARP_SenderHwText, stored, d.frame.L3_Protocol,
                 earlier.Learnt, a.domain, a.t.Here.Time});
  a.o.Alarm();
}

// The frame's binding is stored already: the step ends.
bool AlreadyStored(ArpStep& a) {
  std::array<char, 24> number;
  StatusMessage(a.o, {" [", NumberText(number, a.f.FrameNumber), "] HW Address already in ARP Table: ",
                      a.d.texts.ARP_SenderHwText});
  return false;
}

// Compares entry i, the binding e, with the frame's binding; false when the step ends there.
bool Compare(ArpStep& a, const ArpEntry& e, int i) {
  const DecodedFrame& d = a.d;
  const bool sameHw = e.HwAddress == d.frame.ARP_SenderHw, sameIp = e.IpAddress == d.frame.ARP_SenderIp;
  if (sameHw && sameIp) return AlreadyStored(a);
  if (sameIp) {
    Duplicate(a, DuplicateKind::Ip, e, i);
    return false;
  }
  if (sameHw) Duplicate(a, DuplicateKind::Mac, e, i);
  a.o.Step();
  return true;
}

// Compares the frame's binding with every entry of its domain that holds its hardware or its IP
// address, in table order, and finds where it goes: before the first entry that sorts after it, or at the end
// (ArpInsertPosition 0). The entries past that point are compared too, so that an IP address
// stored there with a higher hardware address is still reported. False when the step ends.
bool Scan(ArpStep& a) {
  const DecodedFrame& d = a.d;
  Tables& t = a.t;
  const ArpTable& table = t.ARP_Tabl;
  // The binding stored already as the first of its hardware address is the first entry compared
  // (the entry of its IP address is itself): the step ends there.
  const ArpEntry* const* head = FirstOf(t, d.frame.ARP_SenderHw, a.domain);
  if (head && (*head)->IpAddress == d.frame.ARP_SenderIp) return AlreadyStored(a);
  // The entries of the hardware address start where the lowest IP address would go.
  ArpEntry lowest{{}, d.frame.ARP_SenderHw};
  lowest.Domain = a.domain;
  const int first = table.NumberOf(lowest);

  // The one entry of the domain that holds the IP address, and its number.
  int ipEntry = 0;
  const ArpEntry* bound = nullptr;
  if (const ArpEntry* const* found =
          t.ARP_IpIndex.Find(IpHash(d.frame.ARP_SenderIp, a.domain), [&](const ArpEntry* e) {
            return e->Domain == a.domain && e->IpAddress == d.frame.ARP_SenderIp;
          })) {
    bound = *found;
    ipEntry = table.NumberOf(*bound);
  }

  if (bound && ipEntry < first && !Compare(a, *bound, ipEntry)) return false;
  // The binding's own place is after the entries of its hardware address with a lower IP address.
  int i = first, at = first;
  const std::uint32_t ip = BindingBefore::Number(d.frame.ARP_SenderIp);
  for (auto it = table.entries.lower_bound(lowest);
       it != table.entries.end() && it->Domain == a.domain && it->HwAddress == d.frame.ARP_SenderHw; ++it, ++i) {
    if (!Compare(a, *it, i)) return false;
    if (BindingBefore::Number(it->IpAddress) < ip) at = i + 1;
  }
  const int last = i - 1;
  if (bound && ipEntry > last && !Compare(a, *bound, ipEntry)) return false;
  if (at <= table.TableCount()) t.ArpInsertPosition = at;
  return true;
}

// Stores the binding at its place in the order: ArpInsertPosition, or after the last entry when
// it is 0.
bool Store(ArpStep& a, bool withMessage) {
  Tables& t = a.t;
  const DecodedFrame& d = a.d;
  Ptr_ADDR_ARP_(t, '+', a.o);
  if (!t.AllocOk) return false;
  if (withMessage) StatusMessage(a.o, {"LookUp(ARP_Tabl): init new ARP <", d.texts.ARP_SenderHwText, ">"});
  const auto stored = t.ARP_Tabl.entries.insert(ArpEntry{d.frame.ARP_SenderIp, d.frame.ARP_SenderHw, a.domain, t.Here});
  const ArpEntry* binding = &*stored.first;
  t.ARP_IpIndex.Insert(IpHash(d.frame.ARP_SenderIp, a.domain), binding);
  if (const ArpEntry** first = FirstOf(t, d.frame.ARP_SenderHw, a.domain)) {
    if (BindingBefore{}(*binding, **first)) *first = binding;
  } else {
    t.ARP_HwIndex.Insert(HwHash(d.frame.ARP_SenderHw, a.domain), binding);
  }
  return true;
}

}  // namespace

void ArpTablStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, DuplicateSink& sink) {
  // Frames without a binding are only counted: they claim no address.
  switch (d.frame.ARP_Kind) {
    case ArpKind::Malformed: ++t.ArpCounts.malformed; break;
    case ArpKind::Probe: ++t.ArpCounts.probes; break;
    case ArpKind::Rarp: ++t.ArpCounts.rarp; break;
    case ArpKind::None:
    case ArpKind::Binding: break;
  }
  ArpStep a{t, f, d, o, sink, VlanDomainOf(d.frame)};
  t.ArpCountBefore = t.ARP_Tabl.TableCount();
  if (IsOn(d.frame.ARP_TableFlag)) {
    StatusMessage(o, {"Adding IP Address to ARP Table ..."});
    t.ArpInsertPosition = 0;
    if (t.ARP_Tabl.TableCount() == 0) {
      Store(a, false);
      return;
    }
    if (!Scan(a) || !Store(a, true)) return;
    StatusMessage(o, {" "});
  }
  if (t.ARP_Tabl.TableCount() != t.ArpCountBefore) o.ArpTableChanged();
}

}  // namespace kv::stats
