// The summary reports written at the end of a run: one table row per report around a shared writer.
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/address_text.h"
#include "core/text.h"
#include "platform/shown_name.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "stats/conflicts.h"
#include "stats/nd.h"
#include "stats/stats.h"

namespace kv::reports {
namespace {

// The records the summaries are written from.
struct SummaryContext {
  // Not const: writing a report sets the working separator and the file's state.
  ReportFileSet& reports;
  const SessionSettings& settings;
  // Not const because SortByBytes works on the tables before a ranked report is written.
  Tables& tables;
  const SR_Statistics& sr;
  kv::LanKind LanKind;
  // Stepped after each data line and also handed to SortByBytes.
  Probe& probe;
};

// Selects the table in RowCount, FillOf and WriteRows. A new value needs a case in each of them;
// in WriteRows it would otherwise fall to the default and be written as a station list.
enum class Source {
  ArpTable,
  MacStations,
  MacPairs,
  IpxStations,
  IpxPairs,
  IpStations,
  IpPairs,
  Ip6Stations,
  Ip6Pairs,
  NdTable,
  RoutingHops
};

// When a report is written: its state is not "DON" and its table has entries, its state is not
// "DON" (headers only for an empty table), or the last trace read was Token Ring.
enum class When { NotDoneAndFilled, NotDone, TokenRing };

// One row describes a whole report, so that WriteSummaryReport needs no code of its own per
// report. A ranked report needs a source whose row function reads RankIndex, and an unranked one a
// source that walks its table in order.
struct SummaryReport {
  int entry;
  Source source;
  std::string_view title;
  bool capacityLine;      // "Supported: up to " the table's capacity
  std::string_view unit;  // after the capacity number
  int rankKind;           // SortByBytes kind; 0: table order and no "Sorted" line
  When when;
  // Must match, in number and order, the fields written by the row function of the source; a MAC
  // station line, for instance, has five: place, address and three counts.
  std::vector<std::string_view> columns;
};

// Built at the first call and kept. The order of the rows is the order in which the reports are
// written.
const std::vector<SummaryReport>& SummaryReports() {
  static const std::vector<SummaryReport> reports = {
      {rf::kArp1T, Source::ArpTable, "Report: ARP table", true, " ARP table entries", 0, When::NotDoneAndFilled,
       {"Count", "HW Address", "IP Address"}},
      {rf::kMac1S, Source::MacStations, "Report: MAC source station list", true, " MAC stations", 1,
       When::NotDoneAndFilled, {"MAC Station #", "MAC Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kMac2P, Source::MacPairs, "Report: MAC pairs / summary", true, " MAC pairs", 0, When::NotDoneAndFilled,
       {"Pair Count", "MAC (A)", "<>", "MAC (B)", "Frames (A>B)", "Frames (A<B)", "Bytes (A>B)", "Bytes (A<B) "}},
      {rf::kIpx1S, Source::IpxStations, "Report: IPX source station list", true, " IPX stations", 3,
       When::NotDoneAndFilled,
       {"IPX Station #", "IPX Address", ":", "MAC Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kIpx2P, Source::IpxPairs, "Report: IPX pairs / summary", true, " IPX pairs", 0, When::NotDone,
       {"Pair Count", "IPX (A)", ":", "MAC (A)", "<>", "IPX (B)", ":", "MAC (B)", "Frames (A>B)", "Frames (A<B)",
        "Bytes (A>B)", "Bytes (A<B)"}},
      {rf::kIp1S, Source::IpStations, "Report: IP source station list", true, " IP stations", 2,
       When::NotDoneAndFilled, {"IP Station #", "IP Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kIp2P, Source::IpPairs, "Report: IP pairs / summary", true, " IP pairs", 0, When::NotDone,
       {"Pair Count", "IP (A)", "<>", "IP (B)", "Frames (A>B)", "Frames (A<B)", "Bytes (A>B)", "Bytes (A<B)"}},
      {rf::kIp61S, Source::Ip6Stations, "Report: IPv6 source station list", true, " IPv6 stations", 4,
       When::NotDoneAndFilled, {"IPv6 Station #", "IPv6 Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kIp62P, Source::Ip6Pairs, "Report: IPv6 pairs / summary", true, " IPv6 pairs", 0, When::NotDone,
       {"Pair Count", "IPv6 (A)", "<>", "IPv6 (B)", "Frames (A>B)", "Frames (A<B)", "Bytes (A>B)", "Bytes (A<B)"}},
      {rf::kNd1T, Source::NdTable, "Report: ND table", true, " ND table entries", 0, When::NotDoneAndFilled,
       {"Count", "HW Address", "IPv6 Address", "VLAN"}},
      {rf::kSrHops, Source::RoutingHops, "Report: Token-Ring source routing hops", false, "", 0, When::TokenRing,
       {"NSB", "SRB", "ARB", "0 Hops", "1 Hop", "2 Hops", "3 Hops", "4 Hops", "5 Hops", "6 Hops", "7 Hops"}},
  };
  return reports;
}

std::string Num(std::int64_t n) { return IntToText(n); }

int RowCount(const SummaryContext& c, Source source) {
  const Tables& t = c.tables;
  switch (source) {
    case Source::ArpTable: return t.ARP_Tabl.TableCount();
    case Source::MacStations: return t.MAC_Addr.TableCount();
    case Source::MacPairs: return t.MAC_2P.TableCount();
    case Source::IpxStations: return t.IPX_Addr.TableCount();
    case Source::IpxPairs: return t.IPX_2P.TableCount();
    case Source::IpStations: return t.IP_Addr.TableCount();
    case Source::IpPairs: return t.IP__2P.TableCount();
    case Source::Ip6Stations: return t.IP6_Addr.TableCount();
    case Source::Ip6Pairs: return t.IP6_2P.TableCount();
    case Source::NdTable: return t.ND_Tabl.TableCount();
    // The hop counts form one fixed line, so this source never counts as empty.
    case Source::RoutingHops: return 1;
  }
  return 0;
}

// The capacity of the report's table and the frames it refused in this run.
struct Fill {
  int capacity;
  // Leads to a line in the header block only when above zero.
  std::int64_t refused;
};

Fill FillOf(const SummaryContext& c, Source source) {
  const Tables& t = c.tables;
  // Generic because the tables hold different entry types; it needs only the two members read
  // here.
  const auto of = [](const auto& table) { return Fill{table.TableCapacity, table.Refused}; };
  switch (source) {
    case Source::ArpTable: return of(t.ARP_Tabl);
    case Source::MacStations: return of(t.MAC_Addr);
    case Source::MacPairs: return of(t.MAC_2P);
    case Source::IpxStations: return of(t.IPX_Addr);
    case Source::IpxPairs: return of(t.IPX_2P);
    case Source::IpStations: return of(t.IP_Addr);
    case Source::IpPairs: return of(t.IP__2P);
    case Source::Ip6Stations: return of(t.IP6_Addr);
    case Source::Ip6Pairs: return of(t.IP6_2P);
    case Source::NdTable: return of(t.ND_Tabl);
    // This source has no table and its report has no capacity line, so the zeros below are not
    // printed.
    case Source::RoutingHops: break;
  }
  return {0, 0};
}

// One data line put together field by field, each field followed by the separator, and written
// whole; the line, its numbers and address texts live in buffers kept from line to line, so that
// a list of a million entries costs no allocation per line.
class LineWriter {
 public:
  // Keeps a reference to the output and a view of the separator; neither may go away or change
  // while lines are written.
  LineWriter(platform::TextWriter& out, std::string_view separator) : out_(out), separator_(separator) {}
  void Field(std::string_view text) {
    Put(text);
    Put(separator_);
  }
  void Number(std::int64_t n) {
    // The digits go straight into the line. 20 characters are enough for any 64-bit number: the
    // smallest, -9223372036854775808, takes exactly that many. The end pointer minus the start of
    // the line is the new length.
    n_ = static_cast<std::size_t>(std::to_chars(line_.data() + n_, line_.data() + n_ + 20, n).ptr - line_.data());
    Put(separator_);
  }
  void MacAddress(const Mac& octets) {
    // The text buffer is overwritten by the next address, which is harmless because Field copies
    // it into the line at once; a line can so hold two addresses.
    AssignMacText(mac_, octets);
    Field(mac_);
  }
  void IpAddress(const Ip4& octets) {
    AssignIpText(ip_, octets);
    Field(ip_);
  }
  void Network(const Ip4& octets) {
    AssignNetText(net_, octets);
    Field(net_);
  }
  void Ip6Address(const Ip6& octets) {
    AssignIp6Text(ip6_, octets);
    Field(ip6_);
  }
  void PairKey(const PairSide& side) {
    // Shares its buffer with PairNode and MacAddress, so each text must be in the line before the
    // next is made.
    stats::AssignPairKeyText(mac_, side);
    Field(mac_);
  }
  void PairNode(const PairSide& side) {
    stats::AssignPairNodeText(mac_, side);
    Field(mac_);
  }
  void End() {
    // Ends the line, hands it over in one piece and sets the length back to zero; without the
    // reset the next line would repeat this one.
    Put("\r\n");
    out_.Write({line_.data(), n_});
    n_ = 0;
  }

 private:
  // A line holds at most 12 fields of at most 20 characters, or 8 fields of which two IPv6
  // addresses of at most 45, each with a separator of at most 3.
  void Put(std::string_view text) {
    if (text.empty()) return;  // an empty separator (-S:) may have no characters at all
    // The room is not checked here, so the limits above must hold. Twelve fields of 20 with
    // separators of 3 take 276 bytes; two addresses of 45 and six fields of 20 take 234. Both fit
    // in 512 with CR LF. A longer kind of line needs a new sum.
    std::memcpy(line_.data() + n_, text.data(), text.size());
    n_ += text.size();
  }
  platform::TextWriter& out_;
  std::string_view separator_;
  std::array<char, 512> line_{};
  std::size_t n_ = 0;
  MacText17 mac_;
  IpText15 ip_;
  NetText8 net_;
  Ip6Text45 ip6_;
};

// Place k of the ranking: the address columns, then the counts of the entry at that place.
void StationRow(const SummaryContext& c, Source source, int k, LineWriter& w) {
  const int e = c.tables.RankIndex[static_cast<std::size_t>(k)];
  w.Number(k);
  const StationEntry* entry = nullptr;
  if (source == Source::MacStations) {
    entry = &c.tables.MAC_Addr[e];
    w.MacAddress(entry->Address);
  } else if (source == Source::IpxStations) {
    entry = &c.tables.IPX_Addr[e];
    w.Network(entry->Network);
    w.Field(":");
    w.MacAddress(entry->Address);
  } else {
    // For IP stations the address is held in Network, the field that holds the network number for
    // IPX.
    entry = &c.tables.IP_Addr[e];
    w.IpAddress(entry->Network);
  }
  w.Number(entry->FramesTx);
  w.Number(entry->BytesTx);
  w.Number(entry->GigaBytesTx);
}

// Writes 8 fields for MAC and IP pairs and 12 for IPX, where each side gains a colon and a node
// address. These numbers match the headings of the three reports.
void PairRow(const PairEntry& e, int k, bool ipx, LineWriter& w) {
  w.Number(k);
  w.PairKey(e.A);
  if (ipx) {
    w.Field(":");
    w.PairNode(e.A);
  }
  w.Field("<>");
  w.PairKey(e.B);
  if (ipx) {
    w.Field(":");
    w.PairNode(e.B);
  }
  w.Number(e.FramesAtoB);
  w.Number(e.FramesBtoA);
  w.Number(e.BytesAtoB);
  w.Number(e.BytesBtoA);
}

void Ip6StationRow(const SummaryContext& c, int k, LineWriter& w) {
  // The IPv6 stations have their own entry type and so their own row function, but they use the
  // same RankIndex, sorted for kind 4.
  const Ip6StationEntry& entry = c.tables.IP6_Addr[c.tables.RankIndex[static_cast<std::size_t>(k)]];
  w.Number(k);
  w.Ip6Address(entry.Address);
  w.Number(entry.FramesTx);
  w.Number(entry.BytesTx);
  w.Number(entry.GigaBytesTx);
}

// The counterpart of PairRow for IPv6, whose sides are plain addresses without separate key and
// node texts.
void Ip6PairRow(const Ip6PairEntry& e, int k, LineWriter& w) {
  w.Number(k);
  w.Ip6Address(e.A);
  w.Field("<>");
  w.Ip6Address(e.B);
  w.Number(e.FramesAtoB);
  w.Number(e.FramesBtoA);
  w.Number(e.BytesAtoB);
  w.Number(e.BytesBtoA);
}

void HopRow(const SR_Statistics& sr, LineWriter& w) {
  w.Number(sr.SR_TypeCount[kSrNsb]);
  w.Number(sr.SR_TypeCount[kSrSrb]);
  w.Number(sr.SR_TypeCount[kSrArb]);
  // The headings name 0 to 7 hops, so the array must have eight elements for the line to match
  // them.
  for (std::uint32_t hops : sr.SR_HopCount) w.Number(hops);
}

// The data lines of a report, in its order, with the ESC check after each.
void WriteRows(const SummaryContext& c, Source source, LineWriter& w) {
  // Each line passes through here: its fields, its end, then the probe. The probe comes last so
  // that no half-built line is waiting in the writer when it is stepped.
  const auto line = [&](auto&& fields) {
    fields();
    w.End();
    c.probe.Step();
  };
  switch (source) {
    case Source::ArpTable: {
      int k = 0;
      for (const ArpEntry& e : c.tables.ARP_Tabl.entries)
        line([&] {
          // The count is raised before it is written, so the first entry is 1.
          w.Field(TwoDigits(static_cast<std::uint16_t>(++k)));
          w.MacAddress(e.HwAddress);
          w.IpAddress(e.IpAddress);
        });
      return;
    }
    case Source::MacPairs:
    case Source::IpxPairs:
    case Source::IpPairs: {
      // The three pair tables share one type, so this binds a reference to the chosen table and
      // copies nothing.
      const auto& table = source == Source::MacPairs ? c.tables.MAC_2P
                          : source == Source::IpxPairs ? c.tables.IPX_2P
                                                       : c.tables.IP__2P;
      for (int k = 1; k <= table.TableCount(); ++k)
        line([&] { PairRow(table[k], k, source == Source::IpxPairs, w); });
      return;
    }
    case Source::Ip6Stations:
      // Here k is a place in the ranking, not an entry number; the pair reports below use k as
      // both.
      for (int k = 1; k <= c.tables.IP6_Addr.TableCount(); ++k) line([&] { Ip6StationRow(c, k, w); });
      return;
    case Source::Ip6Pairs:
      for (int k = 1; k <= c.tables.IP6_2P.TableCount(); ++k) line([&] { Ip6PairRow(c.tables.IP6_2P[k], k, w); });
      return;
    case Source::NdTable: {
      // The VLAN column holds the innermost VLAN id, and nothing for an untagged binding.
      int k = 0;
      // Lives outside the lambda because NumberText puts its digits into it; Field copies them
      // before the next entry reuses the buffer.
      std::array<char, 24> vlan;
      for (const NdEntry& e : c.tables.ND_Tabl.entries)
        line([&] {
          w.Field(TwoDigits(static_cast<std::uint16_t>(++k)));
          w.MacAddress(e.HwAddress);
          w.Ip6Address(e.Address);
          const int id = stats::InnermostVlan(e.Domain);
          // A negative id stands for no VLAN. The empty field still gets its separator, so the
          // line keeps its four columns.
          w.Field(id < 0 ? std::string_view{} : NumberText(vlan, id));
        });
      return;
    }
    case Source::RoutingHops: line([&] { HopRow(c.sr, w); }); return;
    default: {
      // The three remaining station tables. The table serves only for the row count, as StationRow
      // finds the entry itself through the ranking.
      const auto& table = source == Source::MacStations   ? c.tables.MAC_Addr
                          : source == Source::IpxStations ? c.tables.IPX_Addr
                                                          : c.tables.IP_Addr;
      for (int k = 1; k <= table.TableCount(); ++k) line([&] { StationRow(c, source, k, w); });
    }
  }
}

bool Due(const SummaryContext& c, const SummaryReport& r) {
  const bool done = c.reports.files[static_cast<std::size_t>(r.entry)].Mark == FileState::Done;
  switch (r.when) {
    // An empty table gives no file at all here, while NotDone below writes the header block even
    // with no rows.
    case When::NotDoneAndFilled: return !done && RowCount(c, r.source) > 0;
    case When::NotDone: return !done;
    // Does not look at the Done mark, in keeping with WriteSummaryReport, which never sets it for
    // this report.
    case When::TokenRing: return c.LanKind == kv::LanKind::TokenRing || c.reports.TokenRingInRun;
  }
  return false;
}

// The header block of a summary: every trace file marked for the run, then what the list holds.
void SummaryHeader(const SummaryContext& c, platform::TextWriter& out, const SummaryReport& r) {
  const SessionSettings& s = c.settings;
  WriteBannerLines(out, " ");
  // The trace list is used from index 1, and entries not marked On are passed over.
  for (int i = 1; i <= s.TraceCount; ++i) {
    const TraceFile& t = s.TraceList[static_cast<std::size_t>(i)];
    if (t.Mark == FileState::On) out.WriteLine("Trace File: " + platform::ShownName(t.Name));
  }
  out.WriteLine("Report started: " + s.DateTimeStamp);
  out.WriteLine(r.title);
  if (r.capacityLine) {
    const Fill fill = FillOf(c, r.source);
    // The unit begins with a blank, so a capacity of 500 reads "Supported: up to 500 MAC
    // stations".
    out.WriteLine("Supported: up to " + Num(fill.capacity) + std::string(r.unit));
    if (fill.refused > 0) out.WriteLine("Table full: " + Num(fill.refused) + " frame(s) not counted");
  }
  // The same condition decides in WriteSummaryReport whether the table is sorted, so the line and
  // the order of the rows agree.
  if (r.rankKind > 0) out.WriteLine("Sorted: by bytes (Tx)");
  out.WriteLine(" ");
}

void WriteSummaryReport(SummaryContext& c, const SummaryReport& r) {
  c.reports.Separator = Cut(c.settings.CsvSeparator, 3);
  if (!Due(c, r)) return;
  // Must come directly before this report's own rows, after any other ranked report is finished,
  // because the next sort replaces the shared ranking. A report that is not due has already
  // returned and costs no sort.
  if (r.rankKind > 0) stats::SortByBytes(c.tables, r.rankKind, c.probe);
  TraceFile& file = c.reports.files[static_cast<std::size_t>(r.entry)];
  platform::TextWriter out;
  out.Open(file.Name);
  SummaryHeader(c, out, r);
  WriteFieldLine(out, c.reports.Separator, r.columns);
  // Holds a view of the working separator, which must stay unchanged until the rows are written.
  LineWriter w(out, c.reports.Separator);
  WriteRows(c, r.source, w);
  out.Close();
  // Marked only after the file is closed. OpenReportFiles turns Done back to Off, so the next run
  // writes the report again.
  if (r.when != When::TokenRing) file.Mark = FileState::Done;
}

}  // namespace

void WriteAllSummaryReports(ReportFileSet& reports, const SessionSettings& s, Tables& t, const SR_Statistics& sr,
                            LanKind lan, Probe& probe) {
  SummaryContext c{reports, s, t, sr, lan, probe};
  // One after the other, since the reports share the ranking and the working separator.
  for (const SummaryReport& r : SummaryReports()) WriteSummaryReport(c, r);
}

}  // namespace kv::reports
