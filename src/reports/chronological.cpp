// The chronological records: one MAC line per frame, and IPX, IP and broadcast lines when they apply.
#include <algorithm>
#include <string>

#include "reports/report_lines.h"
#include "reports/reports.h"
#include "ui/bars.h"
#include "ui/text.h"

namespace kv::reports {
namespace {

bool IsOn(const Program& p, int entry) { return p.reports.files[static_cast<std::size_t>(entry)].Mark == "ON"; }

platform::TextWriter& Out(Program& p, int entry) { return p.reports.out[static_cast<std::size_t>(entry)]; }

const std::string& Name(const Program& p, int entry) { return p.reports.files[static_cast<std::size_t>(entry)].Name; }

void TakeSeparator(Program& p) { p.reports.Separator = Cut(p.settings.CsvSeparator, 3); }

bool IsBroadcast(const DecodedFrame& d) {
  return std::all_of(d.MAC_Destin.begin(), d.MAC_Destin.end(), [](std::uint8_t b) { return b == 0xFF; });
}

void WriteMacRecord(Program& p, int entry) {
  const DecodedFrame& d = p.decoded;
  WriteCsvLine(Out(p, entry), p.reports.Separator,
               {ui::IntToText(p.frame.FrameNumber), ui::IntToText(p.frame.FrameLength), d.MAC_DestinText, " << ",
                d.MAC_SourceText, d.L3_Protocol});
}

}  // namespace

void WriteMacPairLine(Program& p) {
  if (!IsOn(p, rf::kMac1P)) return;
  ui::TextBuffer text;
  ui::StatusLine(p, ui::Compose(text, {"Writing: MAC conversation pair <", Name(p, rf::kMac1P), ">"}));
  TakeSeparator(p);
  WriteMacRecord(p, rf::kMac1P);
  if (IsBroadcast(p.decoded)) WriteBroadcastLine(p);
}

void WriteBroadcastLine(Program& p) {
  TakeSeparator(p);
  if (IsOn(p, rf::kBcasts)) WriteMacRecord(p, rf::kBcasts);
}

void WriteIpxPairLine(Program& p) {
  const DecodedFrame& d = p.decoded;
  if (!IsOn(p, rf::kIpx1P) || d.IPX_Flag != "ON") return;
  ui::TextBuffer text;
  ui::StatusLine(p, ui::Compose(text, {"Writing: IPX conversation pair <", Name(p, rf::kIpx1P), "> ..."}));
  TakeSeparator(p);
  WriteCsvLine(Out(p, rf::kIpx1P), p.reports.Separator,
               {ui::IntToText(p.frame.FrameNumber), ui::IntToText(p.frame.FrameLength), d.IPX_DestinNetText, ":",
                d.IPX_DestinNodeText, " << ", d.IPX_SourceNetText, ":", d.IPX_SourceNodeText, d.L3_Protocol,
                d.L4_Protocol});
}

void WriteIpPairLine(Program& p) {
  const DecodedFrame& d = p.decoded;
  const bool arp = d.ARP_Flag == "ON";
  if (!IsOn(p, rf::kIp1P) || (d.IP_Flag != "ON" && !arp)) return;
  ui::TextBuffer text;
  ui::StatusLine(p, ui::Compose(text, {"Writing: IP conversation pair <", Name(p, rf::kIp1P), "> ..."}));
  TakeSeparator(p);
  const std::string destination = Cut(arp ? d.ARP_TargetIpText : d.IP_DestinText, 16);
  const std::string source = Cut(arp ? d.ARP_SenderIpText : d.IP_SourceText, 16);
  WriteCsvLine(Out(p, rf::kIp1P), p.reports.Separator,
               {ui::IntToText(p.frame.FrameNumber), ui::IntToText(p.frame.FrameLength), destination, " << ", source,
                d.L3_Protocol, arp ? std::string_view("?") : std::string_view(d.L4_Protocol)});
}

}  // namespace kv::reports
