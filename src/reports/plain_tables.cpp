// K_TIME.CSV and K_PROTO.CSV: the traffic over time and the protocol mix as plain CSV tables.
#include "reports/plain_tables.h"

#include <ctime>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "platform/text_writer.h"

namespace kv::reports {
namespace {

// A CSV field as written, followed by the separator as in every report file: quoted when it
// holds the separator, a quote or a line end.
void AppendField(std::string& line, std::string_view text, std::string_view separator) {
  // The test for an empty separator must come first: find of an empty text succeeds at position 0,
  // so without it every field would be quoted. With ";" as separator, a;b is written as "a;b"
  // while a,b stays bare.
  const bool quoted = (!separator.empty() && text.find(separator) != std::string_view::npos) ||
                      text.find_first_of("\"\r\n") != std::string_view::npos;
  if (!quoted) {
    line += text;
  } else {
    line += '"';
    for (const char c : text) {
      // A quote inside a quoted field is doubled, so that a"b becomes "a""b" and a reader does not
      // take it for the end of the field.
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += separator;
}

// Owns one output file from construction to Finish: the constructor opens it, each Row appends one
// line, and Finish must be the last call, since nothing else here commits the file.
class PlainTable {
 public:
  PlainTable(const std::string& name, std::string_view separator) : name_(name), separator_(separator) {
    file_.Open(name);
  }
  void Row(const std::vector<std::string>& fields) {
    line_.clear();
    for (const std::string& field : fields) AppendField(line_, field, separator_);
    line_ += "\r\n";
    std::fwrite(line_.data(), 1, line_.size(), file_.get());  // a failure shows at FinishWriting
  }
  void Finish() {
    // The check comes before the commit, because Row ignores the result of its writes and a
    // failure has to show before the file is put in place.
    platform::FinishWriting(file_.get(), name_);
    file_.Commit();
  }

 private:
  // A reference, and below it a view: the caller's name and separator text must outlive the table.
  const std::string& name_;
  std::string_view separator_;
  platform::ReplacingFile file_;
  std::string line_;
};

std::string Number(std::int64_t n) { return IntToText(n); }

void WriteTrafficTable(const std::string& name, std::string_view separator, const stats::TrafficSeries& t,
                       const stats::ProtocolMix& m) {
  PlainTable table(name, separator);
  const bool seconds = t.unit == stats::TrafficUnit::Seconds;
  // Taken once, so that the header and all rows walk the protocols in the same order and the
  // columns stay aligned.
  const std::vector<int> ranking = stats::Layer3Ranking(t);
  std::vector<std::string> fields = {"Interval #", seconds ? "Start (s)" : "First Frame"};
  // This column depends on the same condition as the UTC field in the row loop; the two must
  // change together.
  if (seconds) fields.emplace_back("Start (UTC)");
  fields.emplace_back("Frames");
  fields.emplace_back("Bytes");
  for (const int p : ranking) {
    fields.push_back(m.layer3[static_cast<std::size_t>(p)] + " Frames");
    fields.push_back(m.layer3[static_cast<std::size_t>(p)] + " Bytes");
  }
  table.Row(fields);
  // Each protocol's series is walked beside the rows.
  std::vector<std::size_t> next(ranking.size(), 0);
  for (std::size_t k = 0; k < t.rows.size(); ++k) {
    const auto interval = static_cast<std::int64_t>(k);
    // Intervals count from 0 inside and from 1 in the table.
    fields = {Number(interval + 1), IntervalStartText(t, interval)};
    if (seconds) fields.push_back(UtcText(t.origin + stats::IntervalStart(t, interval)));
    fields.push_back(Number(t.rows[k].frames));
    fields.push_back(Number(t.rows[k].bytes));
    for (std::size_t i = 0; i < ranking.size(); ++i) {
      const std::vector<stats::TrafficSeries::Cell>& series = t.cells[static_cast<std::size_t>(ranking[i])];
      stats::TrafficCount c;
      // A series need not have a cell for every interval, and its cells must ascend by interval.
      // The cursor moves only on a match: with cells for intervals 0 and 3, rows 1 and 2 keep a
      // default count and row 3 takes the second cell. A cell out of order would hold the cursor
      // and hide those after it.
      if (next[i] < series.size() && series[next[i]].interval == interval) c = series[next[i]++].count;
      fields.push_back(Number(c.frames));
      fields.push_back(Number(c.bytes));
    }
    table.Row(fields);
  }
  table.Finish();
}

// Walks the tree depth first, so a node's row stands directly before those of its children. A
// child B of a top node A is written at level 2 with the hierarchy A:B.
void ProtocolRows(PlainTable& table, const stats::ProtocolMix& m, int node, int level, const std::string& path) {
  for (const int k : stats::RankedChildren(m, node)) {
    const stats::ProtocolNode& n = m.nodes[static_cast<std::size_t>(k)];
    const std::string here = path.empty() ? n.name : path + ":" + n.name;
    const stats::TrafficCount c = stats::NodeTotal(m, k);
    table.Row({Number(level), n.name, here, Number(c.frames), Number(c.bytes)});
    ProtocolRows(table, m, k, level + 1, here);
  }
}

void WriteProtocolTable(const std::string& name, std::string_view separator, const stats::ProtocolMix& m) {
  PlainTable table(name, separator);
  table.Row({"Level", "Protocol", "Hierarchy", "Frames", "Bytes"});
  // Node -1 asks for the top nodes, which get level 1 and, from the empty path, a hierarchy
  // without a leading colon.
  ProtocolRows(table, m, -1, 1, "");
  table.Finish();
}

// The decimals of a nanosecond fraction in groups of three, as few as show it: "", ".1" is ".100".
std::string FractionText(std::int64_t fraction) {
  if (fraction == 0) return "";
  // Nine digits and the closing zero; the fraction must lie between 0 and 999999999.
  char digits[10];
  std::snprintf(digits, sizeof digits, "%09lld", static_cast<long long>(fraction));
  // Groups of three zeros are dropped from the end, but the first group stays: 001500000 becomes
  // .001500.
  std::size_t n = 9;
  while (n > 3 && digits[n - 1] == '0' && digits[n - 2] == '0' && digits[n - 3] == '0') n -= 3;
  std::string text = ".";
  text.append(digits, n);
  return text;
}

}  // namespace

std::string SecondsText(std::int64_t ns) {
  const bool negative = ns < 0;
  // The sign is removed in unsigned arithmetic, because negating the smallest 64-bit value as a
  // signed number would overflow. -1500000000 gives "-1.500".
  const std::uint64_t n = negative ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
  std::string text = negative ? "-" : "";
  text += std::to_string(n / 1000000000);
  text += FractionText(static_cast<std::int64_t>(n % 1000000000));
  return text;
}

std::string UtcText(std::int64_t ns) {
  std::int64_t seconds = ns / 1000000000, fraction = ns % 1000000000;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 ns gives second 0 and
  // fraction -1, corrected to second -1 and fraction 999999999, that is 23:59:59.999999999 on the
  // last day of 1969.
  if (fraction < 0) fraction += 1000000000, --seconds;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf + FractionText(fraction) + "Z";
}

std::string IntervalText(const stats::TrafficSeries& t) {
  // An interval in frames is a plain count and must not go through the nanosecond conversion.
  return t.unit == stats::TrafficUnit::Seconds ? SecondsText(t.interval) : IntToText(t.interval);
}

std::string IntervalStartText(const stats::TrafficSeries& t, std::int64_t k) {
  const std::int64_t start = stats::IntervalStart(t, k);
  return t.unit == stats::TrafficUnit::Seconds ? SecondsText(start) : IntToText(start);
}

void WritePlainTables(const ReportFileSet& r, const SessionSettings& s, const stats::TrafficSeries& t,
                      const stats::ProtocolMix& m) {
  const std::string_view separator = std::string_view(s.CsvSeparator).substr(0, 3);
  WriteTrafficTable(r.files[rf::kTime].Name, separator, t, m);
  WriteProtocolTable(r.files[rf::kProto].Name, separator, m);
}

}  // namespace kv::reports
