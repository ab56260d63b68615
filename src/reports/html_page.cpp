// The HTML page drawn from a run document: the run and its trace files, the alarms on a time
// line, traffic over time, the protocol mix, the top talkers, conversations and services, and the
// ARP and neighbour tables. Every part the document lacks is left out or named as missing.
#include "reports/html_page.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <numeric>

#include "reports/html_charts.h"
#include "reports/html_style.h"

namespace kv::reports {
namespace {

using rapidjson::Value;
using namespace html;

// Rows each table shows; the rest are counted.
constexpr std::size_t kRowsShown = 100;
// Bars of a top-talker chart, columns of a traffic chart, series of a stacked chart.
constexpr std::size_t kBarsShown = 10;
constexpr std::size_t kColumnsShown = 120;
// With the "other" series that Traffic adds this makes 7, the size of the palette, so no two
// series of a traffic chart share a colour.
constexpr std::size_t kSeriesShown = 6;
// Longest text shown from the document in a table cell (file names of places, protocol names).
constexpr std::size_t kCellText = 48;
constexpr std::size_t kLongText = 256;

// Returns null for a missing key, a JSON null, a null v or a v that is not an object, so lookups
// can be nested without checks: Member(Member(doc, "a"), "b") is null when either step fails. The
// pointer goes into the document and is valid only as long as that lives.
const Value* Member(const Value* v, const char* key) {
  if (!v || !v->IsObject()) return nullptr;
  const auto it = v->FindMember(key);
  return it == v->MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
}
// A value of another type counts as missing. Callers can loop up to Size(ArrayOf(...)) without
// testing the pointer, since Size gives 0 for null.
const Value* ArrayOf(const Value* v, const char* key) {
  const Value* a = Member(v, key);
  return a && a->IsArray() ? a : nullptr;
}
bool Has(const Value* v, const char* key) { return Member(v, key) != nullptr; }
// Whether the key is there at all, null or not: which columns a document's entries have.
bool HasKey(const Value* v, const char* key) { return v && v->IsObject() && v->HasMember(key); }
// Zero stands for a missing value and for text, booleans and containers alike; a caller that must
// tell a missing count from 0 asks Has first. Unsigned values above the int64 range are held at
// INT64_MAX, and a fraction is dropped.
std::int64_t Int(const Value* v) {
  if (!v) return 0;
  if (v->IsInt64()) return v->GetInt64();
  if (v->IsUint64()) return static_cast<std::int64_t>(std::min<std::uint64_t>(v->GetUint64(), INT64_MAX));
  if (v->IsNumber()) return static_cast<std::int64_t>(v->GetDouble());
  return 0;
}
std::int64_t Int(const Value* v, const char* key) { return Int(Member(v, key)); }
double Real(const Value* v, const char* key) {
  const Value* n = Member(v, key);
  return n && n->IsNumber() ? n->GetDouble() : 0;
}
bool Bool(const Value* v, const char* key) {
  const Value* b = Member(v, key);
  return b && b->IsBool() && b->GetBool();
}
// A text cut to `most` bytes at a character boundary, with an ellipsis when cut.
std::string Cut(std::string_view s, std::size_t most) {
  if (s.size() <= most) return std::string(s);
  // Bytes of the form 10xxxxxx continue a UTF-8 character. end is the first byte dropped, so it
  // moves back while it is one of these: a two-byte character at 47 and 48 with a limit of 48 is
  // dropped whole, and the cut falls at 47. The ellipsis comes on top of most.
  std::size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end)) + "\u2026";
}
// Strings are cut to most; integers come as digits and booleans as "yes" or "no". Other kinds,
// among them fractions, objects and null, give empty text, which a table shows as an empty cell.
std::string Str(const Value* v, std::size_t most = kLongText) {
  if (!v) return {};
  if (v->IsString()) return Cut(std::string_view(v->GetString(), v->GetStringLength()), most);
  if (v->IsInt64()) return std::to_string(v->GetInt64());
  if (v->IsBool()) return v->GetBool() ? "yes" : "no";
  return {};
}
std::string Str(const Value* v, const char* key, std::size_t most = kLongText) { return Str(Member(v, key), most); }
std::size_t Size(const Value* a) { return a && a->IsArray() ? a->Size() : 0; }
const Value& At(const Value* a, std::size_t i) { return (*a)[static_cast<rapidjson::SizeType>(i)]; }
// A flag of the document as "yes" or "no"; a count where an older document had one.
std::string Flag(const Value* v, const char* key) {
  const Value* f = Member(v, key);
  if (f && f->IsNumber()) return std::to_string(Int(f));
  return f && f->IsBool() && f->GetBool() ? "yes" : "no";
}
// An entry's broadcast domain: its VLAN tags outermost first ("100/10") when it has more than
// one, else its VLAN id; empty when untagged.
std::string VlanText(const Value* e) {
  const Value* tags = ArrayOf(e, "vlanTags");
  if (Size(tags) < 2) return Str(e, "vlan");
  std::string text;
  for (std::size_t k = 0; k < Size(tags); ++k) text += (k ? "/" : "") + Str(&At(tags, k));
  return text;
}

// "2024-05-01T10:00:00.123456Z" as seconds since 1970; NaN for anything else.
double IsoSeconds(const std::string& text) {
  std::tm tm{};
  int fractionAt = 0;
  // %n stores how far the text was read and is not counted in the result, so 6 means that all date
  // and time fields were found. fractionAt then points just behind the seconds.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &fractionAt) != 6)
    return NAN;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  double fraction = 0;
  // atof stops at the "Z": ".123456Z" with a 0 put before it is read as 0.123456. When the text
  // ends after the seconds, the index gives the terminating null, which std::string allows.
  if (text[static_cast<std::size_t>(fractionAt)] == '.') fraction = std::atof(("0" + text.substr(fractionAt)).c_str());
  // timegm reads the fields as UTC; mktime would shift them by the local time zone.
  return static_cast<double>(timegm(&tm)) + fraction;
}

