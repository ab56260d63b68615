// Text helpers and SVG charts of the HTML page. Charts are drawn in a fixed view box that scales
// with the page; colours come from the page's style sheet (classes c0 to c6), so that light and
// dark pages and print each get theirs.
#include "reports/html_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::reports::html {
namespace {

// Fixed-point text with the given number of decimals. The buffer holds 63 characters and the
// terminator, and snprintf cuts what goes beyond that instead of writing past the end.
std::string Fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Three significant digits at most: 1.23, 12.3, 123.
std::string Significant(double value) {
  // Whole numbers drop their decimals at any size, so 2 gives "2" while 2.5 gives "2.50".
  if (value >= 100 || value == std::floor(value)) return Fixed(value, 0);
  return Fixed(value, value >= 10 ? 1 : 2);
}

// Divides by 1000 until the value is below 1000 or the last unit is reached: 1234567 with the byte
// units becomes 1.234567 at k = 2, "1.23 MB", and 5e18 stops at "5000 PB". count must be the
// length of units, since it bounds the index.
std::string Scaled(double value, const char* const units[], int count) {
  int k = 0;
  while (k + 1 < count && std::fabs(value) >= 1000) value /= 1000, ++k;
  if (k == 0) return Fixed(value, 0) + " " + units[0];
  return Significant(value) + " " + units[k];
}

// A step of 1, 2 or 5 times a power of ten giving about four ticks up to `top`.
double TickStep(double top) {
  // log10 of zero is not finite, so a chart without values takes a step of 1 and keeps an axis
  // from 0 to 1.
  if (top <= 0) return 1;
  const double rough = top / 4;
  // For top = 900, rough is 225 and power is 100; 100 and 200 are below 225, so the step is 500.
  // The lower bound of 1 keeps steps whole, because small tick labels are printed without a
  // fraction and would repeat otherwise.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= rough) return std::max(1.0, m * power);
  return std::max(1.0, 10 * power);
}

std::string Number(double v) { return Fixed(v, 1); }

// The opening of a chart: its view box, its title and its text alternative.
void Open(std::string& out, std::string_view id, std::string_view title, std::string_view description, int width,
          int height) {
  // The id is the base of the "-t" and "-d" ids that aria-labelledby points to, so each chart on a
  // page needs its own. The svg and figure elements stay open until Close ends them.
  const std::string i = Escaped(id);
  out += "<figure class=\"chart\"><svg id=\"" + i + "\" role=\"img\" aria-labelledby=\"" + i + "-t " + i +
         "-d\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" preserveAspectRatio=\"xMinYMin meet\" xmlns=\"http://www.w3.org/2000/svg\">";
  out += "<title id=\"" + i + "-t\">" + Escaped(title) + "</title>";
  out += "<desc id=\"" + i + "-d\">" + Escaped(description) + "</desc>";
}

void Close(std::string& out, std::string_view description) {
  out += "</svg><figcaption>" + Escaped(description) + "</figcaption></figure>\n";
}

void Text(std::string& out, double x, double y, std::string_view text, const char* cls = nullptr) {
  out += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"";
  if (cls) out += std::string(" class=\"") + cls + "\"";
  out += '>';
  out += Escaped(text);
  out += "</text>";
}

// Colours wrap at the palette size, so series 7 is drawn like series 0. A negative width or height
// is not valid in SVG and is drawn as zero. A tip becomes a title element, which browsers show on
// hovering.
void Rect(std::string& out, double x, double y, double w, double h, int colour, std::string_view tip) {
  out += "<rect class=\"c" + std::to_string(colour % kPaletteSize) + "\" x=\"" + Number(x) + "\" y=\"" +
         Number(y) + "\" width=\"" + Number(std::max(w, 0.0)) + "\" height=\"" + Number(std::max(h, 0.0)) + "\">";
  if (!tip.empty()) out += "<title>" + Escaped(tip) + "</title>";
  out += "</rect>";
}

void Line(std::string& out, double x1, double y1, double x2, double y2, const char* cls) {
  out += "<line class=\"" + std::string(cls) + "\" x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" +
         Number(x2) + "\" y2=\"" + Number(y2) + "\"/>";
}

// The legend, one swatch per series, on one line at y.
void Legend(std::string& out, const std::vector<std::string>& series, double x, double y) {
  for (std::size_t k = 0; k < series.size(); ++k) {
    Rect(out, x, y - 10, 12, 12, static_cast<int>(k), "");
    Text(out, x + 16, y, series[k]);
    x += 28 + 7.0 * static_cast<double>(std::min<std::size_t>(series[k].size(), 24));
  }
}

std::string Shortened(const std::string& label, std::size_t most) {
  return label.size() <= most ? label : label.substr(0, most - 1) + "\u2026";
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Thousands(std::int64_t n) {
  const bool negative = n < 0;
  // Adding 1 before negating keeps the smallest int64 in range: its negation does not fit, but -(n
  // + 1) does, and the last 1 is added as unsigned.
  std::string digits = std::to_string(negative ? -(n + 1) + 1ULL : static_cast<unsigned long long>(n));
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the number of digits left, this one included, is a multiple
    // of three: in 1234567 at i = 1 (6 left) and i = 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string ByteUnits(double bytes) {
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
  return Scaled(bytes, units, 6);
}

std::string BitRate(double bitsPerSecond) {
  static const char* const units[] = {"bit/s", "kbit/s", "Mbit/s", "Gbit/s", "Tbit/s"};
  return Scaled(bitsPerSecond, units, 5);
}

std::string Seconds(double seconds) {
  // Three decimals would round such values to 0 or 0.001; zero itself takes the path below and
  // gives "0 s".
  if (seconds != 0 && std::fabs(seconds) < 0.001) return Fixed(seconds, 6) + " s";
  // The point ends the stripping of zeros, so 100 goes from "100.000" over "100." to "100" and
  // keeps its own zeros.
  std::string text = Fixed(seconds, 3);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text + " s";
}

std::string InUnit(double value, Unit unit) {
  switch (unit) {
    case Unit::Bytes: return ByteUnits(value);
    case Unit::Frames: return Thousands(static_cast<std::int64_t>(value)) + " frames";
    case Unit::Count: break;
  }
  return Thousands(static_cast<std::int64_t>(value));
}

std::string BarChart(std::string_view id, std::string_view title, std::string_view description,
                     const std::vector<std::string>& series, const std::vector<Bar>& bars, Unit unit) {
  constexpr int kWidth = 640, kLabel = 190, kRight = 90, kBar = 14, kGap = 8;
  // Each series has its own strip of 14 units within the bar's row: two series take 2 * 14 + 8 =
  // 36 units.
  const int perBar = static_cast<int>(series.size()) * kBar + kGap;
  const int top = 50;
  const int height = top + static_cast<int>(bars.size()) * perBar + 34;
  double most = 0;
  for (const Bar& b : bars)
    for (const double v : b.values) most = std::max(most, v);
  const double step = TickStep(most);
  // The axis ends on a whole step at or above the largest value: 900 with step 500 gives 1000.
  // With no positive value it ends at the step, 1, so x() does not divide by zero.
  const double axisEnd = std::max(step, std::ceil(most / step) * step);
  const double plot = kWidth - kLabel - kRight;
  const auto x = [&](double v) { return kLabel + plot * v / axisEnd; };
  std::string out;
  Open(out, id, title, description, kWidth, height);
  Text(out, 4, 16, title, "title");
  Legend(out, series, kLabel, 36);
  const double bottom = top + static_cast<double>(bars.size()) * perBar;
  // t grows by repeated addition, and the half step of slack keeps the last tick from being lost
  // to rounding.
  for (double t = 0; t <= axisEnd + step / 2; t += step) {
    Line(out, x(t), top - 4, x(t), bottom, "grid");
    Text(out, x(t) - 12, bottom + 14, InUnit(t, unit == Unit::Frames ? Unit::Count : unit), "tick");
  }
  Text(out, kLabel, bottom + 30, unit == Unit::Bytes ? "bytes" : (unit == Unit::Frames ? "frames" : "count"), "axis");
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double y = top + static_cast<double>(i) * perBar;
    Text(out, 4, y + kBar - 3, Shortened(bars[i].label, 26));
    for (std::size_t k = 0; k < bars[i].values.size() && k < series.size(); ++k) {
      const double v = bars[i].values[k];
      const double yk = y + static_cast<double>(k) * kBar;
      Rect(out, kLabel, yk + 1, x(v) - kLabel, kBar - 2, static_cast<int>(k),
           bars[i].label + ", " + series[k] + ": " + InUnit(v, unit));
      Text(out, x(v) + 4, yk + kBar - 3, InUnit(v, unit), "value");
    }
  }
  Close(out, description);
  return out;
}

std::string StackedColumns(std::string_view id, std::string_view title, std::string_view description,
                           std::string_view xLabel, double xEnd, const std::vector<std::string>& series,
                           const std::vector<Column>& columns, Unit unit) {
  constexpr int kWidth = 640, kHeight = 280, kLeft = 70, kRight = 16, kTop = 44, kBottom = 44;
  double most = 0;
  for (const Column& c : columns) {
    double sum = 0;
    for (const double v : c.values) sum += v;
    most = std::max(most, sum);
  }
  const double step = TickStep(most);
  const double yEnd = std::max(step, std::ceil(most / step) * step);
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // An end of zero or less would break the division in x(), so the axis then runs from 0 to 1.
  const double span = xEnd > 0 ? xEnd : 1;
  const auto x = [&](double v) { return kLeft + plotW * v / span; };
  // SVG's y grows downwards, so 0 lies at 44 + 192 = 236 and yEnd at 44.
  const auto y = [&](double v) { return kTop + plotH - plotH * v / yEnd; };
  std::string out;
  Open(out, id, title, description, kWidth, kHeight);
  Text(out, 4, 16, title, "title");
  Legend(out, series, kLeft, 34);
  for (double t = 0; t <= yEnd + step / 2; t += step) {
    Line(out, kLeft, y(t), kLeft + plotW, y(t), "grid");
    Text(out, 4, y(t) + 4, InUnit(t, unit == Unit::Frames ? Unit::Count : unit), "tick");
  }
  const double xStep = TickStep(span);
  // The second test stops ticks past the axis end: a span of 900 has steps of 500, and 1000 passes
  // the half-step test but not the limit of 900.9.
  for (double t = 0; t <= span + xStep / 2 && t <= span * 1.001; t += xStep) {
    Line(out, x(t), kTop + plotH, x(t), kTop + plotH + 4, "axisline");
    std::string tick = Thousands(static_cast<std::int64_t>(t));
    Text(out, x(t) - 4 * static_cast<double>(tick.size()) / 2, kTop + plotH + 16, tick, "tick");
  }
  Text(out, kLeft, kHeight - 6, xLabel, "axis");
  Text(out, kLeft + plotW - 120, kHeight - 6, unit == Unit::Bytes ? "y: bytes per interval" : "y: frames per interval",
       "axis");
  // Each column from its start to the next one's (the last to the end).
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const double from = columns[i].start;
    // Columns must come in ascending order of start, since each one's width is taken from its
    // follower.
    const double to = i + 1 < columns.size() ? columns[i + 1].start : span;
    // The sum of the series already drawn, so that the next rectangle stands on top of them;
    // values of zero or less are skipped and leave it unchanged.
    double base = 0;
    for (std::size_t k = 0; k < columns[i].values.size() && k < series.size(); ++k) {
      const double v = columns[i].values[k];
      if (v <= 0) continue;
      Rect(out, x(from), y(base + v), std::max(0.5, x(to) - x(from) - 0.5), y(base) - y(base + v),
           static_cast<int>(k), series[k] + " from " + Thousands(static_cast<std::int64_t>(from)) + ": " + InUnit(v, unit));
      base += v;
    }
  }
  Line(out, kLeft, kTop + plotH, kLeft + plotW, kTop + plotH, "axisline");
  Close(out, description);
  return out;
}

