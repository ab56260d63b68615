// ARP_Tabl: the IP to hardware address bindings of ARP senders, sorted, with the duplicate events.
#include "stats/arp.h"

#include <algorithm>
#include <string>

#include "decode/frame_text.h"
#include "reports/report_lines.h"
#include "session/program_frame.h"
#include "stats/alarm.h"
#include "stats/stats.h"
#include "stats/status_message.h"
#include "stats/storage.h"
#include "ui/screen_ops.h"
#include "ui/text.h"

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

// The blinking mark at column 75 of the status line, which StatusLine left as the window.
void Mark(Program& p) {
  platform::Screen& s = p.screen();
  s.GoTo(75, s.CursorRow());
  ui::SetForeground(p, 142);
  s.Write("!!");
}

bool FileOpen(Program& p, int entry) {
  return p.reports.files[static_cast<std::size_t>(entry)].Mark == "ON" &&
         p.reports.out[static_cast<std::size_t>(entry)].IsOpen();
}

void WriteLine(Program& p, int entry, std::initializer_list<std::string_view> fields) {
  if (FileOpen(p, entry))
    reports::WriteCsvLine(p.reports.out[static_cast<std::size_t>(entry)], p.settings.CsvSeparator, fields);
}

// Entry i holds the frame's IP address with another hardware address.
void DuplicateIp(Program& p, int i) {
  const DecodedFrame& d = p.decoded;
  const std::string stored = decode::AddressText(p, "ARP", 6, i);
  StatusMessage(p, {"Duplicate IP Address: ", d.ARP_SenderIpText}, 14);
  Mark(p);
  AlarmWait(p);
  StatusMessage(p, {d.ARP_SenderIpText, " * ", stored, " * ", d.ARP_SenderHwText}, 14);
  Mark(p);
  const std::string frame = ui::IntToText(p.frame.FrameNumber), number = ui::IntToText(i);
  WriteLine(p, rf::kIpDup, {frame, number, d.ARP_SenderIpText, d.ARP_SenderHwText, stored});
  WriteLine(p, rf::kEvents, {"dup/IP", d.ARP_SenderIpText, d.ARP_SenderHwText, stored});
  AlarmWait(p);
}

// Entry i holds the frame's hardware address with another IP address.
void DuplicateMac(Program& p, int i) {
  const DecodedFrame& d = p.decoded;
  const std::string stored = decode::AddressText(p, "ARP", 4, i);
  StatusMessage(p, {"Duplicate MAC (=HW) Address: ", d.ARP_SenderHwText}, 14);
  Mark(p);
  AlarmWait(p);
  StatusMessage(p, {d.ARP_SenderHwText, " * ", stored, " * ", d.ARP_SenderIpText}, 14);
  Mark(p);
  const std::string frame = ui::IntToText(p.frame.FrameNumber), number = ui::IntToText(i);
  WriteLine(p, rf::kHwDup, {frame, number, d.ARP_SenderHwText, d.L3_Protocol, d.ARP_SenderIpText, stored});
  WriteLine(p, rf::kEvents, {"dup/MAC", d.ARP_SenderHwText, d.ARP_SenderIpText, stored});
  AlarmWait(p);
}

// Compares entry i with the frame's binding; false when the step ends there.
bool Compare(Program& p, int i) {
  const DecodedFrame& d = p.decoded;
  const ArpEntry& e = p.tables.ARP_Tabl[i];
  const bool sameHw = e.HwAddress == d.ARP_SenderHw, sameIp = e.IpAddress == d.ARP_SenderIp;
  if (sameHw && sameIp) {
    StatusMessage(
        p, {" [", ui::IntToText(p.frame.FrameNumber), "] HW Address already in ARP Table: ", d.ARP_SenderHwText});
    return false;
  }
  if (sameIp) {
    DuplicateIp(p, i);
    return false;
  }
  if (sameHw) DuplicateMac(p, i);
  PollEscape(p);
  return true;
}

// Compares the frame's binding with every entry that holds its hardware or its IP address, in
// table order, and finds where it goes: before the first entry that sorts after it, or at the end
// (ArpInsertPosition 0). The entries past that point are compared too, so that an IP address
// stored there with a higher hardware address is still reported. False when the step ends.
bool Scan(Program& p) {
  const DecodedFrame& d = p.decoded;
  Tables& t = p.tables;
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

  if (ipEntry != 0 && ipEntry < first && !Compare(p, ipEntry)) return false;
  for (int i = first; i <= last; ++i)
    if (!Compare(p, i)) return false;
  if (ipEntry > last && !Compare(p, ipEntry)) return false;
  if (at != v.end()) t.ArpInsertPosition = static_cast<int>(at - v.begin()) + 1;
  return true;
}

// Stores the binding at ArpInsertPosition, or after the last entry when it is 0.
bool Store(Program& p, bool withMessage) {
  Tables& t = p.tables;
  const DecodedFrame& d = p.decoded;
  Ptr_ADDR_ARP_(p, '+');
  if (!t.AllocOk) return false;
  if (withMessage) StatusMessage(p, {"LookUp(ARP_Tabl): init new ARP <", d.ARP_SenderHwText, ">"});
  auto& v = t.ARP_Tabl.entries;
  const int position = t.ArpInsertPosition != 0 ? t.ArpInsertPosition : t.ARP_Tabl.TableCount();
  std::move_backward(v.begin() + (position - 1), v.end() - 1, v.end());
  t.ARP_Tabl[position] = ArpEntry{d.ARP_SenderIp, d.ARP_SenderHw};
  t.ARP_IpIndex.Insert(IpHash(d.ARP_SenderIp), t.ARP_Tabl[position]);
  return true;
}

}  // namespace

void LookUpArpTabl(Program& p) {
  Tables& t = p.tables;
  const DecodedFrame& d = p.decoded;
  if (d.ARP_Flag != "ON") return;
  t.ArpCountBefore = t.ARP_Tabl.TableCount();
  if (d.ARP_TableFlag == "ON") {
    StatusMessage(p, {"Adding IP Address to ARP Table ..."});
    t.ArpInsertPosition = 0;
    if (t.ARP_Tabl.TableCount() == 0) {
      Store(p, false);
      return;
    }
    if (!Scan(p) || !Store(p, true)) return;
    StatusMessage(p, {" "});
  }
  if (t.ARP_Tabl.TableCount() != t.ArpCountBefore && p.settings.ShowArpOps == "ON") ShowArpTable(p);
}

void ShowArpTable(Program& p) {
  platform::Screen& s = p.screen();
  s.SetWindow(1, 2, 80, 24);
  ui::SetColors(p, 0, 7);
  s.ClearWindow();
  s.Write(" Frame # " + ui::IntToText(p.frame.FrameNumber) + " * ARP Table:");
  s.LineEnd();
  s.LineEnd();
  for (int i = 1; i <= p.tables.ARP_Tabl.TableCount(); ++i) {
    std::string number = ui::IntToText(i);
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    s.Write(number + " " + decode::AddressText(p, "ARP", 6, i) + " " + decode::AddressText(p, "ARP", 4, i));
    s.LineEnd();
    PollEscape(p);
  }
}

}  // namespace kv::stats