// One table of the page: its key names the document part it shows (for readers and tests).
class Table {
 public:
  // Writes the opening at once and keeps a reference to out, which must outlive the table. Until
  // Close, only rows may be added to out: Start, one cell for each head in the same order, End.
  // The bool of a head marks a numeric column. Nothing closes the table on destruction, so Close
  // has to be called.
  Table(std::string& out, std::string_view key, std::string_view caption,
        const std::vector<std::pair<std::string, bool>>& heads)
      : out_(out) {
    out_ += "<div class=\"scroll\"><table class=\"data\" data-key=\"" + Escaped(key) + "\"><caption>" +
            Escaped(caption) + "</caption><thead><tr>";
    for (const auto& [head, numeric] : heads) out_ += numeric ? "<th class=\"n\">" + Escaped(head) + "</th>" : "<th>" + Escaped(head) + "</th>";
    out_ += "</tr></thead><tbody>\n";
  }
  void Start() { out_ += "<tr>"; }
  void End() { out_ += "</tr>\n"; }
  void Text(std::string_view s) { out_ += "<td>" + Escaped(s) + "</td>"; }
  void Indented(std::string_view s, int depth) {
    out_ += "<td class=\"d" + std::to_string(std::clamp(depth, 0, 4)) + "\">" + Escaped(s) + "</td>";
  }
  void Number(std::int64_t n) { out_ += "<td class=\"n\">" + Thousands(n) + "</td>"; }
  // shown is the number of rows written and total the number in the document: 100 of 250 adds a
  // line saying that 150 more are in the run document. A colspan of 99 lets the "none" row span
  // the table whatever its columns.
  void Close(std::size_t shown, std::size_t total, std::string_view what) {
    if (shown == 0) out_ += "<tr class=\"none\"><td colspan=\"99\">none</td></tr>";
    out_ += "</tbody></table></div>\n";
    if (total > shown)
      out_ += "<p class=\"more\">The top " + Thousands(static_cast<std::int64_t>(shown)) + " of " +
              Thousands(static_cast<std::int64_t>(total)) + " " + Escaped(what) + " are shown; " +
              Thousands(static_cast<std::int64_t>(total - shown)) + " more are in the run document.</p>\n";
  }

 private:
  std::string& out_;
};

class Page {
 public:
  // Works out the run's frame offsets and time range before any section is drawn, as Run, Alarms
  // and Position depend on them. doc is kept by pointer and must outlive the page.
  explicit Page(const Value& doc) : doc_(&doc), tables_(Member(&doc, "tables")) {
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < Size(ArrayOf(doc_, "traces")); ++i) {
      const Value& t = At(ArrayOf(doc_, "traces"), i);
      // A trace's offset is the number of frames before it: traces of 10, 20 and 5 frames get 0,
      // 10 and 30, and frames_ ends at 35.
      offsets_.push_back(offset);
      offset += Int(&t, "frames");
      const double first = IsoSeconds(Str(&t, "firstTime"));
      // NaN means that no time has been seen yet. It has to be replaced, not compared, because
      // std::min would keep a NaN in its first argument for good. Traces without a readable time
      // are passed over, and traces out of time order still give the earliest start.
      if (!std::isnan(first)) start_ = std::isnan(start_) ? first : std::min(start_, first);
      const double last = IsoSeconds(Str(&t, "lastTime"));
      if (!std::isnan(last)) end_ = std::isnan(end_) ? last : std::max(end_, last);
    }
    frames_ = offset;
  }
  std::string Draw();

 private:
  void Run();
  void Traces();
  void Notes();
  void Alarms();
  void Traffic();
  void Protocols();
  void Talkers();
  void StationTable(const char* key, const char* title);
  void ReceivedOnly(const char* key, const char* title);
  void Conversations();
  void PairTable(const char* key, const char* title);
  void Services();
  void Neighbours();
  void Missing(std::string_view what) {
    out_ += "<p class=\"missing\">" + Escaped(what) + " not in this document.</p>\n";
  }
  // Ends the section before it, so sections follow each other without nesting; Draw ends the last
  // one. id and title are written as they are, so they must be text fit for HTML, and id has to
  // match a link in Run's navigation.
  void Section(const char* id, const char* title) {
    if (open_) out_ += "</section>\n";
    out_ += std::string("<section id=\"") + id + "\"><h2>" + title + "</h2>\n";
    open_ = true;
  }
  std::string ChartId() { return "chart" + std::to_string(++charts_); }
  std::string PlaceText(const Value* place) const;
  // A place's position on the run's axis: seconds from the run's first time stamp when every
  // place has a time, else the frame's number counted over the run's trace files.
  double Position(const Value* place) const;
  std::string AxisLabel() const {
    return timed_ ? "seconds from the first frame of the run" : "frame number counted over the run's trace files";
  }
  void PlaceCells(Table& t, const Value* e);
  // Switches Position and AxisLabel between times and frame numbers. Without a start time there is
  // nothing to measure from, so a request for times is then ignored.
  void ShowPlaces(bool timed) { timed_ = timed && !std::isnan(start_); }

  const Value* doc_;
  const Value* tables_;
  std::vector<std::int64_t> offsets_;
  std::int64_t frames_ = 0;
  double start_ = NAN, end_ = NAN;
  bool timed_ = false;
  bool open_ = false;
  int charts_ = 0;
  std::string out_;
};

// The trace index counts from 0 in the document and is shown from 1: trace 0 without a file name
// and with frame 1200 gives "trace 1, frame 1,200". A missing place gives empty text.
std::string Page::PlaceText(const Value* place) const {
  if (!place) return "";
  std::string text = Str(place, "file", kCellText);
  if (text.empty()) text = "trace " + std::to_string(Int(place, "trace") + 1);
  text += ", frame " + Thousands(Int(place, "frame"));
  return text;
}

double Page::Position(const Value* place) const {
  if (timed_) {
    const double t = IsoSeconds(Str(place, "time"));
    if (!std::isnan(t)) return t - start_;
  }
  // Frame 7 of the second trace, after 10 frames in the first, lies at 10 + 7 = 17. A trace index
  // outside the list counts from offset 0 instead of reading past offsets_.
  const std::int64_t trace = Int(place, "trace");
  const std::int64_t offset =
      trace >= 0 && static_cast<std::size_t>(trace) < offsets_.size() ? offsets_[static_cast<std::size_t>(trace)] : 0;
  return static_cast<double>(offset + Int(place, "frame"));
}

// The first and last places of an entry, with their times when the document has them.
void Page::PlaceCells(Table& t, const Value* e) {
  for (const char* key : {"first", "last"}) {
    const Value* place = Member(e, key);
    std::string text = PlaceText(place);
    if (const std::string time = Str(place, "time"); !time.empty()) text += " (" + time + ")";
    t.Text(text);
  }
}

