// The pieces of the HTML page: escaped text, numbers with separators and units, and the SVG
// charts (bars, stacked columns, a time line), each with a title and a text alternative.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::reports::html {

// Text for HTML content and attribute values: & < > " ' as character references.
std::string Escaped(std::string_view text);
// 1234567 as "1,234,567".
std::string Thousands(std::int64_t n);
// A byte count as "803 B", "1.2 KB", "3.45 MB", "1.00 GB" (powers of 1000).
std::string ByteUnits(double bytes);
// A rate as "950 bit/s", "1.2 kbit/s", "3.4 Mbit/s", "1.0 Gbit/s".
std::string BitRate(double bitsPerSecond);
// Seconds with up to 3 decimals, "12.5 s"; "0.000123 s" below a millisecond.
std::string Seconds(double seconds);

// Number of colours of the palette (Okabe-Ito); series k is drawn in colour k mod this.
inline constexpr int kPaletteSize = 7;

// One bar of a bar chart: its label and one value per series, stacked left to right.
struct Bar {
  std::string label;
  std::vector<double> values;
};
enum class Unit { Frames, Bytes, Count };
std::string InUnit(double value, Unit unit);

// Horizontal bars, one row per bar, the series of a bar side by side in one row each.
std::string BarChart(std::string_view id, std::string_view title, std::string_view description,
                     const std::vector<std::string>& series, const std::vector<Bar>& bars, Unit unit);
// Columns over a run's intervals, each stacked from its series; x is the interval start.
struct Column {
  double start = 0;
  std::vector<double> values;
};
std::string StackedColumns(std::string_view id, std::string_view title, std::string_view description,
                           std::string_view xLabel, double xEnd, const std::vector<std::string>& series,
                           const std::vector<Column>& columns, Unit unit);
// Marks on one axis from 0 to `end`: each at its position, in the colour of its kind, spanning
// to `until` when that is later than `at`.
struct Mark {
  double at = 0;
  double until = 0;
  int kind = 0;
  std::string label;
};
std::string TimeLine(std::string_view id, std::string_view title, std::string_view description,
                     std::string_view xLabel, double end, const std::vector<std::string>& kinds,
                     const std::vector<Mark>& marks);

}  // namespace kv::reports::html
