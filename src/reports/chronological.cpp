// The chronological records: one MAC line per frame, and IPX, IP, IPv6 and broadcast lines when
// they apply.
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "reports/report_lines.h"
#include "reports/reports.h"

namespace kv::reports {
namespace {

// The records the chronological lines of one frame come from, and the start the lines share.
struct FrameLines {
  ReportFileSet& reports;
  const SessionSettings& settings;
  const FrameRecord& frame;
  const DecodedFrame& decoded;
  Probe& probe;
  // Made by the first line the frame writes, with the separator set then: the parameters window
  // can change it between frames.
  std::optional<LineStart> start;
};

bool IsOn(const FrameLines& c, int entry) { return c.reports.files[static_cast<std::size_t>(entry)].Mark == FileState::On; }

platform::TextWriter& Out(FrameLines& c, int entry) { return c.reports.out[static_cast<std::size_t>(entry)]; }

const LineStart& Start(FrameLines& c) {
  if (!c.start) c.start.emplace(c.settings.CsvSeparator, c.frame.FrameNumber, c.frame.FrameLength);
  return *c.start;
}

// The status text of a line about to be written, for a watcher who can see it.
void Announce(FrameLines& c, std::string_view what, int entry, std::string_view after) {
  TextBuffer text;
  c.probe.Stage(Compose(text, {"Writing: ", what, " conversation pair <",
                               c.reports.files[static_cast<std::size_t>(entry)].Name, after}));
}

// The room of a line after its start, whose fields take at most `texts` bytes.
constexpr std::size_t RoomAfterStart(std::size_t texts, std::size_t fields) {
  return LineStart::kRoom + RecordPen::RoomFor(texts, fields);
}

void WriteMacRecord(FrameLines& c, int entry) {
  const DecodedFrame& d = c.decoded;
  platform::TextWriter& out = Out(c, entry);
  RecordPen pen(out.Reserve(RoomAfterStart(17 + 4 + 17 + 9, 4)), Start(c));
  pen.Field(d.texts.MAC_DestinText);
  pen.Field(" << ");
  pen.Field(d.texts.MAC_SourceText);
  pen.Field(d.frame.L3_Protocol);
  out.Commit(pen.End());
}

void Broadcast(FrameLines& c) {
  if (IsOn(c, rf::kBcasts)) WriteMacRecord(c, rf::kBcasts);
}

// Which lines a frame has.
bool HasMacLine(const FrameLines& c) { return IsOn(c, rf::kMac1P); }
bool HasIpxLine(const FrameLines& c) { return IsOn(c, rf::kIpx1P) && IsOn(c.decoded.frame.IPX_Flag); }
bool HasIpLine(const FrameLines& c) {
  return IsOn(c, rf::kIp1P) && (IsOn(c.decoded.frame.IP_Flag) || IsOn(c.decoded.frame.ARP_Flag));
}
bool HasIp6Line(const FrameLines& c) { return IsOn(c, rf::kIp61P) && IsOn(c.decoded.frame.IP6_Flag); }

void MacLine(FrameLines& c) {
  if (c.probe.Watching()) Announce(c, "MAC", rf::kMac1P, ">");
  WriteMacRecord(c, rf::kMac1P);
  const DecodedFrame& d = c.decoded;
  if (IsBroadcast(d.kept.MAC_Destin) && !IsOn(d.frame.MAC_DestinAbsent)) Broadcast(c);
}

void IpxLine(FrameLines& c) {
  const DecodedFrame& d = c.decoded;
  if (c.probe.Watching()) Announce(c, "IPX", rf::kIpx1P, "> ...");
  platform::TextWriter& out = Out(c, rf::kIpx1P);
  const std::size_t room = RoomAfterStart(8 + 1 + 17 + 4 + 8 + 1 + 17 + 9 + d.frame.L4_Protocol.size(), 9);
  RecordPen pen(out.Reserve(room), Start(c));
  pen.Field(d.texts.IPX_DestinNetText);
  pen.Field(":");
  pen.Field(d.texts.IPX_DestinNodeText);
  pen.Field(" << ");
  pen.Field(d.texts.IPX_SourceNetText);
  pen.Field(":");
  pen.Field(d.texts.IPX_SourceNodeText);
  pen.Field(d.frame.L3_Protocol);
  pen.Field(d.frame.L4_Protocol);
  out.Commit(pen.End());
}

void IpLine(FrameLines& c) {
  const DecodedFrame& d = c.decoded;
  const bool arp = IsOn(d.frame.ARP_Flag);
  if (c.probe.Watching()) Announce(c, "IP", rf::kIp1P, "> ...");
  // IP texts hold at most 15 characters: the column's 16 always keep them whole.
  const IpText15& destination = arp ? d.texts.ARP_TargetIpText : d.texts.IP_DestinText;
  const IpText15& source = arp ? d.texts.ARP_SenderIpText : d.texts.IP_SourceText;
  const std::string_view l4 = arp ? std::string_view("?") : d.frame.L4_Protocol;
  platform::TextWriter& out = Out(c, rf::kIp1P);
  RecordPen pen(out.Reserve(RoomAfterStart(15 + 4 + 15 + 9 + l4.size(), 5)), Start(c));
  pen.Field(destination);
  pen.Field(" << ");
  pen.Field(source);
  pen.Field(d.frame.L3_Protocol);
  pen.Field(l4);
  out.Commit(pen.End());
}

void Ip6Line(FrameLines& c) {
  const DecodedFrame& d = c.decoded;
  if (c.probe.Watching()) Announce(c, "IPv6", rf::kIp61P, "> ...");
  // The address texts are written whole.
  const std::string_view l4 = d.frame.L4_Protocol;
  platform::TextWriter& out = Out(c, rf::kIp61P);
  RecordPen pen(out.Reserve(RoomAfterStart(45 + 4 + 45 + 9 + l4.size(), 5)), Start(c));
  pen.Field(d.texts.IP6_DestinText);
  pen.Field(" << ");
  pen.Field(d.texts.IP6_SourceText);
  pen.Field(d.frame.L3_Protocol);
  pen.Field(l4);
  out.Commit(pen.End());
}

}  // namespace

void WriteChronologicalLines(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                             Probe& probe) {
  FrameLines c{r, s, f, d, probe, {}};
  if (HasMacLine(c)) MacLine(c);
  if (HasIpxLine(c)) IpxLine(c);
  if (HasIpLine(c)) IpLine(c);
  if (HasIp6Line(c)) Ip6Line(c);
}

void WriteMacPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  FrameLines c{r, s, f, d, probe, {}};
  if (HasMacLine(c)) MacLine(c);
}

void WriteBroadcastLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d) {
  SilentProbe silent;
  FrameLines c{r, s, f, d, silent, {}};
  Broadcast(c);
}

void WriteIpxPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  FrameLines c{r, s, f, d, probe, {}};
  if (HasIpxLine(c)) IpxLine(c);
}

void WriteIpPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                     Probe& probe) {
  FrameLines c{r, s, f, d, probe, {}};
  if (HasIpLine(c)) IpLine(c);
}

void WriteIp6PairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  FrameLines c{r, s, f, d, probe, {}};
  if (HasIp6Line(c)) Ip6Line(c);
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
  } else if (e.kind == stats::DuplicateKind::Ip6) {
    OpenForRecord(r, s, rf::kIp6Dup);
    write(rf::kIp6Dup, {frame, number, e.senderIp, e.senderHw, e.stored});
    write(rf::kEvents, {"dup/IP6", e.senderIp, e.senderHw, e.stored});
  } else {
    write(rf::kHwDup, {frame, number, e.senderHw, e.l3Protocol, e.senderIp, e.stored});
    write(rf::kEvents, {"dup/MAC", e.senderHw, e.senderIp, e.stored});
  }
}

}  // namespace kv::reports