// Opens main after the header and leaves it open for the sections; Draw ends it, so this must run
// before any section. A fact whose field the document lacks is still listed, with an empty value.
void Page::Run() {
  const std::string started = Str(doc_, "started");
  out_ += "<header><h1>" + Escaped(Str(doc_, "program")) + " run of " + Escaped(started) + "</h1>\n<dl class=\"facts\">";
  const auto fact = [&](std::string_view name, const std::string& value) {
    out_ += "<div><dt>" + Escaped(name) + "</dt><dd>" + Escaped(value) + "</dd></div>";
  };
  fact("Program", Str(doc_, "program") + " v" + Str(doc_, "version"));
  fact("Started", started);
  fact("Folder", Str(doc_, "folder"));
  fact("Event log", Str(doc_, "eventFile"));
  const Value* traces = ArrayOf(doc_, "traces");
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < Size(traces); ++i) bytes += Int(&At(traces, i), "bytes");
  fact("Trace files", Thousands(static_cast<std::int64_t>(Size(traces))));
  fact("Frames", Thousands(frames_));
  fact("Bytes", Thousands(bytes) + " (" + ByteUnits(static_cast<double>(bytes)) + ")");
  // Needs both ends: a run in which no trace has a readable time gets no duration rather than a
  // NaN.
  if (!std::isnan(start_) && !std::isnan(end_)) fact("Duration", Seconds(end_ - start_));
  if (const Value* s = Member(doc_, "switches")) fact("Table entries (-T)", Thousands(Int(s, "T")));
  fact("Stopped", Bool(doc_, "stopped") ? "yes, at " + PlaceText(Member(doc_, "stoppedAt")) : "no");
  out_ += "</dl>\n";
  // The targets are the ids passed to Section; a changed section id needs its link changed too.
  out_ += "<nav><a href=\"#traces\">Trace files</a> <a href=\"#alarms\">Alarms</a> <a href=\"#traffic\">Traffic</a> "
          "<a href=\"#protocols\">Protocols</a> <a href=\"#talkers\">Top talkers</a> <a href=\"#conversations\">"
          "Conversations</a> <a href=\"#services\">Services</a> <a href=\"#neighbours\">ARP and neighbours</a></nav>"
          "</header>\n<main>\n";
}

// Gathers the messages as plain text first and escapes them on output, so the box can be left out
// when there are none. Traces calls it right after its heading, which puts the warnings at the top
// of the first section.
void Page::Notes() {
  std::vector<std::string> notes;
  const Value* traces = ArrayOf(doc_, "traces");
  for (std::size_t i = 0; i < Size(traces); ++i) {
    const Value* t = &At(traces, i);
    const std::string name = Str(t, "name", kCellText);
    if (Has(t, "problem")) notes.push_back(name + ": " + Str(t, "problem"));
    if (Bool(t, "cutShort")) notes.push_back(name + ": cut short" + (Has(t, "cutReason") ? ": " + Str(t, "cutReason") : ""));
  }
  if (tables_ && tables_->IsObject()) {
    // The size given with -T, or 0 when the document does not tell; the table's own capacity is
    // named then.
    const std::int64_t capacity = Int(Member(doc_, "switches"), "T");
    for (auto it = tables_->MemberBegin(); it != tables_->MemberEnd(); ++it) {
      const std::int64_t refused = Int(&it->value, "refused");
      const std::string name = Cut(std::string_view(it->name.GetString(), it->name.GetStringLength()), kCellText);
      if (refused > 0)
        notes.push_back("Table full: " + Thousands(refused) + " frame(s) not counted in " + name + ", raise -T above " +
                        Thousands(capacity > 0 ? capacity : Int(&it->value, "capacity")));
      // A table may hold a second count for addresses that only received, with refusals of its
      // own, so one table can give two warnings.
      if (const std::int64_t rx = Int(Member(&it->value, "receivedOnly"), "refused"); rx > 0)
        notes.push_back("Table full: " + Thousands(rx) + " frame(s) to addresses that only received not counted in " +
                        name);
    }
  }
  for (const char* part : {"services", "conversations"}) {
    const std::int64_t refused = Int(Member(doc_, part), "refused");
    if (refused > 0) notes.push_back(std::string("Table full: ") + Thousands(refused) + " frame(s) not counted in " + part);
  }
  if (Bool(doc_, "stopped")) notes.push_back("The run was stopped at " + PlaceText(Member(doc_, "stoppedAt")));
  if (notes.empty()) return;
  out_ += "<div class=\"notes\" role=\"note\"><strong>Warnings</strong><ul>";
  for (const std::string& n : notes) out_ += "<li>" + Escaped(n) + "</li>";
  out_ += "</ul></div>\n";
}

void Page::Traces() {
  Section("traces", "Trace files");
  Notes();
  const Value* traces = ArrayOf(doc_, "traces");
  // The optional columns are decided over every trace before the table is made, because its heads
  // are written at once. A column appears when one trace has data for it; the other rows then show
  // a blank or zeros.
  bool vlans = false, arp = false;
  for (std::size_t i = 0; i < Size(traces); ++i) {
    vlans = vlans || Size(ArrayOf(&At(traces, i), "vlans")) > 0;
    arp = arp || Has(&At(traces, i), "arpProbes") || Has(&At(traces, i), "malformedArp") || Has(&At(traces, i), "rarp");
  }
  std::vector<std::pair<std::string, bool>> heads = {{"#", true},          {"File", false},      {"Format", false},
                                                     {"Link type", false}, {"Frames", true},     {"Bytes", true},
                                                     {"First time", false}, {"Duration", false}, {"Without MAC", true},
                                                     {"Cut short", false},  {"Warnings", false}};
  if (vlans) heads.push_back({"VLANs (frames)", false});
  if (arp) heads.push_back({"ARP (malformed, probes, RARP)", false});
  Table t(out_, "traces", "Every trace file of the run, in run order", heads);
  const std::size_t shown = std::min(Size(traces), kRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const Value* e = &At(traces, i);
    t.Start();
    t.Number(static_cast<std::int64_t>(i + 1));
    t.Text(Str(e, "name"));
    t.Text(Str(e, "format") + (Has(e, "compression") ? " (" + Str(e, "compression") + ")" : ""));
    t.Text(Has(e, "linkType") ? Str(e, "linkType") + " " + Str(e, "linkTypeName") : "");
    t.Number(Int(e, "frames"));
    t.Number(Int(e, "bytes"));
    t.Text(Str(e, "firstTime"));
    t.Text(Has(e, "durationSeconds") ? Seconds(Real(e, "durationSeconds")) : "");
    t.Number(Int(e, "framesWithoutMac"));
    t.Text(Bool(e, "cutShort") ? "yes" : "no");
    // One cell joins the problem, the frames skipped by link type and the reason for a cut, with
    // "; " between the parts. While the text is empty no separator is due.
    std::string warnings = Str(e, "problem");
    const Value* undecoded = ArrayOf(e, "undecoded");
    for (std::size_t k = 0; k < Size(undecoded); ++k)
      warnings += (warnings.empty() ? "" : "; ") + Thousands(Int(&At(undecoded, k), "frames")) + " frames of link type " +
                  Str(&At(undecoded, k), "linkType") + " skipped";
    if (Has(e, "cutReason")) warnings += (warnings.empty() ? "" : "; ") + Str(e, "cutReason");
    t.Text(warnings);
    if (vlans) {
      std::string text;
      const Value* list = ArrayOf(e, "vlans");
      for (std::size_t k = 0; k < std::min<std::size_t>(Size(list), 20); ++k)
        text += (k ? ", " : "") + Str(&At(list, k), "id") + " (" + Thousands(Int(&At(list, k), "frames")) + ")";
      if (Size(list) > 20) text += ", \u2026";
      t.Text(text);
    }
    if (arp)
      t.Text(Thousands(Int(e, "malformedArp")) + ", " + Thousands(Int(e, "arpProbes")) + ", " + Thousands(Int(e, "rarp")));
    t.End();
  }
  // Has to come before the next table is constructed, as both write to out_.
  t.Close(shown, Size(traces), "trace files");
  // Every table's capacity and the frames it refused.
  Table c(out_, "tables", "Tables: entries and frames refused when full",
          {{"Table", false}, {"Capacity", true}, {"Entries", true}, {"Refused frames", true}, {"Full", false}});
  std::size_t rows = 0;
  const auto row = [&](std::string_view name, const Value* v) {
    c.Start();
    c.Text(name);
    c.Number(Int(v, "capacity"));
    c.Number(Int(v, "entries"));
    c.Number(Int(v, "refused"));
    c.Text(Bool(v, "full") ? "yes" : "no");
    c.End();
    ++rows;
  };
  if (tables_ && tables_->IsObject())
    for (auto it = tables_->MemberBegin(); it != tables_->MemberEnd() && rows < kRowsShown; ++it)
      row(Cut(std::string_view(it->name.GetString(), it->name.GetStringLength()), kCellText), &it->value);
  for (const char* part : {"services", "conversations"})
    if (const Value* v = Member(doc_, part)) row(part, v);
  c.Close(rows, rows, "tables");
}

