// The chronological records: one MAC line per frame, and IPX, IP and broadcast lines when they apply.
#include <algorithm>
#include <array>
#include <string>

#include "core/text.h"
#include "reports/report_lines.h"
#include "reports/reports.h"

namespace kv::reports {
namespace {

// The records the chronological lines of one frame come from.
struct Program {
  ReportFileSet& reports;
  const SessionSettings& settings;
  const FrameRecord& frame;
  const DecodedFrame& decoded;
  Probe& probe;
};

bool IsOn(const Program& p, int entry) { return p.reports.files[static_cast<std::size_t>(entry)].Mark == FileState::On; }

platform::TextWriter& Out(Program& p, int entry) { return p.reports.out[static_cast<std::size_t>(entry)]; }

const std::string& Name(const Program& p, int entry) { return p.reports.files[static_cast<std::size_t>(entry)].Name; }

// Asked for every line: the separator of at most three characters is compared by hand.
void TakeSeparator(Program& p) {
  const std::string& wanted = p.settings.CsvSeparator;
  const std::size_t n = std::min<std::size_t>(wanted.size(), 3);
  std::string& current = p.reports.Separator;
  bool same = current.size() == n;
  for (std::size_t i = 0; same && i < n; ++i) same = current[i] == wanted[i];
  if (!same) current.assign(wanted, 0, n);
}

// The text of a number, formatted only when it differs from the one before.
std::string_view CachedText(ReportFileSet::NumberCache& cache, std::int64_t value) {
  if (cache.value != value) {
    cache.text = NumberText(cache.buffer, value);
    cache.value = value;
  }
  return cache.text;
}

std::string_view FrameNumberText(Program& p) { return CachedText(p.reports.FrameNumberText, p.frame.FrameNumber); }
std::string_view FrameLengthText(Program& p) { return CachedText(p.reports.FrameLengthText, p.frame.FrameLength); }

void WriteMacRecord(Program& p, int entry) {
  const DecodedFrame& d = p.decoded;
  WriteCsvLine(Out(p, entry), p.reports.Separator,
               {FrameNumberText(p), FrameLengthText(p), d.MAC_DestinText,
                " << ", d.MAC_SourceText, d.L3_Protocol});
}

void Broadcast(Program& p) {
  TakeSeparator(p);
  if (IsOn(p, rf::kBcasts)) WriteMacRecord(p, rf::kBcasts);
}

}  // namespace

void WriteMacPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  Program p{r, s, f, d, probe};
  if (!IsOn(p, rf::kMac1P)) return;
  TextBuffer text;
  if (p.probe.Watching()) p.probe.Stage(Compose(text, {"Writing: MAC conversation pair <", Name(p, rf::kMac1P), ">"}));
  TakeSeparator(p);
  WriteMacRecord(p, rf::kMac1P);
  if (IsBroadcast(d.MAC_Destin)) Broadcast(p);
}

void WriteBroadcastLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d) {
  SilentProbe silent;
  Program p{r, s, f, d, silent};
  Broadcast(p);
}

void WriteIpxPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  Program p{r, s, f, d, probe};
  if (!IsOn(p, rf::kIpx1P) || !IsOn(d.IPX_Flag)) return;
  TextBuffer text;
  if (p.probe.Watching()) p.probe.Stage(Compose(text, {"Writing: IPX conversation pair <", Name(p, rf::kIpx1P), "> ..."}));
  TakeSeparator(p);
  WriteCsvLine(Out(p, rf::kIpx1P), p.reports.Separator,
               {FrameNumberText(p), FrameLengthText(p), d.IPX_DestinNetText, ":",
                d.IPX_DestinNodeText, " << ", d.IPX_SourceNetText, ":", d.IPX_SourceNodeText, d.L3_Protocol,
                d.L4_Protocol});
}

void WriteIpPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                     Probe& probe) {
  Program p{r, s, f, d, probe};
  const bool arp = IsOn(d.ARP_Flag);
  if (!IsOn(p, rf::kIp1P) || (!IsOn(d.IP_Flag) && !arp)) return;
  TextBuffer text;
  if (p.probe.Watching()) p.probe.Stage(Compose(text, {"Writing: IP conversation pair <", Name(p, rf::kIp1P), "> ..."}));
  TakeSeparator(p);
  // IP texts hold at most 15 characters: the column's 16 always keep them whole.
  const std::string_view destination = arp ? d.ARP_TargetIpText : d.IP_DestinText;
  const std::string_view source = arp ? d.ARP_SenderIpText : d.IP_SourceText;
  WriteCsvLine(Out(p, rf::kIp1P), p.reports.Separator,
               {FrameNumberText(p), FrameLengthText(p), destination, " << ",
                source, d.L3_Protocol, arp ? std::string_view("?") : d.L4_Protocol});
}

void WriteDuplicateRecord(ReportFileSet& r, const SessionSettings& s, const stats::DuplicateEvent& e) {
  const auto write = [&](int entry, std::initializer_list<std::string_view> fields) {
    const auto i = static_cast<std::size_t>(entry);
    if (r.files[i].Mark == FileState::On && r.out[i].IsOpen()) WriteCsvLine(r.out[i], s.CsvSeparator, fields);
  };
  const std::string frame = IntToText(e.frameNumber), number = IntToText(e.entryNumber);
  if (e.kind == stats::DuplicateKind::Ip) {
    write(rf::kIpDup, {frame, number, e.senderIp, e.senderHw, e.stored});
    write(rf::kEvents, {"dup/IP", e.senderIp, e.senderHw, e.stored});
  } else {
    write(rf::kHwDup, {frame, number, e.senderHw, e.l3Protocol, e.senderIp, e.stored});
    write(rf::kEvents, {"dup/MAC", e.senderHw, e.senderIp, e.stored});
  }
}

}  // namespace kv::reports
