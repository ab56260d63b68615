// The IPv6 report files K_IP6_1P.CSV, K_IP6_1S.CSV and K_IP6_2P.CSV from frames filled by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/address_text.h"
#include "reports/report_lines.h"
#include "reports/report_test_support.h"
#include "stats/storage.h"

namespace kv::test {
namespace {

// Feeds hand-made IPv6 frames to the station and pair tables and to the chronological report, then
// compares the written files with literal lines. One helper stands in for the decoders, and the
// frame number and tables held in the program carry over from call to call. Each test sets the
// table capacity and opens the files before its first frame, and closes them before the summaries
// are written from the filled tables.
const std::string kStars = "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";

// The bytes between the second and the last stay zero, so the text form shortens them:
// Address(0xfe, 1) reads fe80::1 and Address(0x20, 2) reads 2080::2.
Ip6 Address(std::uint8_t first, std::uint8_t last) {
  Ip6 a{};
  a[0] = first;
  a[1] = 0x80;
  a[15] = last;
  return a;
}

// An IPv6 frame as the decoders leave it, through the IPv6 table steps and its chronological line.
void Ip6Frame(Program& p, int length, const Ip6& destination, const Ip6& source, std::string_view l4) {
  FrameRecord& f = p.run.frame;
  DecodedFrame& d = p.run.decoded;
  // Clearing the decoded frame keeps fields of the previous call out of this one; the frame record
  // is not cleared, because its number counts on from call to call.
  d = DecodedFrame{};
  f.FrameNumber += 1;
  f.FrameLength = length;
  f.SliceLength = length;
  d.frame.IP6_Flag = Switch::On;
  d.frame.L3_Protocol = "IPv6";
  d.frame.L4_Protocol = l4;
  d.frame.IP6_Destin = destination;
  d.frame.IP6_Source = source;
  AssignIp6Text(d.texts.IP6_DestinText, destination);
  AssignIp6Text(d.texts.IP6_SourceText, source);
  stats::SilentTableObserver o;
  stats::LookUpIp6Addr(p.run.tables, f, d, o);
  stats::LookUpIp62P(p.run.tables, f, d, o);
  reports::WriteChronologicalLines(p.run.reports, p.settings, f, d, o, reports::kIp6Line);
}

// The data lines of a report: those that begin with a digit.
int Records(const std::string& text) {
  int n = 0;
  // Header and column lines begin with a blank, a star or a letter and add nothing; the test for
  // an empty line must come before line[0] is looked at.
  for (const std::string& line : Lines(text)) n += !line.empty() && line[0] >= '0' && line[0] <= '9';
  return n;
}

std::vector<std::string> Header(std::string_view spacer, std::vector<std::string> tail) {
  std::vector<std::string> lines = {std::string(spacer), kStars, std::string(spacer), std::string(reports::kBanner),
                                    "Korvantel v1.13", "Trace File: T.ENF", "Report started: 1997-03-05 14:07:09"};
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

TEST(Ip6Reports, ChronologicalLinesRankedStationsAndPairs) {
  ReportProgram rp({"-S:,"});
  Program& p = rp.p();
  stats::SetTableCapacity(p.run.tables, p.settings.TableCapacity);
  reports::OpenReportFiles(p);
  const Ip6 router = Address(0xfe, 1), host = Address(0x20, 2);
  const Ip6 mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 1};
  // fe80::1 sends 1514 + 74 = 1588 bytes in two frames, the mapped address 90 and 2080::2 86,
  // which gives the ranking below. The first frame's destination becomes side A of its pair, so
  // that frame counts as A<B with 86 bytes.
  Ip6Frame(p, 86, router, host, "ICMPv6");
  Ip6Frame(p, 1514, host, router, "TCP");
  Ip6Frame(p, 90, router, mapped, "UDP");
  Ip6Frame(p, 74, host, router, "TCP");
  reports::CloseReportFiles(p);
  reports::WriteAllSummaryReports(p);

  EXPECT_EQ(Lines(rp.dir.Read("K_IP6_1P.CSV")),
            Header("", {"Report: IPv6 pairs / chronological order", "",
                        "Frame #,Frame Size,IPv6 Destin,<<,IPv6 Source,L3_Protocol,L4_Protocol,",
                        "1,86,fe80::1, << ,2080::2,IPv6,ICMPv6,", "2,1514,2080::2, << ,fe80::1,IPv6,TCP,",
                        "3,90,fe80::1, << ,::ffff:10.0.0.1,IPv6,UDP,", "4,74,2080::2, << ,fe80::1,IPv6,TCP,"}));
  const auto summary = [](std::vector<std::string> tail) { return Header(" ", std::move(tail)); };
  EXPECT_EQ(Lines(rp.dir.Read("K_IP6_1S.CSV")),
            summary({"Report: IPv6 source station list", "Supported: up to 1024 IPv6 stations", "Sorted: by bytes (Tx)",
                     " ", "IPv6 Station #,IPv6 Address,Frames (Tx),Bytes (Tx),GigaBytes (Tx),", "1,fe80::1,2,1588,0,",
                     "2,::ffff:10.0.0.1,1,90,0,", "3,2080::2,1,86,0,"}));
  EXPECT_EQ(Lines(rp.dir.Read("K_IP6_2P.CSV")),
            summary({"Report: IPv6 pairs / summary", "Supported: up to 1024 IPv6 pairs", " ",
                     "Pair Count,IPv6 (A),<>,IPv6 (B),Frames (A>B),Frames (A<B),Bytes (A>B),Bytes (A<B),",
                     "1,fe80::1,<>,2080::2,2,1,1588,86,", "2,fe80::1,<>,::ffff:10.0.0.1,0,1,0,90,"}));
}

// A table full at -T:64: the frames of new addresses are refused and said so after the capacity line.
TEST(Ip6Reports, FullTablesSayHowManyFramesTheyRefused) {
  ReportProgram rp({"-T:64"});
  Program& p = rp.p();
  stats::SetTableCapacity(p.run.tables, p.settings.TableCapacity);
  reports::OpenReportFiles(p);
  // The frames share one destination and differ in source, so each brings a new station and a new
  // pair: 64 fit and 3 are refused in both tables. Lengths rise with k, so the last source taken,
  // k = 64 or 0x40, has the most bytes, 164.
  for (int k = 1; k <= 67; ++k) Ip6Frame(p, 100 + k, Address(0x20, 0), Address(0x20, static_cast<std::uint8_t>(k)), "UDP");
  reports::CloseReportFiles(p);
  reports::WriteAllSummaryReports(p);
  EXPECT_EQ(Records(rp.dir.Read("K_IP6_1P.CSV")), 67) << "every frame has its chronological line";
  for (const auto& [file, unit] : {std::pair{"K_IP6_1S.CSV", "stations"}, std::pair{"K_IP6_2P.CSV", "pairs"}}) {
    const std::vector<std::string> lines = Lines(rp.dir.Read(file));
    const auto at = std::find(lines.begin(), lines.end(), std::string("Supported: up to 64 IPv6 ") + unit);
    ASSERT_NE(at, lines.end()) << file;
    EXPECT_EQ(*(at + 1), "Table full: 3 frame(s) not counted") << file;
    EXPECT_EQ(Records(rp.dir.Read(file)), 64) << file;
  }
  // The station ranked first is the last one the table took.
  EXPECT_EQ(Lines(rp.dir.Read("K_IP6_1S.CSV"))[13], "1;2080::40;1;164;0;");
}

}  // namespace
}  // namespace kv::test