void Page::Alarms() {
  Section("alarms", "Alarms");
  // An empty conflicts array still counts as present: the choice of source depends on the key, not
  // on the number of entries.
  const Value* conflicts = ArrayOf(doc_, "conflicts");
  const Value* duplicates = ArrayOf(doc_, "duplicates");
  // The time line shows the conflicts when the document has them, else every duplicate event.
  std::vector<Mark> marks;
  // A single entry whose first or raising place has no time turns the whole line to frame numbers.
  // All entries are tested, also those beyond kRowsShown.
  bool allTimed = true;
  const auto timed = [&](const Value* place) { allTimed = allTimed && !Str(place, "time").empty(); };
  if (conflicts) {
    for (std::size_t i = 0; i < Size(conflicts); ++i) timed(Member(&At(conflicts, i), "first"));
  } else {
    for (std::size_t i = 0; i < Size(duplicates); ++i) timed(Member(&At(duplicates, i), "raisedAt"));
  }
  // Position reads this mode, so it has to be set before the marks are made. An empty list leaves
  // allTimed true, which is why the sizes are tested too.
  ShowPlaces(allTimed && (Size(conflicts) + Size(duplicates)) > 0);
  // The result is the index into kinds below, and with it the row and colour in TimeLine, so both
  // must be changed together. Anything but the IP and MAC spellings goes to the IPv6 row.
  const auto kindOf = [](const std::string& kind) {
    if (kind == "ip" || kind == "IP") return 0;
    if (kind == "mac" || kind == "MAC") return 1;
    return 2;
  };
  const std::vector<std::string> kinds = {"duplicate IP", "duplicate MAC", "duplicate IPv6"};
  if (conflicts) {
    const std::size_t shown = std::min(Size(conflicts), kRowsShown);
    for (std::size_t i = 0; i < shown; ++i) {
      const Value* e = &At(conflicts, i);
      // A conflict spans from its first place to its last; a duplicate event below has one place
      // and uses it for both ends.
      marks.push_back({Position(Member(e, "first")), Position(Member(e, "last")), kindOf(Str(e, "kind")),
                       Str(e, "address", kCellText) + ": " + Thousands(Int(e, "count")) + " times"});
    }
  } else {
    const std::size_t shown = std::min(Size(duplicates), kRowsShown);
    for (std::size_t i = 0; i < shown; ++i) {
      const Value* e = &At(duplicates, i);
      const double at = Position(Member(e, "raisedAt"));
      marks.push_back({at, at, kindOf(Str(e, "kind")), Str(e, "kind") + " " + Str(e, "address", kCellText)});
    }
  }
  if (marks.empty()) {
    out_ += "<p>No duplicate address was seen in this run.</p>\n";
  } else {
    // The axis end in the unit of the marks. A 0 is passed when there is no last time, and
    // TimeLine then uses a length of 1.
    const double end = timed_ ? (std::isnan(end_) ? 0 : end_ - start_) : static_cast<double>(frames_);
    out_ += TimeLine(ChartId(), "Alarms over the run",
                     std::to_string(marks.size()) + " alarm(s) on a line over the run, by " + AxisLabel() +
                         "; the tables below list each one.",
                     timed_ ? "x: seconds from the first frame of the run" : "x: frame number over the run", end, kinds,
                     marks);
  }
  if (conflicts) {
    Table t(out_, "conflicts", "Address conflicts",
            {{"Kind", false}, {"Address", false}, {"VLAN", false}, {"Bound to", false}, {"Count", true},
             {"First seen", false}, {"Last seen", false}});
    const std::size_t shown = std::min(Size(conflicts), kRowsShown);
    for (std::size_t i = 0; i < shown; ++i) {
      const Value* e = &At(conflicts, i);
      t.Start();
      t.Text(Str(e, "kind"));
      t.Text(Str(e, "address"));
      t.Text(VlanText(e));
      std::string bound;
      const Value* a = ArrayOf(e, "addresses");
      for (std::size_t k = 0; k < std::min<std::size_t>(Size(a), 8); ++k) bound += (k ? ", " : "") + Str(&At(a, k), kCellText);
      t.Text(bound);
      t.Number(Int(e, "count"));
      PlaceCells(t, e);
      t.End();
    }
    t.Close(shown, Size(conflicts), "conflicts");
  }
  // VLAN and time columns exist only when at least one event has the value. The same two flags
  // guard the heads and the cells, which keeps them aligned.
  bool vlan = false, time = false;
  for (std::size_t i = 0; i < Size(duplicates); ++i) {
    vlan = vlan || Has(&At(duplicates, i), "vlan");
    time = time || Has(&At(duplicates, i), "time");
  }
  std::vector<std::pair<std::string, bool>> heads = {{"Kind", false},       {"Address", false},     {"IP", false},
                                                     {"Hardware", false},   {"Earlier IP", false},  {"Earlier hardware", false},
                                                     {"Raised at", false},  {"Learnt at", false}};
  if (vlan) heads.push_back({"VLAN", false});
  if (time) heads.push_back({"Time", false});
  // Drawn even without events, with a "none" row. The counts in the caption are read from the
  // document's own totals, not from the rows, and IPv6 is named only when the document has that
  // total.
  Table t(out_, "duplicates", "Duplicate address events: " + Thousands(Int(doc_, "duplicateIp")) + " IP, " +
                                  Thousands(Int(doc_, "duplicateMac")) + " MAC" +
                                  (Has(doc_, "duplicateIp6") ? ", " + Thousands(Int(doc_, "duplicateIp6")) + " IPv6" : ""),
          heads);
  const std::size_t shown = std::min(Size(duplicates), kRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const Value* e = &At(duplicates, i);
    t.Start();
    t.Text(Str(e, "kind"));
    t.Text(Str(e, "address"));
    t.Text(Str(Member(e, "binding"), "ip"));
    t.Text(Str(Member(e, "binding"), "hw"));
    t.Text(Str(Member(e, "earlier"), "ip"));
    t.Text(Str(Member(e, "earlier"), "hw"));
    t.Text(PlaceText(Member(e, "raisedAt")));
    t.Text(PlaceText(Member(e, "learntAt")));
    if (vlan) t.Text(VlanText(e));
    if (time) t.Text(Str(e, "time"));
    t.End();
  }
  t.Close(shown, Size(duplicates), "duplicate address events");
}

