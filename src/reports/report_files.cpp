// The report file set: names and states, and the files that stay open while a trace file is read.
#include <string>
#include <string_view>
#include <vector>

#include "platform/shown_name.h"
#include "reports/report_lines.h"
#include "reports/reports.h"

namespace kv::reports {
namespace {

// The records a header block is written from.
struct HeaderContext {
  ReportFileSet& reports;
  const SessionSettings& settings;
};

// A file opened per trace file: its header block after the five banner lines.
struct OpenedFile {
  int entry;
  std::string_view spacer;
  std::string_view title;
  bool hasColumns;
  std::string_view gap;  // the line between title and columns
  std::vector<std::string_view> columns;
  // Opened at its first record of a trace file, not with the others: a trace without one leaves
  // the file untouched.
  bool onFirstRecord = false;
};

const std::vector<OpenedFile>& OpenedFiles() {
  static const std::vector<OpenedFile> files = {
      {rf::kEvents, " ", "Report: Events", false, "", {}},
      {rf::kMac1P, " ", "Report: MAC pairs / chronological order", true, " ",
       {"Frame #", "Frame Size", "MAC Destin", "<<", "MAC Source", "L3_Protocol"}},
      {rf::kIpx1P, "", "Report: IPX pairs / chronological order", true, "",
       {"Frame #", "Frame Size", "IPX Destin", ":", "MAC Destin", "<<", "IPX Source", ":", "MAC Source",
        "L3_Protocol", "L4_Protocol"}},
      {rf::kIp1P, "", "Report: IP pairs / chronological order", true, "",
       {"Frame #", "Frame Size", "IP Destin", "<<", "IP Source", "L3_Protocol", "L4_Protocol"}},
      {rf::kIp61P, "", "Report: IPv6 pairs / chronological order", true, "",
       {"Frame #", "Frame Size", "IPv6 Destin", "<<", "IPv6 Source", "L3_Protocol", "L4_Protocol"}},
      {rf::kHwDup, "", "Report: Duplicate MAC Addresses", true, "",
       {"Frame # (A)", "Frame # (B)", "MAC Address", "L3_Protocol", "L3_Addr 1", "L3_Addr 2"}},
      {rf::kIpDup, "", "Report: Duplicate IP Addresses", true, "",
       {"Frame # (A)", "Frame # (B)", "IP Address", "MAC Addr 1", "MAC Addr 2"}},
      {rf::kIp6Dup, "", "Report: Duplicate IPv6 Addresses", true, "",
       {"Frame # (A)", "Frame # (B)", "IPv6 Address", "MAC Addr 1", "MAC Addr 2"}, true},
      {rf::kBcasts, "", "Report: broadcasts / chronological order", true, "",
       {"Frame #", "Frame Size", "MAC Destin", "<<", "MAC Source", "L3_Protocol"}},
  };
  return files;
}

// The chronological record files, which --no-records leaves out.
bool IsRecordFile(int entry) {
  return entry == rf::kMac1P || entry == rf::kIpx1P || entry == rf::kIp1P || entry == rf::kIp61P ||
         entry == rf::kBcasts;
}

constexpr int kSummaryEntries[] = {rf::kMac1S, rf::kMac2P, rf::kIpx1S, rf::kIpx2P, rf::kIp1S,
                                   rf::kIp2P,  rf::kIp61S, rf::kIp62P, rf::kArp1T, rf::kNd1T};

void WriteHeader(const HeaderContext& c, const OpenedFile& f) {
  platform::TextWriter& out = c.reports.out[static_cast<std::size_t>(f.entry)];
  WriteBannerLines(out, f.spacer);
  out.WriteLine("Trace File: " + platform::ShownName(c.settings.CurrentTrace.Name));
  out.WriteLine("Report started: " + c.settings.DateTimeStamp);
  out.WriteLine(f.title);
  if (!f.hasColumns) return;
  out.WriteLine(f.gap);
  WriteFieldLine(out, c.reports.Separator, f.columns);
}

void OpenWithHeader(const HeaderContext& c, const OpenedFile& f) {
  ReportFileSet& r = c.reports;
  TraceFile& file = r.files[static_cast<std::size_t>(f.entry)];
  if (file.Mark != FileState::Off) return;
  platform::TextWriter& out = r.out[static_cast<std::size_t>(f.entry)];
  out.Open(file.Name);
  WriteHeader(c, f);
  // Closed and opened again so that the header is on disk before the first record. LAN events
  // are written through at once, so that none is lost however the program ends; the records of
  // the other files go in large chunks of whole lines.
  out.Close();
  const bool events =
      f.entry == rf::kEvents || f.entry == rf::kHwDup || f.entry == rf::kIpDup || f.entry == rf::kIp6Dup;
  out.Open(file.Name, events ? platform::TextWriter::Mode::WriteThrough : platform::TextWriter::Mode::Buffered);
  file.Mark = FileState::On;
}

}  // namespace

void WriteBannerLines(platform::TextWriter& out, std::string_view spacer) {
  out.WriteLine(spacer);
  out.WriteLine(kStarLine);
  out.WriteLine(spacer);
  out.WriteLine(kBanner);
  out.WriteLine(kVersionLine);
}

void InitReportFileSet(ReportFileSet& r, const SessionSettings& s) {
  static constexpr const char* kNames[rf::kCount] = {
      "",             "",             "K_MAC_1S.CSV", "K_MAC_1P.CSV", "K_MAC_2P.CSV", "K_IPX_1S.CSV",
      "K_IPX_1P.CSV", "K_IPX_2P.CSV", "K_IP__1S.CSV", "K_IP__1P.CSV", "K_IP__2P.CSV", "K_ARP_1T.CSV",
      "K_HW_DUP.CSV", "K_IP_DUP.CSV", "K_SRHOPS.CSV", "K_BCASTS.CSV", "K_IP6_1S.CSV", "K_IP6_1P.CSV",
      "K_IP6_2P.CSV", "K_ND_1T.CSV",  "K_IP6DUP.CSV", "K_SERVICE.CSV", "K_CONV.CSV", "K_TIME.CSV",
      "K_PROTO.CSV",  "K_STATION.CSV"};
  for (std::size_t i = 0; i < r.files.size(); ++i) r.files[i] = TraceFile{kNames[i], FileState::Off, 0, 0};
  r.files[rf::kTrace].Name = s.CurrentTrace.Name;
  r.files[rf::kEvents].Name = s.EventFileName;
  r.Separator = Cut(s.CsvSeparator, 3);
}

void OpenReportFiles(ReportFileSet& r, const SessionSettings& s) {
  const HeaderContext c{r, s};
  r.files[rf::kTrace].Name = s.CurrentTrace.Name;
  // Every run writes its own summaries again; "DON" only keeps one run from writing a report twice,
  // and all trace files of a run are opened before its summaries are written.
  for (int entry : kSummaryEntries)
    if (r.files[static_cast<std::size_t>(entry)].Mark == FileState::Done)
      r.files[static_cast<std::size_t>(entry)].Mark = FileState::Off;
  r.Separator = Cut(s.CsvSeparator, 3);
  for (const OpenedFile& f : OpenedFiles())
    if (!f.onFirstRecord && (IsOn(s.WriteRecords) || !IsRecordFile(f.entry))) OpenWithHeader(c, f);  // --no-records
}

void OpenForRecord(ReportFileSet& r, const SessionSettings& s, int entry) {
  r.Separator = Cut(s.CsvSeparator, 3);
  for (const OpenedFile& f : OpenedFiles())
    if (f.entry == entry) OpenWithHeader(HeaderContext{r, s}, f);
}

void CloseReportFiles(ReportFileSet& r) {
  for (const OpenedFile& f : OpenedFiles()) {
    TraceFile& file = r.files[static_cast<std::size_t>(f.entry)];
    if (file.Mark != FileState::On) continue;
    r.out[static_cast<std::size_t>(f.entry)].Close();
    file.Mark = FileState::Off;
  }
}

}  // namespace kv::reports