std::string TimeLine(std::string_view id, std::string_view title, std::string_view description,
                     std::string_view xLabel, double end, const std::vector<std::string>& kinds,
                     const std::vector<Mark>& marks) {
  constexpr int kWidth = 640, kLeft = 16, kRight = 16, kTop = 44, kRow = 16;
  const int rows = std::max(1, static_cast<int>(kinds.size()));
  const int height = kTop + rows * kRow + 44;
  const double span = end > 0 ? end : 1;
  const double plotW = kWidth - kLeft - kRight;
  const auto x = [&](double v) { return kLeft + plotW * std::clamp(v / span, 0.0, 1.0); };
  std::string out;
  Open(out, id, title, description, kWidth, height);
  Text(out, 4, 16, title, "title");
  Legend(out, kinds, kLeft, 34);
  const double bottom = kTop + rows * kRow;
  const double step = TickStep(span);
  for (double t = 0; t <= span * 1.001; t += step) {
    Line(out, x(t), kTop, x(t), bottom + 4, "grid");
    std::string tick = Thousands(static_cast<std::int64_t>(t));
    Text(out, x(t) - 4 * static_cast<double>(tick.size()) / 2, bottom + 16, tick, "tick");
  }
  Line(out, kLeft, bottom, kLeft + plotW, bottom, "axisline");
  Text(out, kLeft, height - 6, xLabel, "axis");
  for (const Mark& m : marks) {
    // A kind outside the list goes to the nearest row; rows is at least 1, so the upper bound
    // stays at 0 or above.
    const double y = kTop + std::clamp(m.kind, 0, rows - 1) * kRow + 2;
    const double from = x(m.at), to = x(std::max(m.at, m.until));
    // Two units are added on both sides, so a mark for a single moment, where from equals to, is
    // still 4 units wide.
    Rect(out, from - 2, y, std::max(4.0, to - from + 4), kRow - 4, m.kind, m.label);
  }
  Close(out, description);
  return out;
}

}  // namespace kv::reports::html