void Page::Traffic() {
  Section("traffic", "Traffic over time");
  const Value* traffic = Member(doc_, "traffic");
  const Value* rows = ArrayOf(traffic, "rows");
  // The early return also guards At(rows, n - 1) below, which needs at least one row.
  if (!rows || rows->Empty()) return Missing("Traffic over time is");
  const bool seconds = Str(traffic, "unit") != "frames";
  const double interval = Real(traffic, "interval");
  // The protocols with the most bytes get a series each; the rest are "other".
  std::map<std::string, double> totals;
  for (std::size_t i = 0; i < Size(rows); ++i) {
    const Value* p = Member(&At(rows, i), "protocols");
    if (!p || !p->IsObject()) continue;
    for (auto it = p->MemberBegin(); it != p->MemberEnd(); ++it)
      totals[Cut(it->name.GetString(), kCellText)] += static_cast<double>(Int(&it->value, "bytes"));
  }
  std::vector<std::pair<double, std::string>> ranked;
  // Negated totals make the plain ascending sort put the most bytes first, and equal totals fall
  // back to the name, so the same document gives the same order.
  for (const auto& [name, bytes] : totals) ranked.push_back({-bytes, name});
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> series;
  for (std::size_t k = 0; k < ranked.size() && k < kSeriesShown; ++k) series.push_back(ranked[k].second);
  // Must stay the last series: the loop over the named ones runs while k + 1 < series.size() to
  // leave it out, and the remainder is added to values.back().
  series.push_back("other");
  // Neighbouring intervals are joined so that at most kColumnsShown columns are drawn.
  const std::size_t n = Size(rows);
  // Rounded up: 300 intervals give 419 / 120 = 3, so 100 columns, and 121 give 2, so 61 columns.
  // With n above zero it is at least 1, which the loop needs to advance.
  const std::size_t group = (n + kColumnsShown - 1) / kColumnsShown;
  std::vector<Column> frames, bytes;
  for (std::size_t i = 0; i < n; i += group) {
    Column f{Real(&At(rows, i), "start"), std::vector<double>(series.size())};
    Column b = f;
    for (std::size_t j = i; j < std::min(n, i + group); ++j) {
      const Value* r = &At(rows, j);
      double fs = 0, bs = 0;
      const Value* p = Member(r, "protocols");
      for (std::size_t k = 0; k + 1 < series.size(); ++k) {
        const Value* q = Member(p, series[k].c_str());
        f.values[k] += static_cast<double>(Int(q, "frames"));
        b.values[k] += static_cast<double>(Int(q, "bytes"));
        fs += static_cast<double>(Int(q, "frames"));
        bs += static_cast<double>(Int(q, "bytes"));
      }
      // What the named protocols do not account for in this interval. It is held at zero, so a row
      // whose protocols sum to more than its total cannot take away from the other intervals of
      // the column.
      f.values.back() += std::max(0.0, static_cast<double>(Int(r, "frames")) - fs);
      b.values.back() += std::max(0.0, static_cast<double>(Int(r, "bytes")) - bs);
    }
    frames.push_back(std::move(f));
    bytes.push_back(std::move(b));
  }
  // The last interval has a width too, so the axis ends one interval after its start: a last start
  // of 50 with interval 10 gives 60. Without a usable interval, 1 is added.
  const double end = Real(&At(rows, n - 1), "start") + (interval > 0 ? interval : 1);
  const std::string xLabel = seconds ? "x: seconds from the first frame of the run" : "x: frame number of the run";
  const std::string per = seconds ? Seconds(interval * static_cast<double>(group)) : Thousands(static_cast<std::int64_t>(interval * static_cast<double>(group))) + " frames";
  double peak = 0, peakAt = 0;
  // Searched over the single intervals, not the joined columns, so the figure can be smaller than
  // the tallest column. The strict comparison keeps the first of equal peaks.
  for (std::size_t i = 0; i < n; ++i)
    if (const double v = static_cast<double>(Int(&At(rows, i), "bytes")); v > peak) peak = v, peakAt = Real(&At(rows, i), "start");
  const std::string summary = Thousands(static_cast<std::int64_t>(n)) + " intervals of " +
                              (seconds ? Seconds(interval) : Thousands(static_cast<std::int64_t>(interval)) + " frames") +
                              ", drawn in columns of " + per + ", stacked by layer-3 protocol; the busiest interval (" +
                              ByteUnits(peak) + ") starts at " + (seconds ? Seconds(peakAt) : "frame " + Thousands(static_cast<std::int64_t>(peakAt))) + ".";
  out_ += StackedColumns(ChartId(), "Frames per interval", summary, xLabel, end, series, frames, Unit::Frames);
  out_ += StackedColumns(ChartId(), "Bytes per interval", summary, xLabel, end, series, bytes, Unit::Bytes);
  std::vector<std::pair<std::string, bool>> heads = {{seconds ? "Start (s)" : "Start (frame)", false}, {"Frames", true}, {"Bytes", true}};
  // A rate needs a length in seconds, so intervals counted in frames have none, and an interval of
  // 0 would divide by zero. The cells below repeat this test and must stay in step with it.
  if (seconds && interval > 0) heads.push_back({"Rate", false});
  Table t(out_, "traffic", "Traffic per interval", heads);
  const std::size_t shown = std::min(n, kRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const Value* r = &At(rows, i);
    t.Start();
    t.Text(seconds ? Seconds(Real(r, "start")) : Thousands(Int(r, "start")));
    t.Number(Int(r, "frames"));
    t.Number(Int(r, "bytes"));
    // Eight bits a byte over the interval's length: 1500000 bytes in 10 seconds give 1200000
    // bit/s, shown as "1.20 Mbit/s".
    if (seconds && interval > 0) t.Text(BitRate(static_cast<double>(Int(r, "bytes")) * 8 / interval));
    t.End();
  }
  // These rows are the first in the document, not the largest, and the text passed here says so.
  t.Close(shown, n, "intervals (first ones)");
}

