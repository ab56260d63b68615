// The chronological records: one MAC line per frame, and IPX, IP, IPv6 and broadcast lines when
// they apply.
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
  const DecodedFrame& decoded;
  Probe& probe;
  const LineStart& start;
};

bool IsOn(const ReportFileSet& r, int entry) { return r.files[static_cast<std::size_t>(entry)].Mark == FileState::On; }

platform::TextWriter& Out(FrameLines& c, int entry) { return c.reports.out[static_cast<std::size_t>(entry)]; }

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

// A frame to all stations also has its line in the broadcast file.
bool HasBroadcastLine(const ReportFileSet& r, const DecodedFrame& d) {
  return IsOn(r, rf::kBcasts) && IsBroadcast(d.kept.MAC_Destin) && !IsOn(d.frame.MAC_DestinAbsent);
}

void MacLine(FrameLines& c) {
  const DecodedFrame& d = c.decoded;
  if (c.probe.Watching()) Announce(c, "MAC", rf::kMac1P, ">");
  platform::TextWriter& out = Out(c, rf::kMac1P);
  char* const line = out.Reserve(RoomAfterStart(17 + 4 + 17 + 9, 4));
  RecordPen pen(line, c.start);
  pen.Field(d.texts.MAC_DestinText);
  pen.Field(" << ");
  pen.Field(d.texts.MAC_SourceText);
  pen.Field(d.frame.L3_Protocol);
  char* const end = pen.End();
  // The broadcast line is the MAC line, copied while it is still in the MAC file's buffer.
  if (HasBroadcastLine(c.reports, d))
    Out(c, rf::kBcasts).Write(std::string_view(line, static_cast<std::size_t>(end - line)));
  out.Commit(end);
}

void IpxLine(FrameLines& c) {
  const DecodedFrame& d = c.decoded;
  if (c.probe.Watching()) Announce(c, "IPX", rf::kIpx1P, "> ...");
  platform::TextWriter& out = Out(c, rf::kIpx1P);
  const std::size_t room = RoomAfterStart(8 + 1 + 17 + 4 + 8 + 1 + 17 + 9 + d.frame.L4_Protocol.size(), 9);
  RecordPen pen(out.Reserve(room), c.start);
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
  RecordPen pen(out.Reserve(RoomAfterStart(15 + 4 + 15 + 9 + l4.size(), 5)), c.start);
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
  RecordPen pen(out.Reserve(RoomAfterStart(45 + 4 + 45 + 9 + l4.size(), 5)), c.start);
  pen.Field(d.texts.IP6_DestinText);
  pen.Field(" << ");
  pen.Field(d.texts.IP6_SourceText);
  pen.Field(d.frame.L3_Protocol);
  pen.Field(l4);
  out.Commit(pen.End());
}

// The lines a frame has, as a set of ChronologicalLines: the files' marks and the frame's flags taken together.
unsigned LinesOf(const ReportFileSet& r, const FrameFields& f) {
  const auto on = [](bool b) { return static_cast<unsigned>(b); };
  return on(IsOn(r, rf::kMac1P)) * kMacLine | (on(IsOn(r, rf::kIpx1P)) & on(IsOn(f.IPX_Flag))) * kIpxLine |
         (on(IsOn(r, rf::kIp1P)) & (on(IsOn(f.IP_Flag)) | on(IsOn(f.ARP_Flag)))) * kIpLine |
         (on(IsOn(r, rf::kIp61P)) & on(IsOn(f.IP6_Flag))) * kIp6Line;
}

}  // namespace

// The lines of `asked` that the frame has, with the start made once for all of them.
void WriteChronologicalLines(ReportFileSet& r, const SessionSettings& s, const FrameRecord& f, const DecodedFrame& d,
                             Probe& probe, unsigned asked) {
  const unsigned lines = LinesOf(r, d.frame) & asked;
  if (lines == 0) return;
  const LineStart start(s.CsvSeparator, f.FrameNumber, f.FrameLength);
  FrameLines c{r, d, probe, start};
  if (lines & kMacLine) MacLine(c);
  if (lines & kIpxLine) IpxLine(c);
  if (lines & kIpLine) IpLine(c);
  if (lines & kIp6Line) Ip6Line(c);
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
