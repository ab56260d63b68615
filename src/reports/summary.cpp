// The summary reports written at the end of a run: one table row per report around a shared writer.
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "stats/stats.h"

namespace kv::reports {
namespace {

// The records the summaries are written from.
struct Program {
  ReportFileSet& reports;
  const SessionSettings& settings;
  Tables& tables;
  const SR_Statistics& sr;
  kv::LanKind LanKind;
  Probe& probe;
};

enum class Source { ArpTable, MacStations, MacPairs, IpxStations, IpxPairs, IpStations, IpPairs, RoutingHops };

// When a report is written: its state is not "DON" and its table has entries, its state is not
// "DON" (headers only for an empty table), or the last trace read was Token Ring.
enum class When { NotDoneAndFilled, NotDone, TokenRing };

struct SummaryReport {
  int entry;
  Source source;
  std::string_view title;
  int capacity;           // 0: no capacity line
  std::string_view unit;  // after the capacity number
  int rankKind;           // SortByBytes kind; 0: table order and no "Sorted" line
  When when;
  std::vector<std::string_view> columns;
};

const std::vector<SummaryReport>& SummaryReports() {
  constexpr int kArp = decltype(Tables::ARP_Tabl)::TableCapacity;
  constexpr int kStations = decltype(Tables::MAC_Addr)::TableCapacity;
  constexpr int kPairs = decltype(Tables::MAC_2P)::TableCapacity;
  static const std::vector<SummaryReport> reports = {
      {rf::kArp1T, Source::ArpTable, "Report: ARP table", kArp, " ARP table entries", 0, When::NotDoneAndFilled,
       {"Count", "HW Address", "IP Address"}},
      {rf::kMac1S, Source::MacStations, "Report: MAC source station list", kStations, " MAC stations", 1,
       When::NotDoneAndFilled, {"MAC Station #", "MAC Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kMac2P, Source::MacPairs, "Report: MAC pairs / summary", kPairs, " MAC pairs", 0, When::NotDoneAndFilled,
       {"Pair Count", "MAC (A)", "<>", "MAC (B)", "Frames (A>B)", "Frames (A<B)", "Bytes (A>B)", "Bytes (A<B) "}},
      {rf::kIpx1S, Source::IpxStations, "Report: IPX source station list", kStations, " IPX stations", 3,
       When::NotDoneAndFilled,
       {"IPX Station #", "IPX Address", ":", "MAC Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kIpx2P, Source::IpxPairs, "Report: IPX pairs / summary", kPairs, " IPX pairs", 0, When::NotDone,
       {"Pair Count", "IPX (A)", ":", "MAC (A)", "<>", "IPX (B)", ":", "MAC (B)", "Frames (A>B)", "Frames (A<B)",
        "Bytes (A>B)", "Bytes (A<B)"}},
      {rf::kIp1S, Source::IpStations, "Report: IP source station list", kStations, " IP stations", 2,
       When::NotDoneAndFilled, {"IP Station #", "IP Address", "Frames (Tx)", "Bytes (Tx)", "GigaBytes (Tx)"}},
      {rf::kIp2P, Source::IpPairs, "Report: IP pairs / summary", kPairs, " IP pairs", 0, When::NotDone,
       {"Pair Count", "IP (A)", "<>", "IP (B)", "Frames (A>B)", "Frames (A<B)", "Bytes (A>B)", "Bytes (A<B)"}},
      {rf::kSrHops, Source::RoutingHops, "Report: Token-Ring source routing hops", 0, "", 0, When::TokenRing,
       {"NSB", "SRB", "ARB", "0 Hops", "1 Hop", "2 Hops", "3 Hops", "4 Hops", "5 Hops", "6 Hops", "7 Hops"}},
  };
  return reports;
}

std::string Num(std::int64_t n) { return IntToText(n); }

int RowCount(const Program& p, Source source) {
  const Tables& t = p.tables;
  switch (source) {
    case Source::ArpTable: return t.ARP_Tabl.TableCount();
    case Source::MacStations: return t.MAC_Addr.TableCount();
    case Source::MacPairs: return t.MAC_2P.TableCount();
    case Source::IpxStations: return t.IPX_Addr.TableCount();
    case Source::IpxPairs: return t.IPX_2P.TableCount();
    case Source::IpStations: return t.IP_Addr.TableCount();
    case Source::IpPairs: return t.IP__2P.TableCount();
    case Source::RoutingHops: return 1;
  }
  return 0;
}

// Place k of the ranking: the address columns, then the counts of the entry at that place.
std::vector<std::string> StationRow(const Program& p, Source source, int k) {
  const int e = p.tables.RankIndex[static_cast<std::size_t>(k)];
  std::vector<std::string> row{Num(k)};
  const StationEntry* entry = nullptr;
  if (source == Source::MacStations) {
    row.push_back(stats::AddressText(p.tables, "MAC", 6, e));
    entry = &p.tables.MAC_Addr[e];
  } else if (source == Source::IpxStations) {
    row.insert(row.end(), {stats::AddressText(p.tables, "IPX", 4, e), ":", stats::AddressText(p.tables, "IPX", 6, e)});
    entry = &p.tables.IPX_Addr[e];
  } else {
    row.push_back(stats::AddressText(p.tables, "IP", 4, e));
    entry = &p.tables.IP_Addr[e];
  }
  row.insert(row.end(), {Num(entry->FramesTx), Num(entry->BytesTx), Num(entry->GigaBytesTx)});
  return row;
}

std::vector<std::string> PairRow(const PairEntry& e, int k, bool ipx) {
  std::vector<std::string> row{Num(k), e.KeyA};
  if (ipx) row.insert(row.end(), {":", e.NodeA});
  row.insert(row.end(), {"<>", e.KeyB});
  if (ipx) row.insert(row.end(), {":", e.NodeB});
  row.insert(row.end(), {Num(e.FramesAtoB), Num(e.FramesBtoA), Num(e.BytesAtoB), Num(e.BytesBtoA)});
  return row;
}

std::vector<std::string> HopRow(const SR_Statistics& sr) {
  std::vector<std::string> row{Num(sr.SR_TypeCount[kSrNsb]), Num(sr.SR_TypeCount[kSrSrb]),
                               Num(sr.SR_TypeCount[kSrArb])};
  for (std::uint32_t hops : sr.SR_HopCount) row.push_back(Num(hops));
  return row;
}

std::vector<std::string> Row(const Program& p, Source source, int k) {
  switch (source) {
    case Source::ArpTable:
      return {TwoDigits(static_cast<std::uint16_t>(k)), stats::AddressText(p.tables, "ARP", 6, k),
              stats::AddressText(p.tables, "ARP", 4, k)};
    case Source::MacPairs: return PairRow(p.tables.MAC_2P[k], k, false);
    case Source::IpxPairs: return PairRow(p.tables.IPX_2P[k], k, true);
    case Source::IpPairs: return PairRow(p.tables.IP__2P[k], k, false);
    case Source::RoutingHops: return HopRow(p.sr);
    default: return StationRow(p, source, k);
  }
}

bool Due(const Program& p, const SummaryReport& r) {
  const bool done = p.reports.files[static_cast<std::size_t>(r.entry)].Mark == FileState::Done;
  switch (r.when) {
    case When::NotDoneAndFilled: return !done && RowCount(p, r.source) > 0;
    case When::NotDone: return !done;
    case When::TokenRing: return p.LanKind == kv::LanKind::TokenRing || p.reports.TokenRingInRun;
  }
  return false;
}

// The header block of a summary: every trace file marked for the run, then what the list holds.
void SummaryHeader(const Program& p, platform::TextWriter& out, const SummaryReport& r) {
  const SessionSettings& s = p.settings;
  WriteBannerLines(out, " ");
  for (int i = 1; i <= s.TraceCount; ++i) {
    const TraceFile& t = s.TraceList[static_cast<std::size_t>(i)];
    if (t.Mark == FileState::On) out.WriteLine("Trace File: " + t.Name);
  }
  out.WriteLine("Report started: " + s.DateTimeStamp);
  out.WriteLine(r.title);
  if (r.capacity > 0) out.WriteLine("Supported: up to " + Num(r.capacity) + std::string(r.unit));
  if (r.rankKind > 0) out.WriteLine("Sorted: by bytes (Tx)");
  out.WriteLine(" ");
}

void WriteSummaryReport(Program& p, const SummaryReport& r) {
  p.reports.Separator = Cut(p.settings.CsvSeparator, 3);
  if (!Due(p, r)) return;
  if (r.rankKind > 0) stats::SortByBytes(p.tables, r.rankKind, p.probe);
  TraceFile& file = p.reports.files[static_cast<std::size_t>(r.entry)];
  platform::TextWriter out;
  out.Open(file.Name);
  SummaryHeader(p, out, r);
  WriteFieldLine(out, p.reports.Separator, r.columns);
  const int rows = RowCount(p, r.source);
  for (int k = 1; k <= rows; ++k) {
    WriteCsvLine(out, p.reports.Separator, Row(p, r.source, k));
    p.probe.Step();
  }
  out.Close();
  if (r.when != When::TokenRing) file.Mark = FileState::Done;
}

}  // namespace

void WriteAllSummaryReports(ReportFileSet& reports, const SessionSettings& s, Tables& t, const SR_Statistics& sr,
                            LanKind lan, Probe& probe) {
  Program p{reports, s, t, sr, lan, probe};
  for (const SummaryReport& r : SummaryReports()) WriteSummaryReport(p, r);
}

}  // namespace kv::reports