void Page::Protocols() {
  Section("protocols", "Protocol mix");
  const Value* tree = ArrayOf(doc_, "protocols");
  if (!tree) return Missing("The protocol mix is");
  struct Node {
    const Value* v;
    int depth;
    std::string label;  // the names from the top down, "Ethernet II / IP"
  };
  std::vector<Node> flat;
  std::int64_t frames = 0;
  // Goes depth first, so a parent comes right before its children and the table reads as a tree.
  // The lambda gets itself as an argument because it cannot name itself in its own body. The
  // limits on flat and depth bound the work for a large or deep tree.
  const auto walk = [&](const auto& self, const Value* list, int depth, const std::string& above) -> void {
    for (std::size_t i = 0; i < Size(list) && flat.size() < kRowsShown; ++i) {
      const std::string name = Str(&At(list, i), "name", kCellText);
      flat.push_back({&At(list, i), depth, above.empty() ? name : above + " / " + name});
      if (depth < 4) self(self, ArrayOf(&At(list, i), "children"), depth + 1, flat.back().label);
    }
  };
  // The base of the shares is the top level alone; adding the levels below would count frames
  // again that their parent already has.
  for (std::size_t i = 0; i < Size(tree); ++i) frames += Int(&At(tree, i), "frames");
  walk(walk, tree, 0, "");
  std::vector<Bar> bars;
  for (const Node& n : flat)
    if (n.depth <= 1 && bars.size() < 12)
      bars.push_back({n.label, {static_cast<double>(Int(n.v, "frames"))}});
  out_ += BarChart(ChartId(), "Frames by protocol",
                   "Frames of each MAC frame type and of the layer-3 protocols under it; the table below has every level with bytes.",
                   {"frames"}, bars, Unit::Frames);
  Table t(out_, "protocols", "Protocols: MAC frame types, layer 3 under them, layer 4 under those",
          {{"Protocol", false}, {"Frames", true}, {"Bytes", true}, {"Share of frames", true}});
  for (const Node& n : flat) {
    t.Start();
    t.Indented(Str(n.v, "name", kCellText), n.depth);
    t.Number(Int(n.v, "frames"));
    t.Number(Int(n.v, "bytes"));
    char share[32];
    std::snprintf(share, sizeof share, "%.1f %%", frames > 0 ? 100.0 * static_cast<double>(Int(n.v, "frames")) / static_cast<double>(frames) : 0.0);
    t.Text(share);
    t.End();
  }
  t.Close(flat.size(), flat.size(), "protocols");
}

// A station's address as the document gives it: IPX stations by network and node.
std::string StationAddress(const Value* e) {
  // The network member tells the kind: with it the text is "network:node", else the single
  // address.
  if (Has(e, "network")) return Str(e, "network", kCellText) + ":" + Str(e, "node", kCellText);
  return Str(e, "address", kCellText);
}

std::string VlanList(const Value* e) {
  const Value* v = ArrayOf(e, "vlans");
  std::string text;
  for (std::size_t k = 0; k < std::min<std::size_t>(Size(v), 12); ++k) text += (k ? ", " : "") + Str(&At(v, k));
  if (Size(v) > 12) text += ", \u2026";
  return text;
}

// Keeps the order of the document, whose stations are taken to be ranked already: the bars are the
// first 10 entries, and the rank is the document's own number. ReceivedOnly and PairTable sort
// through TopEntries instead. A table without stations leaves nothing on the page, not even a
// heading.
void Page::StationTable(const char* key, const char* title) {
  const Value* table = Member(tables_, key);
  const Value* stations = ArrayOf(table, "stations");
  if (Size(stations) == 0) return;
  out_ += std::string("<h3>") + title + "</h3>\n";
  // The first station decides the columns for all. HasKey is used rather than Has, so that a null
  // there still counts as having the column.
  const bool received = HasKey(&At(stations, 0), "bytesRx");
  const bool seen = HasKey(&At(stations, 0), "first");
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < std::min(Size(stations), kBarsShown); ++i) {
    const Value* e = &At(stations, i);
    Bar b{StationAddress(e), {static_cast<double>(Int(e, "bytes"))}};
    if (received) b.values.push_back(static_cast<double>(Int(e, "bytesRx")));
    bars.push_back(std::move(b));
  }
  std::vector<std::string> series = {"bytes sent"};
  if (received) series.push_back("bytes received");
  out_ += BarChart(ChartId(), std::string("Top ") + title + " by bytes sent",
                   "The " + std::to_string(bars.size()) + " stations that sent the most bytes, " +
                       (received ? "with the bytes each received; " : "") + "the table below has their frames.",
                   series, bars, Unit::Bytes);
  std::vector<std::pair<std::string, bool>> heads = {{"Rank", true}, {"Address", false}, {"Frames sent", true}, {"Bytes sent", true}};
  if (received) heads.insert(heads.end(), {{"Frames received", true}, {"Bytes received", true}});
  if (seen) heads.insert(heads.end(), {{"First seen", false}, {"Last seen", false}, {"Rate", false}, {"VLANs", false}});
  Table t(out_, key, std::string(title) + " ranked by bytes sent", heads);
  const std::size_t shown = std::min(Size(stations), kRowsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const Value* e = &At(stations, i);
    t.Start();
    t.Number(Int(e, "rank"));
    t.Text(StationAddress(e));
    t.Number(Int(e, "frames"));
    t.Number(Int(e, "bytes"));
    if (received) {
      t.Number(Int(e, "framesRx"));
      t.Number(Int(e, "bytesRx"));
    }
    if (seen) {
      PlaceCells(t, e);
      t.Text(Has(e, "bitsPerSecond") ? BitRate(Real(e, "bitsPerSecond")) : "");
      t.Text(VlanList(e));
    }
    t.End();
  }
  t.Close(shown, Size(stations), "stations");
}

