// The chronological records: one MAC line per frame, and IPX, IP, IPv6 and broadcast lines when
// they apply.
#include <string>
#include <string_view>

#include "core/text.h"
#include "reports/report_lines.h"
#include "reports/reports.h"

namespace kv::reports {
namespace {

// The records the chronological lines of one frame come from.
struct FrameLineContext {
  ReportFileSet& reports;
  const SessionSettings& settings;
  const FrameRecord& frame;
  const DecodedFrame& decoded;
  Probe& probe;
};

bool IsOn(const FrameLineContext& c, int entry) { return c.reports.files[static_cast<std::size_t>(entry)].Mark == FileState::On; }

platform::TextWriter& Out(FrameLineContext& c, int entry) { return c.reports.out[static_cast<std::size_t>(entry)]; }

const std::string& Name(const FrameLineContext& c, int entry) { return c.reports.files[static_cast<std::size_t>(entry)].Name; }

// The separator set now, at most three characters, made the working one.
std::string_view TakeSeparator(FrameLineContext& c) {
  const std::string_view wanted = std::string_view(c.settings.CsvSeparator).substr(0, 3);
  std::string& current = c.reports.Separator;
  // Compared character by character: it is at most three of them.
  bool same = current.size() == wanted.size();
  for (std::size_t i = 0; same && i < wanted.size(); ++i) same = current[i] == wanted[i];
  if (!same) current.assign(wanted);
  return current;
}

// Frame number and length have at most 11 characters each.
constexpr std::size_t kNumbersRoom = 2 * 11;

// The frame number and length fields that begin every chronological line, written straight into
// the line.
void NumberFields(FrameLineContext& c, RecordPen& pen) {
  pen.Number(c.frame.FrameNumber);
  pen.Number(c.frame.FrameLength);
}

void WriteMacRecord(FrameLineContext& c, int entry, std::string_view separator) {
  const DecodedFrame& d = c.decoded;
  platform::TextWriter& out = Out(c, entry);
  constexpr std::size_t kRoom = RecordPen::RoomFor(kNumbersRoom + 17 + 4 + 17 + 9, 6);
  RecordPen pen(out.Reserve(kRoom), separator);
  NumberFields(c, pen);
  pen.Field(d.texts.MAC_DestinText);
  pen.Field(" << ");
  pen.Field(d.texts.MAC_SourceText);
  pen.Field(d.frame.L3_Protocol);
  out.Commit(pen.End());
}

void Broadcast(FrameLineContext& c) {
  const std::string_view separator = TakeSeparator(c);
  if (IsOn(c, rf::kBcasts)) WriteMacRecord(c, rf::kBcasts, separator);
}

}  // namespace

void WriteMacPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  FrameLineContext c{r, s, f, d, probe};
  if (!IsOn(c, rf::kMac1P)) return;
  TextBuffer text;
  if (c.probe.Watching()) c.probe.Stage(Compose(text, {"Writing: MAC conversation pair <", Name(c, rf::kMac1P), ">"}));
  WriteMacRecord(c, rf::kMac1P, TakeSeparator(c));
  if (IsBroadcast(d.kept.MAC_Destin) && !IsOn(d.frame.MAC_DestinAbsent)) Broadcast(c);
}

void WriteBroadcastLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d) {
  SilentProbe silent;
  FrameLineContext c{r, s, f, d, silent};
  Broadcast(c);
}

void WriteIpxPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  FrameLineContext c{r, s, f, d, probe};
  if (!IsOn(c, rf::kIpx1P) || !IsOn(d.frame.IPX_Flag)) return;
  TextBuffer text;
  if (c.probe.Watching()) c.probe.Stage(Compose(text, {"Writing: IPX conversation pair <", Name(c, rf::kIpx1P), "> ..."}));
  const std::string_view separator = TakeSeparator(c);
  platform::TextWriter& out = Out(c, rf::kIpx1P);
  const std::size_t room =
      RecordPen::RoomFor(kNumbersRoom + 8 + 1 + 17 + 4 + 8 + 1 + 17 + 9 + d.frame.L4_Protocol.size(), 11);
  RecordPen pen(out.Reserve(room), separator);
  NumberFields(c, pen);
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

void WriteIpPairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                     Probe& probe) {
  FrameLineContext c{r, s, f, d, probe};
  const bool arp = IsOn(d.frame.ARP_Flag);
  if (!IsOn(c, rf::kIp1P) || (!IsOn(d.frame.IP_Flag) && !arp)) return;
  TextBuffer text;
  if (c.probe.Watching()) c.probe.Stage(Compose(text, {"Writing: IP conversation pair <", Name(c, rf::kIp1P), "> ..."}));
  const std::string_view separator = TakeSeparator(c);
  // IP texts hold at most 15 characters: the column's 16 always keep them whole.
  const IpText15& destination = arp ? d.texts.ARP_TargetIpText : d.texts.IP_DestinText;
  const IpText15& source = arp ? d.texts.ARP_SenderIpText : d.texts.IP_SourceText;
  const std::string_view l4 = arp ? std::string_view("?") : d.frame.L4_Protocol;
  platform::TextWriter& out = Out(c, rf::kIp1P);
  const std::size_t room = RecordPen::RoomFor(kNumbersRoom + 15 + 4 + 15 + 9 + l4.size(), 7);
  RecordPen pen(out.Reserve(room), separator);
  NumberFields(c, pen);
  pen.Field(destination);
  pen.Field(" << ");
  pen.Field(source);
  pen.Field(d.frame.L3_Protocol);
  pen.Field(l4);
  out.Commit(pen.End());
}

void WriteIp6PairLine(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                      Probe& probe) {
  FrameLineContext c{r, s, f, d, probe};
  if (!IsOn(c, rf::kIp61P) || !IsOn(d.frame.IP6_Flag)) return;
  TextBuffer text;
  if (c.probe.Watching())
    c.probe.Stage(Compose(text, {"Writing: IPv6 conversation pair <", Name(c, rf::kIp61P), "> ..."}));
  const std::string_view separator = TakeSeparator(c);
  // The address texts are written whole.
  const std::string_view l4 = d.frame.L4_Protocol;
  platform::TextWriter& out = Out(c, rf::kIp61P);
  const std::size_t room = RecordPen::RoomFor(kNumbersRoom + 45 + 4 + 45 + 9 + l4.size(), 7);
  RecordPen pen(out.Reserve(room), separator);
  NumberFields(c, pen);
  pen.Field(d.texts.IP6_DestinText);
  pen.Field(" << ");
  pen.Field(d.texts.IP6_SourceText);
  pen.Field(d.frame.L3_Protocol);
  pen.Field(l4);
  out.Commit(pen.End());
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
