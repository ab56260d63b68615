// ARP_Tabl: the IP to hardware address bindings of ARP senders, sorted, with the duplicate events.
#include <algorithm>
#include <string>

#include "core/text.h"
#include "stats/stats.h"
#include "stats/storage.h"

namespace kv::stats {
namespace {

// Hardware addresses compare as bytes, which is the order of their upper-case hex texts.
bool HwBefore(const ArpEntry& e, const Mac& hw) { return e.HwAddress < hw; }
bool HwAfter(const Mac& hw, const ArpEntry& e) { return hw < e.HwAddress; }
// The table order: hardware address, then IP address.
bool BindingBefore(const ArpEntry& a, const ArpEntry& b) {
  return a.HwAddress != b.HwAddress ? a.HwAddress < b.HwAddress : a.IpAddress < b.IpAddress;
}

std::uint64_t IpHash(const Ip4& ip) {
  return Mix(std::uint64_t{ip[0]} << 24 | std::uint64_t{ip[1]} << 16 | std::uint64_t{ip[2]} << 8 | ip[3]);
}

// The records one ARP step works on.
struct ArpStep {
  Tables& t;
  const FrameRecord& f;
  const DecodedFrame& d;
  TableObserver& o;
  DuplicateSink& sink;
};

// Entry i holds the frame's binding's other half with a different address: status, marks, alarm,
// the event in full, marks, the records, alarm.
void Duplicate(ArpStep& a, DuplicateKind kind, int i) {
  const DecodedFrame& d = a.d;
  const bool ip = kind == DuplicateKind::Ip;
  const std::string stored = AddressText(a.t, "ARP", ip ? 6 : 4, i);
  const std::string_view address = ip ? d.ARP_SenderIpText.view() : d.ARP_SenderHwText.view();
  const std::string_view other = ip ? d.ARP_SenderHwText.view() : d.ARP_SenderIpText.view();
  StatusMessage(a.o, {ip ? "Duplicate IP Address: " : "Duplicate MAC (=HW) Address: ", address}, 14);
  a.o.Marks();
  a.o.Alarm();
  StatusMessage(a.o, {address, " * ", stored, " * ", other}, 14);
  a.o.Marks();
  a.sink.Record({kind, a.f.FrameNumber, i, d.ARP_SenderIpText, d.ARP_SenderHwText, stored, d.L3_Protocol});
  a.o.Alarm();
}

// Compares entry i with the frame's binding; false when the step ends there.
bool Compare(ArpStep& a, int i) {
  const DecodedFrame& d = a.d;
  const ArpEntry& e = a.t.ARP_Tabl[i];
  const bool sameHw = e.HwAddress == d.ARP_SenderHw, sameIp = e.IpAddress == d.ARP_SenderIp;
  if (sameHw && sameIp) {
    std::array<char, 24> number;
    StatusMessage(a.o,
                  {" [", NumberText(number, a.f.FrameNumber), "] HW Address already in ARP Table: ", d.ARP_SenderHwText});
    return false;
  }
  if (sameIp) {
    Duplicate(a, DuplicateKind::Ip, i);
    return false;
  }
  if (sameHw) Duplicate(a, DuplicateKind::Mac, i);
  a.o.Step();
  return true;
}

// Compares the frame's binding with every entry that holds its hardware or its IP address, in
// table order, and finds where it goes: before the first entry that sorts after it, or at the end
// (ArpInsertPosition 0). The entries past that point are compared too, so that an IP address
// stored there with a higher hardware address is still reported. False when the step ends.
bool Scan(ArpStep& a) {
  const DecodedFrame& d = a.d;
  Tables& t = a.t;
  const auto& v = t.ARP_Tabl.entries;
  const auto lo = std::lower_bound(v.begin(), v.end(), d.ARP_SenderHw, HwBefore);
  const auto hi = std::upper_bound(lo, v.end(), d.ARP_SenderHw, HwAfter);
  const auto at =
      std::upper_bound(lo, hi, d.ARP_SenderIp, [](const Ip4& ip, const ArpEntry& e) { return ip < e.IpAddress; });
  const int first = static_cast<int>(lo - v.begin()) + 1, last = static_cast<int>(hi - v.begin());

  // The one entry that holds the IP address, found by its binding's place in the order.
  int ipEntry = 0;
  const ArpEntry* bound =
      t.ARP_IpIndex.Find(IpHash(d.ARP_SenderIp), [&](const ArpEntry& e) { return e.IpAddress == d.ARP_SenderIp; });
  if (bound) {
    const auto it = std::lower_bound(v.begin(), v.end(), *bound, BindingBefore);
    if (it != v.end() && it->HwAddress == bound->HwAddress && it->IpAddress == bound->IpAddress)
      ipEntry = static_cast<int>(it - v.begin()) + 1;
  }

  if (ipEntry != 0 && ipEntry < first && !Compare(a, ipEntry)) return false;
  for (int i = first; i <= last; ++i)
    if (!Compare(a, i)) return false;
  if (ipEntry > last && !Compare(a, ipEntry)) return false;
  if (at != v.end()) t.ArpInsertPosition = static_cast<int>(at - v.begin()) + 1;
  return true;
}

// Stores the binding at ArpInsertPosition, or after the last entry when it is 0.
bool Store(ArpStep& a, bool withMessage) {
  Tables& t = a.t;
  const DecodedFrame& d = a.d;
  Ptr_ADDR_ARP_(t, '+', a.o);
  if (!t.AllocOk) return false;
  if (withMessage) StatusMessage(a.o, {"LookUp(ARP_Tabl): init new ARP <", d.ARP_SenderHwText, ">"});
  auto& v = t.ARP_Tabl.entries;
  const int position = t.ArpInsertPosition != 0 ? t.ArpInsertPosition : t.ARP_Tabl.TableCount();
  std::move_backward(v.begin() + (position - 1), v.end() - 1, v.end());
  t.ARP_Tabl[position] = ArpEntry{d.ARP_SenderIp, d.ARP_SenderHw};
  t.ARP_IpIndex.Insert(IpHash(d.ARP_SenderIp), t.ARP_Tabl[position]);
  return true;
}

}  // namespace

void LookUpArpTabl(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, DuplicateSink& sink) {
  if (!IsOn(d.ARP_Flag)) return;
  ArpStep a{t, f, d, o, sink};
  t.ArpCountBefore = t.ARP_Tabl.TableCount();
  if (IsOn(d.ARP_TableFlag)) {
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