void Page::Talkers() {
  Section("talkers", "Top talkers");
  ShowPlaces(false);
  // StationTable passes over a missing table in silence, so a document without any tables is named
  // here once.
  if (!tables_) return Missing("The station tables are");
  StationTable("MAC_Addr", "MAC stations");
  StationTable("IPX_Addr", "IPX stations");
  StationTable("IP_Addr", "IP stations");
  StationTable("IP6_Addr", "IPv6 stations");
  ReceivedOnly("MAC_Addr", "MAC addresses");
  ReceivedOnly("IPX_Addr", "IPX addresses");
  ReceivedOnly("IP_Addr", "IP addresses");
  ReceivedOnly("IP6_Addr", "IPv6 addresses");
}

// Entries of an array ordered by a total, most first; only the first `most` are sorted.
template <typename Total>
std::vector<std::size_t> TopEntries(const Value* list, std::size_t most, Total total) {
  // Indices are sorted instead of entries, so the document stays unchanged and callers reach an
  // entry with At(list, i). The result holds only the rows to show; the full count for
  // Table::Close comes from Size(list).
  std::vector<std::size_t> order(Size(list));
  std::iota(order.begin(), order.end(), std::size_t{0});
  const std::size_t shown = std::min(order.size(), most);
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&](std::size_t a, std::size_t b) {
                      const std::int64_t ta = total(&At(list, a)), tb = total(&At(list, b));
                      // Equal totals are ordered by index, since partial_sort does not keep their
                      // order by itself.
                      return ta != tb ? ta > tb : a < b;
                    });
  order.resize(shown);
  return order;
}

// The addresses that received frames and sent none, most bytes received first.
void Page::ReceivedOnly(const char* key, const char* title) {
  // "receivedOnly" is a table nested in the address table, with a stations array of its own. Any
  // step may be missing and then ends in the silent return below.
  const Value* stations = ArrayOf(Member(Member(tables_, key), "receivedOnly"), "stations");
  if (Size(stations) == 0) return;
  out_ += std::string("<h3>") + title + " that only received</h3>\n";
  const std::vector<std::size_t> top = TopEntries(stations, kRowsShown, [](const Value* e) { return Int(e, "bytesRx"); });
  Table t(out_, std::string(key) + ".receivedOnly", std::string(title) + " that received frames and sent none, by bytes received",
          {{"Address", false}, {"Frames received", true}, {"Bytes received", true}, {"First seen", false},
           {"Last seen", false}, {"Rate", false}, {"VLANs", false}});
  for (const std::size_t i : top) {
    const Value* e = &At(stations, i);
    t.Start();
    t.Text(StationAddress(e));
    t.Number(Int(e, "framesRx"));
    t.Number(Int(e, "bytesRx"));
    PlaceCells(t, e);
    t.Text(Has(e, "bitsPerSecond") ? BitRate(Real(e, "bitsPerSecond")) : "");
    t.Text(VlanList(e));
    t.End();
  }
  t.Close(top.size(), Size(stations), "addresses");
}

// A missing direction counts as 0, so one-way traffic ranks by the bytes it has. Conversations and
// address pairs share this, as both use the same member names.
std::int64_t PairBytes(const Value* e) { return Int(e, "bytesAtoB") + Int(e, "bytesBtoA"); }

void Page::PairTable(const char* key, const char* title) {
  const Value* pairs = ArrayOf(Member(tables_, key), "pairs");
  if (Size(pairs) == 0) return;
  out_ += std::string("<h3>") + title + "</h3>\n";
  // The first pair decides for all: with a nodeA, each side is written as its address and node
  // joined by a colon.
  const bool ipx = Has(&At(pairs, 0), "nodeA");
  const bool seen = HasKey(&At(pairs, 0), "first");
  const std::vector<std::size_t> top = TopEntries(pairs, kRowsShown, PairBytes);
  const auto side = [&](const Value* e, const char* a, const char* node) {
    return ipx ? Str(e, a, kCellText) + ":" + Str(e, node, kCellText) : Str(e, a, kCellText);
  };
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < std::min(top.size(), kBarsShown); ++i) {
    const Value* e = &At(pairs, top[i]);
    bars.push_back({side(e, "A", "nodeA") + " \u2013 " + side(e, "B", "nodeB"),
                    {static_cast<double>(Int(e, "bytesAtoB")), static_cast<double>(Int(e, "bytesBtoA"))}});
  }
  out_ += BarChart(ChartId(), std::string("Top ") + title + " by bytes",
                   "The " + std::to_string(bars.size()) + " pairs with the most bytes in both directions; the table below has their frames.",
                   {"bytes A to B", "bytes B to A"}, bars, Unit::Bytes);
  std::vector<std::pair<std::string, bool>> heads = {{"Entry", true},        {"A", false},          {"B", false},
                                                     {"Frames A to B", true}, {"Frames B to A", true}, {"Bytes A to B", true},
                                                     {"Bytes B to A", true}};
  if (seen) heads.insert(heads.end(), {{"First seen", false}, {"Last seen", false}, {"Rate", false}, {"VLANs", false}});
  Table t(out_, key, std::string(title) + " ranked by bytes in both directions", heads);
  for (const std::size_t i : top) {
    const Value* e = &At(pairs, i);
    t.Start();
    t.Number(Int(e, "entry"));
    t.Text(side(e, "A", "nodeA"));
    t.Text(side(e, "B", "nodeB"));
    t.Number(Int(e, "framesAtoB"));
    t.Number(Int(e, "framesBtoA"));
    t.Number(Int(e, "bytesAtoB"));
    t.Number(Int(e, "bytesBtoA"));
    if (seen) {
      PlaceCells(t, e);
      t.Text(Has(e, "bitsPerSecond") ? BitRate(Real(e, "bitsPerSecond")) : "");
      t.Text(VlanList(e));
    }
    t.End();
  }
  t.Close(top.size(), Size(pairs), "pairs");
}

void Page::Conversations() {
  Section("conversations", "Conversations");
  const Value* rows = ArrayOf(Member(doc_, "conversations"), "rows");
  // No early return here: the address pairs below come from "tables" and can be there without
  // conversations.
  if (!rows) {
    Missing("TCP and UDP conversations are");
  } else {
    const std::vector<std::size_t> top = TopEntries(rows, kRowsShown, PairBytes);
    Table t(out_, "conversations", "TCP and UDP conversations ranked by bytes in both directions",
            {{"Protocol", false}, {"A", false}, {"Port A", true}, {"B", false}, {"Port B", true},
             {"Frames A to B", true}, {"Frames B to A", true}, {"Bytes A to B", true}, {"Bytes B to A", true},
             {"First seen", false}, {"Last seen", false}, {"Duration", false}, {"SYN", false}, {"FIN", false}, {"RST", false}});
    for (const std::size_t i : top) {
      const Value* e = &At(rows, i);
      t.Start();
      t.Text(Str(e, "protocol", kCellText));
      t.Text(Str(e, "a", kCellText));
      t.Number(Int(e, "aPort"));
      t.Text(Str(e, "b", kCellText));
      t.Number(Int(e, "bPort"));
      t.Number(Int(e, "framesAtoB"));
      t.Number(Int(e, "framesBtoA"));
      t.Number(Int(e, "bytesAtoB"));
      t.Number(Int(e, "bytesBtoA"));
      PlaceCells(t, e);
      // Has tells a missing duration, shown as a blank, from one of 0, shown as "0 s".
      t.Text(Has(e, "durationSeconds") ? Seconds(Real(e, "durationSeconds")) : "");
      t.Text(Flag(e, "syn"));
      t.Text(Flag(e, "fin"));
      t.Text(Flag(e, "rst"));
      t.End();
    }
    t.Close(top.size(), Size(rows), "conversations");
  }
  if (!tables_) return;
  PairTable("MAC_2P", "MAC pairs");
  PairTable("IPX_2P", "IPX pairs");
  PairTable("IP__2P", "IP pairs");
  PairTable("IP6_2P", "IPv6 pairs");
}

void Page::Services() {
  Section("services", "Services");
  const Value* rows = ArrayOf(Member(doc_, "services"), "rows");
  if (!rows) return Missing("TCP and UDP services are");
  const std::vector<std::size_t> top = TopEntries(rows, kRowsShown, [](const Value* e) { return Int(e, "bytes"); });
  std::vector<Bar> bars;
  for (std::size_t i = 0; i < std::min(top.size(), kBarsShown); ++i) {
    const Value* e = &At(rows, top[i]);
    bars.push_back({Str(e, "protocol", kCellText) + " " + Str(e, "port"), {static_cast<double>(Int(e, "bytes"))}});
  }
  out_ += BarChart(ChartId(), "Top services by bytes", "The services (protocol and port) that carried the most bytes; the table below has frames, clients and servers.",
                   {"bytes"}, bars, Unit::Bytes);
  Table t(out_, "services", "TCP and UDP services ranked by bytes",
          {{"Protocol", false}, {"Port", true}, {"Frames", true}, {"Bytes", true}, {"Clients", true}, {"Servers", true}});
  for (const std::size_t i : top) {
    const Value* e = &At(rows, i);
    t.Start();
    t.Text(Str(e, "protocol", kCellText));
    t.Number(Int(e, "port"));
    t.Number(Int(e, "frames"));
    t.Number(Int(e, "bytes"));
    t.Number(Int(e, "clients"));
    t.Number(Int(e, "servers"));
    t.End();
  }
  t.Close(top.size(), Size(rows), "services");
}

void Page::Neighbours() {
  Section("neighbours", "ARP and neighbour tables");
  for (const char* key : {"ARP_Tabl", "ND_Tabl"}) {
    const bool nd = key[0] == 'N';
    // tables_ may be null here; Member then gives null, and both tables are named as missing.
    const Value* table = Member(tables_, key);
    if (!table) {
      Missing(nd ? "The IPv6 neighbour table is" : "The ARP table is");
      continue;
    }
    const Value* bindings = ArrayOf(table, "bindings");
    const std::size_t shown = std::min(Size(bindings), kRowsShown);
    // The VLAN column where a shown binding is tagged; IPv6 bindings name theirs as "ip6".
    bool vlan = nd;
    // The neighbour table has the column from the start, so this search runs for the ARP table
    // only and ends at the first hit.
    for (std::size_t i = 0; i < shown && !vlan; ++i) vlan = Has(&At(bindings, i), "vlan");
    std::vector<std::pair<std::string, bool>> heads = {{"Entry", true}, {"Hardware", false}, {nd ? "IPv6" : "IP", false}, {"Learnt at", false}};
    if (vlan) heads.push_back({"VLAN", false});
    std::string caption = nd ? "IPv6 neighbours learnt from Neighbor Discovery" : "ARP table learnt from the traffic";
    if (nd && Has(table, "messages"))
      caption += " (" + Thousands(Int(table, "messages")) + " messages, " + Thousands(Int(table, "probes")) + " probes)";
    Table t(out_, key, caption, heads);
    for (std::size_t i = 0; i < shown; ++i) {
      const Value* e = &At(bindings, i);
      t.Start();
      t.Number(Int(e, "entry"));
      t.Text(Str(e, "hw", kCellText));
      t.Text(Str(e, nd && Has(e, "ip6") ? "ip6" : "ip", kCellText));
      t.Text(PlaceText(Member(e, "learntAt")));
      if (vlan) t.Text(VlanText(e));
      t.End();
    }
    t.Close(shown, Size(bindings), "bindings");
  }
}

// The markup fixes the order: the head, Run with the opening of main, the sections, then the ends
// of the last section and of main, and the tail. out_ is moved out at the end, so a page can be
// drawn only once.
std::string Page::Draw() {
  out_ = PageHead(Str(doc_, "program") + " run of " + Str(doc_, "started"));
  Run();
  Traces();
  Alarms();
  Traffic();
  Protocols();
  Talkers();
  Conversations();
  Services();
  Neighbours();
  if (open_) out_ += "</section>\n";
  out_ += "</main>\n";
  out_ += PageTail();
  return std::move(out_);
}

}  // namespace

// Gives the page and an empty error, or an empty string and a message in error. Only the object
// and the presence of two keys are tested here; members of a wrong type further down are read as
// missing, zero or empty.
std::string HtmlPage(std::string_view documentJson, std::string& error) {
  rapidjson::Document doc;
  // The length is passed because a string_view need not end in a null character. The flag asks for
  // exact conversion of decimal numbers, at some cost in speed.
  doc.Parse<rapidjson::kParseFullPrecisionFlag>(documentJson.data(), documentJson.size());
  if (doc.HasParseError()) {
    error = "not a JSON document (at byte " + std::to_string(doc.GetErrorOffset()) + ")";
    return {};
  }
  if (!doc.IsObject() || !doc.HasMember("program") || !doc.HasMember("traces")) {
    error = "not a run document (no program and traces)";
    return {};
  }
  error.clear();
  // The page reads doc by pointer while drawing; the returned string owns its text, so doc may go
  // afterwards.
  return Page(doc).Draw();
}

}  // namespace kv::reports
