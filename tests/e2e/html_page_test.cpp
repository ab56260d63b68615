// The HTML page (--html, --from): its tables against the run document, its escaping, size and
// missing parts, and, in headless Chromium when it is installed, that it loads without a console
// error and fits a phone's and a desktop's width.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/writer.h>
#include <rapidjson/stringbuffer.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <set>

#include "support/capture_builder.h"
#include "support/harness.h"
#include "support/nd_frames.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using rapidjson::Value;

// The sample traces come out of the build folder, so they must have been generated before these
// tests run; the first test asserts that one of them exists.
const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";

// std::system gives back a wait status, and WEXITSTATUS takes the command's exit code out of it.
int Shell(const std::string& cmd) { return WEXITSTATUS(std::system(cmd.c_str())); }

// The command changes into the folder first, so the arguments can use bare file names. OUT.TXT and
// ERR.TXT are overwritten by each call, so a test must read them before it runs the binary again.
int RunBinary(const TempDir& d, const std::string& args) {
  return Shell("cd '" + d.path() + "' && " + KV_BINARY + " " + args + " </dev/null >OUT.TXT 2>ERR.TXT");
}

// The run of the sample traces named, with its document and its page.
void SampleRun(const TempDir& d, const std::vector<std::string>& traces) {
  // The traces are copied in and named in the order given, which is also the order of the
  // document's traces array that the page is compared with. The results are left as files in the
  // folder because ASSERT_EQ needs a function that returns void.
  std::string args;
  for (const std::string& t : traces) {
    fs::copy_file(kTraces + "/" + t, d.path() + "/" + t);
    // The trailing space keeps the last name apart from the switches appended below.
    args += t + " ";
  }
  ASSERT_EQ(RunBinary(d, args + "-B:ON -H:OFF --json run.json --html page.html"), 1) << d.Read("ERR.TXT");
}

// Undoes the page's escaping, so that a cell can be compared with the document's plain text.
std::string Unescaped(std::string s) {
  // The ampersand reference must stay last. With "&amp;lt;" the earlier passes find nothing and
  // the last one gives "&lt;", the text that was escaped; if it went first, the result would be
  // turned on into "<".
  static const std::pair<std::string, std::string> kRefs[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
  // The position moves past each replacement, so an ampersand just put in is not read again as the
  // start of a reference: "&amp;amp;" becomes "&amp;" and stays so.
  for (const auto& [ref, c] : kRefs)
    for (std::size_t at = 0; (at = s.find(ref, at)) != std::string::npos; at += c.size()) s.replace(at, ref.size(), c);
  return s;
}

// The body rows of the table with data-key KEY, each as its cells' texts (an empty table's "none"
// row left out); nullopt when the page has no such table.
std::optional<std::vector<std::vector<std::string>>> TableRows(const std::string& html, const std::string& key) {
  // The closing quote is part of the search, so "MAC_Addr" does not match the table
  // "MAC_Addr.receivedOnly".
  const std::size_t start = html.find("data-key=\"" + key + "\"");
  if (start == std::string::npos) return std::nullopt;
  // Starting at <tbody> leaves the heading row out, and the table's end tag keeps the row loop
  // from running on into the next table.
  const std::size_t body = html.find("<tbody>", start), end = html.find("</table>", start);
  std::vector<std::vector<std::string>> rows;
  // When no row follows, find gives npos, which is larger than the end position, so the same
  // comparison ends the loop. The cell loop below works the same way.
  for (std::size_t tr = html.find("<tr", body); tr < end; tr = html.find("<tr", tr + 3)) {
    const std::size_t trEnd = html.find("</tr>", tr);
    // 17 is the length of the tag compared. Leaving this row out makes an empty table give zero
    // rows, the same count as the document's empty array.
    if (html.compare(tr, 17, "<tr class=\"none\">") == 0) continue;
    std::vector<std::string> cells;
    for (std::size_t td = html.find("<td", tr); td < trEnd; td = html.find("<td", td + 3)) {
      // The cell's text starts after the tag's own ">", so attributes on a cell do not matter.
      // Column numbers in the checks count td cells from 0.
      const std::size_t open = html.find('>', td) + 1;
      cells.push_back(Unescaped(html.substr(open, html.find("</td>", open) - open)));
    }
    rows.push_back(cells);
  }
  return rows;
}

// Takes out the thousands commas, so "20,001" on the page compares equal to the "20001" that Text
// gives.
std::string Figure(std::string cell) {
  cell.erase(std::remove(cell.begin(), cell.end(), ','), cell.end());
  return cell;
}
// One member of a document object as the page would show it without commas: null is an empty cell,
// a boolean yes or no, a string itself, and anything else is read as a 64-bit integer.
std::string Text(const Value& v, const char* key) {
  // RapidJSON asserts that the member exists, so callers test optional members with HasMember
  // first.
  const Value& m = v[key];
  if (m.IsNull()) return "";
  if (m.IsBool()) return m.GetBool() ? "yes" : "no";
  return m.IsString() ? m.GetString() : std::to_string(m.GetInt64());
}
std::string WithCommas(std::int64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  // A comma goes before a digit when the digits left, itself included, are a multiple of three. In
  // "20001" that happens at index 2 with three left, giving "20,001"; the test for i > 0 keeps
  // "100" from becoming ",100".
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}
// A place as a cell shows it: "FILE, frame N", and its time in brackets when it has one.
std::string PlaceCell(const Value& place) {
  // A null place is an empty cell, not an error.
  if (place.IsNull()) return "";
  std::string text = Text(place, "file") + ", frame " + WithCommas(place["frame"].GetInt64());
  // The time may be absent or null; in both cases the cell ends after the frame number.
  if (place.HasMember("time") && place["time"].IsString()) text += std::string(" (") + place["time"].GetString() + ")";
  return text;
}
// Joins a list of strings or integers with a separator between the items: [100, 10] with "/" gives
// "100/10", and an empty list gives an empty text.
std::string Joined(const Value& list, const char* between) {
  std::string text;
  for (const Value& v : list.GetArray())
    text += (text.empty() ? "" : between) + (v.IsString() ? std::string(v.GetString()) : std::to_string(v.GetInt64()));
  return text;
}
// A broadcast domain as a cell shows it: the VLAN, or the tags outermost first when there are several.
std::string VlanCell(const Value& e) {
  // The list of tags is used just for two or more; a single tag falls through to the "vlan"
  // member. A missing or null VLAN gives an empty cell.
  if (e.HasMember("vlanTags") && e["vlanTags"].Size() > 1) return Joined(e["vlanTags"], "/");
  return e.HasMember("vlan") ? Text(e, "vlan") : "";
}

// Entries by a total, most first, then in array order: the page's ranking of pairs and services.
std::vector<std::size_t> Ranked(const Value& list, const std::function<std::int64_t(const Value&)>& total) {
  // The result is a list of indexes into the document's array, because RapidJSON values cannot be
  // copied like plain objects and the caller still needs to reach the entries.
  std::vector<std::size_t> order(list.Size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The sort must be stable: entries with equal totals keep their array order, which is the page's
  // order for ties. Totals 5, 9, 9 give the indexes 1, 2, 0.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return total(list[static_cast<rapidjson::SizeType>(a)]) > total(list[static_cast<rapidjson::SizeType>(b)]);
  });
  // The cut comes after the sort, so the 100 kept are the largest. Callers use the length of this
  // list as the row count they expect.
  order.resize(std::min<std::size_t>(order.size(), 100));
  return order;
}

// Each shown table's rows against the document's figures: the top 100 of each, in the page's order.
void ExpectTablesMatchDocument(const std::string& html, const rapidjson::Document& doc) {
  // A missing table is recorded as a failure and turned into an empty list, so the caller's check
  // of the row count can stop the function without reading an empty optional.
  const auto rows = [&](const std::string& key) {
    const auto r = TableRows(html, key);
    EXPECT_TRUE(r.has_value()) << "no table " << key;
    return r.value_or(std::vector<std::vector<std::string>>{});
  };
  const Value& traces = doc["traces"];
  const auto shownTraces = rows("traces");
  // The row count is asserted, not just expected, because the loop indexes both sides by row; the
  // other tables below do the same.
  ASSERT_EQ(shownTraces.size(), std::min<std::size_t>(traces.Size(), 100));
  for (std::size_t i = 0; i < shownTraces.size(); ++i) {
    const Value& t = traces[static_cast<rapidjson::SizeType>(i)];
    EXPECT_EQ(shownTraces[i][1], Text(t, "name"));
    EXPECT_EQ(Figure(shownTraces[i][4]), Text(t, "frames"));
    EXPECT_EQ(Figure(shownTraces[i][5]), Text(t, "bytes"));
  }
  for (const char* key : {"MAC_Addr", "IPX_Addr", "IP_Addr", "IP6_Addr"}) {
    const Value& stations = doc["tables"][key]["stations"];
    // An empty station list is passed over without asking whether the page has its table, so tests
    // that depend on a table assert beforehand that it has entries.
    if (stations.Empty()) continue;
    const auto shown = rows(key);
    // Stations are compared in the document's own order, with no ranking here; cell 0 holds the
    // rank, so the address is in cell 1.
    ASSERT_EQ(shown.size(), std::min<std::size_t>(stations.Size(), 100)) << key;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = stations[static_cast<rapidjson::SizeType>(i)];
      // Entries with a network number are shown as network and node joined by a colon; the others
      // have a single address member.
      const std::string address = e.HasMember("network") ? Text(e, "network") + ":" + Text(e, "node") : Text(e, "address");
      EXPECT_EQ(shown[i][1], address) << key << " row " << i;
      EXPECT_EQ(Figure(shown[i][2]), Text(e, "frames")) << key << " row " << i;
      EXPECT_EQ(Figure(shown[i][3]), Text(e, "bytes")) << key << " row " << i;
      // The received figures and the places below are optional members. A document without them is
      // still compared on address, frames and bytes, which the test of an older document relies
      // on.
      if (e.HasMember("bytesRx")) {
        EXPECT_EQ(Figure(shown[i][4]), Text(e, "framesRx")) << key << " row " << i;
        EXPECT_EQ(Figure(shown[i][5]), Text(e, "bytesRx")) << key << " row " << i;
      }
      if (e.HasMember("first")) {
        EXPECT_EQ(shown[i][6], PlaceCell(e["first"])) << key << " row " << i;
        EXPECT_EQ(shown[i][7], PlaceCell(e["last"])) << key << " row " << i;
        EXPECT_EQ(shown[i][9], Joined(e["vlans"], ", ")) << key << " row " << i;
      }
    }
  }
  // The addresses that only received, most bytes received first.
  for (const char* key : {"MAC_Addr", "IPX_Addr", "IP_Addr", "IP6_Addr"}) {
    // These addresses have a table of their own, whose key is the station table's key with a
    // suffix.
    if (!doc["tables"][key].HasMember("receivedOnly")) continue;
    const Value& list = doc["tables"][key]["receivedOnly"]["stations"];
    if (list.Empty()) continue;
    const auto shown = rows(std::string(key) + ".receivedOnly");
    // Here the document's order is not the page's, so the expected rows are ranked by bytes
    // received before the comparison.
    const std::vector<std::size_t> order = Ranked(list, [](const Value& e) { return e["bytesRx"].GetInt64(); });
    ASSERT_EQ(shown.size(), order.size()) << key;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = list[static_cast<rapidjson::SizeType>(order[i])];
      const std::string address = e.HasMember("network") ? Text(e, "network") + ":" + Text(e, "node") : Text(e, "address");
      // These rows have no rank cell, so each column sits one place further left than in the
      // station table.
      EXPECT_EQ(shown[i][0], address) << key << " row " << i;
      EXPECT_EQ(Figure(shown[i][1]), Text(e, "framesRx")) << key << " row " << i;
      EXPECT_EQ(Figure(shown[i][2]), Text(e, "bytesRx")) << key << " row " << i;
      EXPECT_EQ(shown[i][3], PlaceCell(e["first"])) << key << " row " << i;
    }
  }
  // Pairs and conversations are ranked by both directions together: 300 bytes one way and 700 back
  // count as 1,000.
  const auto pairBytes = [](const Value& e) { return e["bytesAtoB"].GetInt64() + e["bytesBtoA"].GetInt64(); };
  for (const char* key : {"MAC_2P", "IPX_2P", "IP__2P", "IP6_2P"}) {
    const Value& pairs = doc["tables"][key]["pairs"];
    if (pairs.Empty()) continue;
    const auto shown = rows(key);
    const std::vector<std::size_t> order = Ranked(pairs, pairBytes);
    ASSERT_EQ(shown.size(), order.size()) << key;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = pairs[static_cast<rapidjson::SizeType>(order[i])];
      // The first cell is the entry number from the document, not the row's position, so it stays
      // with its pair when ranking moves the row.
      EXPECT_EQ(Figure(shown[i][0]), Text(e, "entry")) << key << " row " << i;
      for (const auto& [column, field] : std::vector<std::pair<int, const char*>>{
               {3, "framesAtoB"}, {4, "framesBtoA"}, {5, "bytesAtoB"}, {6, "bytesBtoA"}})
        EXPECT_EQ(Figure(shown[i][static_cast<std::size_t>(column)]), Text(e, field)) << key << " row " << i;
    }
  }
  // The ARP and neighbour tables in table order; IPv6 bindings name their address "ip6".
  for (const auto& [key, address] : {std::pair{"ARP_Tabl", "ip"}, std::pair{"ND_Tabl", "ip6"}}) {
    // A document may lack the neighbour table; then there is nothing to compare.
    if (!doc["tables"].HasMember(key)) continue;
    const Value& bindings = doc["tables"][key]["bindings"];
    // Unlike the station tables, a binding table with no entries must still be on the page; its
    // "none" row is left out, so the counts agree at zero.
    const auto shown = rows(key);
    ASSERT_EQ(shown.size(), std::min<std::size_t>(bindings.Size(), 100)) << key;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = bindings[static_cast<rapidjson::SizeType>(i)];
      EXPECT_EQ(shown[i][1], Text(e, "hw")) << key << " row " << i;
      EXPECT_EQ(shown[i][2], Text(e, address)) << key << " row " << i;
      // This column shows the place without its time, so the expected text is cut before " (".
      // When the place has no time, find gives npos and substr keeps the whole text.
      EXPECT_EQ(shown[i][3], PlaceCell(e["learntAt"]).substr(0, PlaceCell(e["learntAt"]).find(" ("))) << key;
      // The VLAN is compared where the row has a fifth cell.
      if (shown[i].size() > 4) {
        EXPECT_EQ(shown[i][4], VlanCell(e)) << key;
      }
    }
  }
  // The duplicates array is read without a HasMember test, so each document given to this function
  // must contain it, even if empty.
  const Value& duplicates = doc["duplicates"];
  const auto dup = rows("duplicates");
  ASSERT_EQ(dup.size(), std::min<std::size_t>(duplicates.Size(), 100));
  for (std::size_t i = 0; i < std::min<std::size_t>(duplicates.Size(), 100); ++i) {
    const Value& e = duplicates[static_cast<rapidjson::SizeType>(i)];
    EXPECT_EQ(dup[i][0], Text(e, "kind"));
    EXPECT_EQ(dup[i][1], Text(e, "address"));
    // The earlier binding's two addresses sit in a nested object, while the address the entry is
    // about is in the entry itself.
    EXPECT_EQ(dup[i][2], Text(e["binding"], "ip"));
    EXPECT_EQ(dup[i][3], Text(e["binding"], "hw"));
    EXPECT_EQ(dup[i][6], PlaceCell(e["raisedAt"]).substr(0, PlaceCell(e["raisedAt"]).find(" (")));
  }
  // This part and the ones below are optional in the document. They are compared when present;
  // what the page says when they are missing is checked by the test of an older document.
  if (doc.HasMember("services")) {
    const Value& list = doc["services"]["rows"];
    const auto shown = rows("services");
    const std::vector<std::size_t> order = Ranked(list, [](const Value& e) { return e["bytes"].GetInt64(); });
    ASSERT_EQ(shown.size(), order.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = list[static_cast<rapidjson::SizeType>(order[i])];
      EXPECT_EQ(shown[i][0], Text(e, "protocol"));
      for (const auto& [column, field] : std::vector<std::pair<int, const char*>>{
               {1, "port"}, {2, "frames"}, {3, "bytes"}, {4, "clients"}, {5, "servers"}})
        EXPECT_EQ(Figure(shown[i][static_cast<std::size_t>(column)]), Text(e, field)) << "service row " << i;
    }
  }
  if (doc.HasMember("conversations")) {
    // Conversations use the same ranking as the address pairs, by the bytes of both directions
    // together.
    const Value& list = doc["conversations"]["rows"];
    const auto shown = rows("conversations");
    const std::vector<std::size_t> order = Ranked(list, pairBytes);
    ASSERT_EQ(shown.size(), order.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = list[static_cast<rapidjson::SizeType>(order[i])];
      EXPECT_EQ(shown[i][1], Text(e, "a"));
      EXPECT_EQ(Figure(shown[i][2]), Text(e, "aPort"));
      EXPECT_EQ(shown[i][3], Text(e, "b"));
      EXPECT_EQ(Figure(shown[i][7]), Text(e, "bytesAtoB"));
      EXPECT_EQ(Figure(shown[i][8]), Text(e, "bytesBtoA"));
      EXPECT_EQ(shown[i][9], PlaceCell(e["first"]));
      for (const auto& [column, field] : std::vector<std::pair<int, const char*>>{{12, "syn"}, {13, "fin"}, {14, "rst"}})
        EXPECT_EQ(shown[i][static_cast<std::size_t>(column)], Text(e, field)) << "conversation row " << i;
    }
  }
  if (doc.HasMember("traffic")) {
    // Intervals are not ranked: they stay in the document's order and the first 100 are expected.
    const Value& list = doc["traffic"]["rows"];
    const auto shown = rows("traffic");
    ASSERT_EQ(shown.size(), std::min<std::size_t>(list.Size(), 100));
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(Figure(shown[i][1]), Text(list[static_cast<rapidjson::SizeType>(i)], "frames"));
      EXPECT_EQ(Figure(shown[i][2]), Text(list[static_cast<rapidjson::SizeType>(i)], "bytes"));
    }
  }
  if (doc.HasMember("protocols")) {
    const auto shown = rows("protocols");
    // The document holds the protocols as a tree and the page as flat rows, so the tree is
    // flattened first. The pointers refer to values inside doc, which stays unchanged while they
    // are in use.
    std::vector<const Value*> flat;
    // The lambda is held in a std::function so that it can call itself. It adds a node before its
    // children, so a parent's row comes directly before the rows under it.
    const std::function<void(const Value&)> walk = [&](const Value& list) {
      for (const Value& n : list.GetArray()) {
        flat.push_back(&n);
        if (n.HasMember("children")) walk(n["children"]);
      }
    };
    walk(doc["protocols"]);
    // No limit of 100 here: each node of the tree must have its row.
    ASSERT_EQ(shown.size(), flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i) {
      EXPECT_EQ(shown[i][0], Text(*flat[i], "name"));
      EXPECT_EQ(Figure(shown[i][1]), Text(*flat[i], "frames"));
      EXPECT_EQ(Figure(shown[i][2]), Text(*flat[i], "bytes"));
    }
  }
  if (doc.HasMember("conflicts")) {
    const auto shown = rows("conflicts");
    // Conflicts are not cut at 100 either, so each one in the document must be on the page.
    ASSERT_EQ(shown.size(), doc["conflicts"].Size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Value& e = doc["conflicts"][static_cast<rapidjson::SizeType>(i)];
      EXPECT_EQ(shown[i][0], Text(e, "kind"));
      EXPECT_EQ(shown[i][1], Text(e, "address"));
      EXPECT_EQ(shown[i][2], VlanCell(e));
      EXPECT_EQ(shown[i][3], Joined(e["addresses"], ", "));
      EXPECT_EQ(Figure(shown[i][4]), Text(e, "count"));
      EXPECT_EQ(shown[i][5], PlaceCell(e["first"]));
      EXPECT_EQ(shown[i][6], PlaceCell(e["last"]));
    }
  }
}

// Every chart is an SVG image with a title and a text alternative.
void ExpectChartsTitled(const std::string& html, std::size_t atLeast) {
  // Counts the charts while checking each one, so a page that draws no charts fails on the count
  // rather than passing for want of anything to check.
  std::size_t charts = 0;
  for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 4), ++charts) {
    // The title and desc tags are searched without their closing bracket, so they may carry
    // attributes.
    const std::string head = html.substr(at, html.find("</desc>", at) - at);
    EXPECT_NE(head.find("role=\"img\""), std::string::npos);
    EXPECT_NE(head.find("<title"), std::string::npos);
    EXPECT_NE(head.find("<desc"), std::string::npos);
  }
  EXPECT_GE(charts, atLeast);
}

// Nothing in the page names anything outside it (the SVG namespace is a name, not a fetch).
void ExpectSelfContained(const std::string& html) {
  // These are searched in the whole page, text as well as tags. A page whose own data contains one
  // of them, like the hostile trace name in the escaping test, cannot be put through this check.
  for (const char* outside : {"src=", "url(", "@import", "https:", "//cdn", "<link rel=\"stylesheet\""})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  std::string rest = html;
  // 26 is the length of the namespace name. Each pass removes one occurrence from the copy, so
  // whatever still holds "http:" afterwards is a real outside reference.
  for (std::size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) rest.erase(at, 26);
  EXPECT_EQ(rest.find("http:"), std::string::npos);
}

// Gives a document that the caller can edit; RapidJSON documents can be moved but not copied, so
// it is returned by value as a local.
rapidjson::Document Parsed(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.c_str());
  return doc;
}
// The writer produces compact JSON in the buffer, so an edited document can be written out and
// given back to the binary with --from.
std::string Serialized(const Value& v) {
  rapidjson::StringBuffer b;
  rapidjson::Writer<rapidjson::StringBuffer> w(b);
  v.Accept(w);
  return b.GetString();
}

// A capture with every alarm and table of a page: ARP conflicts untagged, in VLAN 10 and behind a
// QinQ tag, a duplicate IPv6 address from Neighbor Discovery, TCP over IPv4 and IPv6, and UDP to
// 150 ports, more services and conversations than -T:128 holds. One frame a second.
const Bytes kHwA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kHwB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C},
    kHwC{0x02, 0x60, 0x8C, 0x44, 0x55, 0x66};
using nd::Word16;
using Tags = std::vector<std::pair<unsigned, unsigned>>;  // (tag type, VLAN id), outermost first

// In a tagged frame the Ethernet type field holds the outermost tag's type, and each VLAN id is
// followed by the type of what comes next. For ARP behind {0x88A8, 100} and {0x8100, 10} the order
// is 0x88A8, 100, 0x8100, 10, 0x0806, then the payload.
Bytes Tagged(const Bytes& destination, const Bytes& source, const Tags& tags, unsigned type, const Bytes& payload) {
  // The untagged case is handled first because the code below reads tags[0].
  if (tags.empty()) return EthernetFrame(destination, source, static_cast<std::uint16_t>(type), payload);
  Bytes inner;
  for (std::size_t i = 0; i < tags.size(); ++i)
    inner = Concat({inner, Word16(tags[i].second), Word16(i + 1 < tags.size() ? tags[i + 1].first : type)});
  return EthernetFrame(destination, source, static_cast<std::uint16_t>(tags[0].first), Concat({inner, payload}));
}
// A broadcast ARP request for Ethernet and IPv4. The sender fields state that hw owns the host
// number ip, so two calls with the same number and different hardware addresses make an address
// conflict.
Bytes Arp(const Bytes& hw, std::uint8_t ip, const Tags& tags = {}) {
  return Tagged(Repeat(0xFF, 6), hw, tags, 0x0806,
                Concat({{0, 1, 8, 0, 6, 4, 0, 1}, hw, {10, 0, 0, ip}, Repeat(0, 6), {10, 0, 0, 99}}));
}
// 0x45 is version 4 with a header of five 32-bit words, so the total length is 20 plus the
// payload: 40 bytes of TCP give 60.
Bytes Ip4(const Bytes& from, const Bytes& to, std::uint8_t a, std::uint8_t b, std::uint8_t protocol, const Bytes& l4) {
  return EthernetFrame(to, from, 0x0800,
                       Concat({{0x45, 0}, Word16(static_cast<unsigned>(20 + l4.size())), {0, 1, 0, 0, 64, protocol, 0, 0},
                               {10, 0, 0, a}, {10, 0, 0, b}, l4}));
}
// The IPv6 length field leaves out the fixed header, so here nothing is added to the payload's
// size, unlike in Ip4. The next header is fixed at 6, so l4 must be a TCP segment.
Bytes Ip6(const Bytes& from, const Bytes& to, unsigned a, unsigned b, const Bytes& l4) {
  return EthernetFrame(to, from, 0x86DD,
                       Concat({{0x60, 0, 0, 0}, Word16(static_cast<unsigned>(l4.size())), {6, 64}, nd::Global(a),
                               nd::Global(b), l4}));
}
// 0x50 is a data offset of five words, a 20-byte header without options, which is what the fields
// before the data add up to.
Bytes Tcp(unsigned from, unsigned to, std::uint8_t flags, std::size_t data) {
  return Concat({Word16(from), Word16(to), Repeat(1, 8), {0x50, flags}, Word16(8192), Repeat(0, 4), Repeat(0x61, data)});
}
// The UDP length counts its own 8-byte header as well as the data. A zero checksum means none was
// computed, which IPv4 allows.
Bytes Udp(unsigned from, unsigned to, std::size_t data) {
  return Concat({Word16(from), Word16(to), Word16(static_cast<unsigned>(8 + data)), {0, 0}, Repeat(0x62, data)});
}

void CaptureRun(const TempDir& d) {
  CaptureBuilder c(kLinkEthernet);
  // Two hardware addresses claim host 5 without a tag. The next two pairs do the same for host 9
  // in VLAN 10 and host 11 behind two tags; separate host numbers keep the three conflicts apart.
  c.Packet(Arp(kHwA, 5));
  for (int i = 0; i < 3; ++i) c.Packet(Arp(kHwB, 5));
  c.Packet(Arp(kHwC, 9, {{0x8100, 10}})).Packet(Arp(kHwA, 9, {{0x8100, 10}}));
  c.Packet(Arp(kHwC, 11, {{0x88A8, 100}, {0x8100, 10}})).Packet(Arp(kHwB, 11, {{0x88A8, 100}, {0x8100, 10}}));
  // Two stations advertise the same IPv6 address, each with its own hardware address in the target
  // link-layer option (type 2).
  for (const Bytes& hw : {kHwA, kHwB})
    c.Packet(nd::NdFrame(hw, nd::Global(1), nd::Advertisement(nd::Global(1), nd::LinkOption(2, hw))));
  // The rounds set each TCP flag the page counts: the first segment from kHwA is a SYN with no
  // data, the last from kHwB carries FIN, and the last over IPv6 is a RST. The others are PSH and
  // ACK with data.
  for (int i = 0; i < 6; ++i) {
    c.Packet(Ip4(kHwA, kHwB, 5, 7, 6, Tcp(1025, 80, i == 0 ? 0x02 : 0x18, 40 * static_cast<std::size_t>(i))));
    c.Packet(Ip4(kHwB, kHwA, 7, 5, 6, Tcp(80, 1025, i == 5 ? 0x11 : 0x18, 700)));
    c.Packet(Ip6(kHwA, kHwC, 1, 3, Tcp(40000, 443, i == 5 ? 0x04 : 0x18, 100)));
  }
  // Ports 1000 to 1149 carry 0 to 149 bytes of data, so the services differ in bytes and the
  // ranking has a real order to get right. The 150 ports are more than the 128 entries allowed, so
  // some frames are refused.
  for (unsigned port = 1000; port < 1150; ++port) c.Packet(Ip4(kHwC, kHwB, 9, 7, 17, Udp(5000, port, port % 200)));
  c.WriteTo(d.path() + "/ALARMS.PCAP");
  ASSERT_EQ(RunBinary(d, "ALARMS.PCAP -B:ON -H:OFF -T:128 --json run.json --html page.html"), 1) << d.Read("ERR.TXT");
}

// Runs each sample alone and then the three together, in a new folder each time, so no result from
// an earlier pass can stand in for a missing one.
TEST(HtmlPage, EachSampleRunShowsTheDocumentsFiguresAndFromGivesTheSamePage) {
  ASSERT_TRUE(fs::exists(kTraces + "/OFFICE.ENF")) << "sample traces not generated";
  for (const auto& traces : std::vector<std::vector<std::string>>{
           {"OFFICE.ENF"}, {"CAMPUS.TRF"}, {"OFFICE2.ENF"}, {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF"}}) {
    SCOPED_TRACE(traces.size() == 1 ? traces[0] : "three traces");
    TempDir d;
    SampleRun(d, traces);
    const std::string page = d.Read("page.html");
    const rapidjson::Document doc = ParseRunDocument(d.Read("run.json"));
    // 2u << 20 is 2,097,152 bytes, the size limit the other tests here use too.
    EXPECT_LT(page.size(), 2u << 20);
    ExpectTablesMatchDocument(page, doc);
    ExpectChartsTitled(page, 2);
    ExpectSelfContained(page);
    // The document has every part the page shows.
    EXPECT_EQ(page.find("not in this document"), std::string::npos);
    // The comparison above skips parts that the document lacks, so these tables are asked for by
    // name.
    for (const char* key : {"conflicts", "traffic", "protocols", "services", "conversations", "ND_Tabl"})
      EXPECT_TRUE(TableRows(page, key).has_value()) << key;
    ASSERT_EQ(RunBinary(d, "--from run.json --html again.html"), 1) << d.Read("ERR.TXT");
    // Equality to the byte means the page may depend on nothing but the document: a time of
    // writing or the page's own file name in it would fail here.
    EXPECT_EQ(d.Read("again.html"), page);
    // The same run with the "=" form of the switches and "-" for standard output. OUT.TXT must
    // hold the page and nothing else, so no summary or message may be printed with it.
    ASSERT_EQ(RunBinary(d, "--from=run.json --html=-"), 1);
    EXPECT_EQ(d.Read("OUT.TXT"), page);
  }
}

TEST(HtmlPage, ACaptureRunShowsItsAlarmsIpv6AndTcpAndUdpTables) {
  TempDir d;
  CaptureRun(d);
  const std::string page = d.Read("page.html");
  const rapidjson::Document doc = ParseRunDocument(d.Read("run.json"));
  // The run has what the page is to show.
  std::set<std::string> kinds;
  // Kind and VLAN together name an alarm, so "ip/" is the untagged conflict and "ip/100/10" the
  // one behind two tags. A set is used because the order does not matter here.
  for (const Value& e : doc["conflicts"].GetArray()) kinds.insert(Text(e, "kind") + "/" + VlanCell(e));
  EXPECT_EQ(kinds, (std::set<std::string>{"ip/", "ip/10", "ip/100/10", "ip6/"}));
  // These assertions come before the page is looked at, because the table comparison passes over
  // empty station lists and would succeed without having checked them.
  ASSERT_GT(doc["services"]["refused"].GetInt64(), 0);
  ASSERT_GT(doc["tables"]["IP6_Addr"]["stations"].Size(), 0u);
  ASSERT_GT(doc["tables"]["ND_Tabl"]["bindings"].Size(), 0u);
  ASSERT_EQ(Text(doc["traffic"], "unit"), "seconds");
  EXPECT_LT(page.size(), 2u << 20);
  ExpectTablesMatchDocument(page, doc);
  // Alarms, traffic (2), protocols, stations and pairs of MAC, IP and IPv6, services.
  ExpectChartsTitled(page, 11);
  ExpectSelfContained(page);
  EXPECT_EQ(page.find("not in this document"), std::string::npos);
  // The page names the full number of services kept, not the 100 it shows, so the expected text is
  // built from the document's row count.
  const std::string services = WithCommas(static_cast<std::int64_t>(doc["services"]["rows"].Size()));
  for (const std::string& shown :
       {std::string("Frames per interval"), std::string("Bytes per interval"), std::string("Frames by protocol"),
        std::string("bytes received"), std::string("Top services by bytes"),
        "The top 100 of " + services + " services are shown",
        "Table full: " + WithCommas(doc["services"]["refused"].GetInt64()) + " frame(s) not counted in services",
        std::string("seconds from the first frame"), std::string(" IPv6</caption>")})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  // The traces table names the frames of each VLAN.
  const auto traces = TableRows(page, "traces");
  // Asserted because the optional is dereferenced below.
  ASSERT_TRUE(traces.has_value());
  std::string vlans;
  for (const Value& v : doc["traces"][0]["vlans"].GetArray())
    vlans += (vlans.empty() ? "" : ", ") + Text(v, "id") + " (" + WithCommas(v["frames"].GetInt64()) + ")";
  // Without this, a document with no VLANs and an empty cell would agree and the comparison would
  // prove nothing.
  EXPECT_FALSE(vlans.empty());
  EXPECT_EQ((*traces)[0][11], vlans);
  // --from gives the same page.
  ASSERT_EQ(RunBinary(d, "--from run.json --html again.html"), 1) << d.Read("ERR.TXT");
  EXPECT_EQ(d.Read("again.html"), page);
}

// Makes an older document by removing parts from a new one, so no stored file has to be kept in
// step with the format.
TEST(HtmlPage, AnOlderDocumentNamesThePartsItLacks) {
  TempDir d;
  SampleRun(d, {"OFFICE.ENF"});
  rapidjson::Document doc = Parsed(d.Read("run.json"));
  for (const char* part : {"conflicts", "traffic", "protocols", "services", "conversations"}) doc.RemoveMember(part);
  doc["tables"].RemoveMember("ND_Tabl");
  // Removing the members from each station takes the optional branches of the table comparison out
  // of play and should make the page leave out those columns.
  for (Value& e : doc["tables"]["MAC_Addr"]["stations"].GetArray())
    for (const char* extra : {"framesRx", "bytesRx", "first", "last", "durationSeconds", "bitsPerSecond", "vlans"})
      e.RemoveMember(extra);
  d.Write("old.json", Serialized(doc));
  ASSERT_EQ(RunBinary(d, "--from old.json --html old.html"), 1) << d.Read("ERR.TXT");
  const std::string page = d.Read("old.html");
  // The page is compared with the cut document, so what remains must still be shown in full.
  ExpectTablesMatchDocument(page, doc);
  for (const char* missing : {"Traffic over time is not in this document", "The protocol mix is not in this document",
                              "TCP and UDP services are not in this document",
                              "TCP and UDP conversations are not in this document",
                              "The IPv6 neighbour table is not in this document"})
    EXPECT_NE(page.find(missing), std::string::npos) << missing;
  const auto mac = TableRows(page, "MAC_Addr");
  ASSERT_TRUE(mac.has_value());
  EXPECT_EQ((*mac)[0].size(), 4u);  // rank, address, frames and bytes sent
}

TEST(HtmlPage, TextFromTheDocumentIsEscapedAndAHugeDocumentStaysUnderTwoMegabytes) {
  TempDir d;
  SampleRun(d, {"OFFICE.ENF"});
  rapidjson::Document doc = Parsed(d.Read("run.json"));
  // Strings and copied values placed in the document live in its allocator. Passing it to
  // SetString makes a copy of the text, which is needed because the strings used here are
  // temporary.
  auto& a = doc.GetAllocator();
  // Written out raw, this name would open an image tag, run a script and close its table cell; it
  // also holds each of the five characters that need escaping.
  const std::string hostile = "<img src=x onerror=alert(1)>&\"'</td>";
  doc["traces"][0]["name"].SetString(hostile.c_str(), a);
  doc["folder"].SetString((hostile + std::string(5000, '&')).c_str(), a);
  // 100,000 stations and pairs and 20,000 trace files with long names of ampersands.
  Value& stations = doc["tables"]["IP_Addr"]["stations"];
  // Built before the stations are added. With 7 in the sample, 107 loses its first digit and gives
  // "100,007"; this works while the sample has fewer than 100 stations.
  const std::string shownOf = "The top 100 of 100,0" + std::to_string(100 + stations.Size()).substr(1) + " stations";
  // A separate copy is needed because PushBack may move the array and leave a reference to its
  // first element dangling. PushBack also takes over the value it is given, so each turn makes a
  // fresh copy.
  const Value first(stations[0], a);
  for (int i = 0; i < 100000; ++i) stations.PushBack(Value(first, a), a);
  Value& pairs = doc["tables"]["MAC_2P"]["pairs"];
  const Value pair(pairs[0], a);
  for (int i = 0; i < 100000; ++i) pairs.PushBack(Value(pair, a), a);
  Value& traces = doc["traces"];
  Value trace(traces[0], a);
  // Each ampersand becomes five bytes when escaped, so a name of 300 takes 1,500 on the page, and
  // 100 such rows about 150,000. The first trace keeps its hostile name; the copies get this one.
  trace["name"].SetString(std::string(300, '&').c_str(), a);
  for (int i = 0; i < 20000; ++i) traces.PushBack(Value(trace, a), a);
  d.Write("big.json", Serialized(doc));
  ASSERT_EQ(RunBinary(d, "--from big.json --html big.html"), 1) << d.Read("ERR.TXT");
  // The limit must hold although the document has over 200,000 entries, so the page has to cut its
  // tables instead of growing with the input.
  const std::string page = d.Read("big.html");
  EXPECT_LT(page.size(), 2u << 20);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("onerror=alert(1)></td>"), std::string::npos);
  EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;&lt;/td&gt;"), std::string::npos);
  EXPECT_NE(page.find(shownOf), std::string::npos) << shownOf;
  // The sample's one trace and the 20,000 copies make 20,001.
  EXPECT_NE(page.find("The top 100 of 20,001 trace files are shown"), std::string::npos);
}

TEST(HtmlPage, FromRefusesWhatIsNoDocumentAndNeverWritesOverTheDocument) {
  TempDir d;
  // One file stops in the middle of an object and is no JSON; the next is valid JSON but an array,
  // so the two must be refused with different messages.
  d.Write("junk.json", "{\"not\": ");
  d.Write("other.json", "[1, 2]");
  d.Write("run.json", "{\"program\":\"Korvantel\",\"traces\":[]}");
  struct Case {
    const char* args;
    int code;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"--from gone.json --html p.html", 2, "k_vantel: gone.json: File not found"},
           {"--from run.json", 2, "k_vantel: --from: no --html FILE"},
           {"--from junk.json --html p.html", 10, "k_vantel: junk.json: not a JSON document"},
           {"--from other.json --html p.html", 10, "k_vantel: other.json: not a run document"},
           {"--from run.json --html run.json", 5, "k_vantel: run.json: the run document, not written over"},
           {"--from run.json --html nowhere/p.html", 3, "k_vantel: nowhere/p.html: folder not found"}}) {
    EXPECT_EQ(RunBinary(d, c.args), c.code) << c.args;
    // rfind with position 0 matches just at the start, so this checks how the message begins and
    // leaves its ending open.
    EXPECT_EQ(d.Read("ERR.TXT").rfind(c.error, 0), 0u) << c.args << ": " << d.Read("ERR.TXT");
    // The cases share one folder, so a page left by any refused call would also show up in the
    // cases after it.
    EXPECT_FALSE(d.Exists("p.html")) << c.args;
  }
  // The least document still draws a page, saying what it lacks.
  ASSERT_EQ(RunBinary(d, "--from run.json --html p.html"), 1) << d.Read("ERR.TXT");
  EXPECT_NE(d.Read("p.html").find("The station tables are not in this document"), std::string::npos);
  // The document must be unchanged both after the refused attempt to write over it and after the
  // run that read it.
  EXPECT_EQ(d.Read("run.json"), "{\"program\":\"Korvantel\",\"traces\":[]}");
}

TEST(HtmlPage, ARunRefusesAPageThatIsAnInputOrItsDocument) {
  TempDir d;
  fs::copy_file(kTraces + "/OFFICE2.ENF", d.path() + "/OFFICE2.ENF");
  EXPECT_EQ(RunBinary(d, "OFFICE2.ENF -B:ON -H:OFF --html OFFICE2.ENF"), 5);
  EXPECT_EQ(RunBinary(d, "OFFICE2.ENF -B:ON -H:OFF --json same --html same"), 5);
  // Read before the next call, which replaces ERR.TXT.
  EXPECT_EQ(d.Read("ERR.TXT"), "k_vantel: same: the run document, not written over by the HTML page\n");
  EXPECT_EQ(RunBinary(d, "OFFICE2.ENF -B:ON -H:OFF --html"), 2);
  // The log is missing after three refused runs, which shows that they stopped before writing
  // reports; the accepted run below does create it.
  EXPECT_FALSE(d.Exists("K_EVENTS.LOG"));
  // The page's name is no event log: the run writes its reports and the page.
  ASSERT_EQ(RunBinary(d, "OFFICE2.ENF -B:ON -H:OFF --html p.html"), 1) << d.Read("ERR.TXT");
  EXPECT_TRUE(d.Exists("p.html"));
  EXPECT_TRUE(d.Exists("K_EVENTS.LOG"));
  // The name must be used as typed and not turned into capitals. This check relies on a file
  // system that tells upper and lower case apart.
  EXPECT_FALSE(d.Exists("P.HTML"));
}

// ---- In headless Chromium ----

std::string Chromium() {
  // Takes the first of these names that the shell can find; an empty result tells the fixture to
  // skip its tests.
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"})
    if (Shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0) return name;
  return {};
}

// Opens a page file in headless Chromium with no network; returns what it wrote on standard output
// (the DOM after the page's scripts with --dump-dom) and leaves its log in `log`.
std::string OpenInChromium(const TempDir& d, const std::string& file, const std::string& extra, std::string& log) {
  // Each call gets a new profile folder, so no cache or setting from an earlier page carries over;
  // it is removed again at the end.
  const std::string profile = d.path() + "/profile-" + std::to_string(std::rand());
  // Requests are sent to a local proxy port where no server is expected, loopback included, so a
  // page that fetched something would fail to get it. Console messages go to standard error and so
  // into the log, and the virtual time budget lets the page's timers run before the DOM is
  // written.
  std::string cmd = Chromium() + " --headless --disable-gpu --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --disable-extensions --user-data-dir='" + profile +
                    "' --enable-logging=stderr --v=0 --hide-scrollbars --virtual-time-budget=5000"
                    " --proxy-server=127.0.0.1:9 --proxy-bypass-list='<-loopback>' ";
  // Chromium refuses to start as root while its sandbox is on, which is the usual case in a
  // container.
  if (geteuid() == 0) cmd += "--no-sandbox ";
  cmd += extra + " 'file://" + d.path() + "/" + file + "' >'" + d.path() + "/dom.txt' 2>'" + d.path() + "/log.txt'";
  Shell(cmd);
  // dom.txt and log.txt are replaced by each call, so the log returned belongs to this page alone.
  log = d.Read("log.txt");
  fs::remove_all(profile);
  return d.Read("dom.txt");
}

// The console messages of the page ("CONSOLE" lines of the log), one per line.
std::string ConsoleLines(const std::string& log) {
  std::string lines;
  std::size_t at = 0;
  // Each message is taken from the word CONSOLE to the end of its line, which leaves out the log's
  // prefix. If the last line has no line break, end is npos, substr takes the rest and the next
  // search ends the loop.
  while ((at = log.find("CONSOLE", at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    lines += log.substr(at, end - at) + "\n";
    at = end;
  }
  return lines;
}

// The page with a check after its load: the document's scroll width, the viewport's width and
// the elements (outside scrolling boxes) that reach beyond it, written into the DOM, or handed
// to the framing page when it is shown in a frame of a phone's width.
constexpr const char* kWidthCheck = R"(<script>addEventListener('load',function(){
var w=document.documentElement.clientWidth,wide=[];
document.querySelectorAll('body *').forEach(function(e){
if(e.closest('.scroll,figure.chart')&&!e.matches('.scroll,figure.chart'))return;
var r=e.getBoundingClientRect();if(r.width>0&&(r.right>w+1||r.left<-1))wide.push(e.tagName+'.'+e.className);});
var t='scroll='+document.documentElement.scrollWidth+' view='+w+' wide='+wide.slice(0,5).join(',')+';';
if(parent!==window)parent.postMessage(t,'*');else document.documentElement.setAttribute('data-check',t);});</script>)";

std::string WithWidthCheck(std::string page) {
  // The script goes in before the last </body>, so the same text earlier in the page does no harm.
  // The page must contain the tag, because insert throws when rfind finds nothing.
  page.insert(page.rfind("</body>"), kWidthCheck);
  return page;
}

// "scroll=N view=N wide=...;" from the DOM, or empty.
std::string WidthCheck(const std::string& dom) {
  // The script's own source also holds "scroll=", but the result is an attribute on the html or
  // body tag, which comes earlier in the DOM, so the first match is the result.
  const std::size_t at = dom.find("scroll=");
  return at == std::string::npos ? std::string() : Unescaped(dom.substr(at, dom.find(';', at) + 1 - at));
}

void ExpectFits(const std::string& check, int width) {
  SCOPED_TRACE(check);
  ASSERT_FALSE(check.empty()) << "the width check did not run";
  int scroll = 0, view = 0;
  // Both numbers must be read. If the check did not run and the script's source was found instead,
  // no number follows "scroll=" and this fails.
  ASSERT_EQ(std::sscanf(check.c_str(), "scroll=%d view=%d", &scroll, &view), 2);
  // The viewport must be exactly the width asked for; otherwise the page would have been measured
  // at some other size and the checks below would say nothing about this one.
  EXPECT_EQ(view, width);
  EXPECT_LE(scroll, view);
  // An empty list means no element outside a scrolling box reaches past either edge, even where
  // the overflow is hidden and the scroll width does not show it.
  EXPECT_NE(check.find("wide=;"), std::string::npos);
}

class HtmlPageInChromium : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp keeps the test body from running, so the tests below can count on a
  // browser.
  void SetUp() override {
    if (Chromium().empty()) GTEST_SKIP() << "chromium is not installed";
  }
};

// Tests the checks themselves on a page with both faults planted. Without it, an empty console and
// an empty list in the next test could just mean that nothing was being detected.
TEST_F(HtmlPageInChromium, TheCheckSeesAConsoleErrorAndAWideElement) {
  TempDir d;
  d.Write("bad.html", WithWidthCheck("<!DOCTYPE html><html><body><div style=\"width:3000px\">x</div>"
                                     "<script>throw new Error('planted')</script></body></html>"));
  std::string log;
  const std::string dom = OpenInChromium(d, "bad.html", "--window-size=1280,800 --dump-dom", log);
  EXPECT_NE(ConsoleLines(log).find("Uncaught Error: planted"), std::string::npos) << log;
  // An element is listed as its tag name, a dot and its class; the planted div has no class, so
  // nothing follows the dot.
  EXPECT_NE(WidthCheck(dom).find("wide=DIV."), std::string::npos) << dom;
}

TEST_F(HtmlPageInChromium, PagesLoadWithoutErrorsShowTheDocumentAndFitPhoneAndDesktop) {
  TempDir d;
  SampleRun(d, {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF"});
  // The second run writes page.html and run.json into the same folder, so the first run's files
  // are renamed before it starts.
  fs::rename(d.path() + "/page.html", d.path() + "/samples.html");
  fs::rename(d.path() + "/run.json", d.path() + "/samples.json");
  CaptureRun(d);
  for (const auto& [page, document] : std::vector<std::pair<std::string, std::string>>{
           {"samples.html", "samples.json"}, {"page.html", "run.json"}}) {
    SCOPED_TRACE(page);
    const rapidjson::Document doc = Parsed(d.Read(document));
    std::string log;
    // The DOM after the page's own script: the same figures, and not a console message.
    const std::string dom = OpenInChromium(d, page, "--window-size=1280,800 --dump-dom", log);
    // A closing html tag shows that the browser wrote out a whole DOM; without it the comparisons
    // below would report many misleading failures.
    ASSERT_NE(dom.find("</html>"), std::string::npos) << log;
    EXPECT_EQ(ConsoleLines(log), "");
    // The same comparison as for the raw file, now on the DOM after the page's script, so the
    // script may add controls but not change rows, their order or their figures.
    ExpectTablesMatchDocument(dom, doc);
    EXPECT_NE(dom.find("class=\"filter\""), std::string::npos);  // the script ran
    ExpectChartsTitled(dom, 2);
    // Desktop width, and a phone's width in a frame of 390 x 844 pixels (headless windows are
    // at least 500 pixels wide).
    d.Write("check.html", WithWidthCheck(d.Read(page)));
    ExpectFits(WidthCheck(OpenInChromium(d, "check.html", "--window-size=1280,800 --dump-dom", log)), 1280);
    ExpectFits(WidthCheck(OpenInChromium(d, "check.html", "--window-size=1920,1080 --dump-dom", log)), 1920);
    // The framed page posts its result to this one, which puts it on its own body, because the
    // dumped DOM does not include the frame's content. The view it reports is the frame's 390
    // pixels, not the window's 500.
    d.Write("phone.html", "<!DOCTYPE html><html><body style=\"margin:0\"><iframe src=\"check.html\" "
                          "style=\"width:390px;height:844px;border:0\"></iframe><script>addEventListener('message',"
                          "function(e){document.body.setAttribute('data-check',e.data);});</script></body></html>");
    ExpectFits(WidthCheck(OpenInChromium(d, "phone.html", "--window-size=500,844 --dump-dom", log)), 390);
    EXPECT_EQ(ConsoleLines(log), "");
    // Screenshots at both sizes.
    for (const char* size : {"1280,800", "390,844"}) {
      // The old picture is removed first, so one left by the previous size or page cannot pass for
      // a new one.
      fs::remove(d.path() + "/shot.png");
      OpenInChromium(d, page, std::string("--window-size=") + size + " --screenshot='" + d.path() + "/shot.png'", log);
      // A missing file counts as 0 bytes and fails with the size shown, where asking for its size
      // directly would throw.
      EXPECT_GT(fs::exists(d.path() + "/shot.png") ? fs::file_size(d.path() + "/shot.png") : 0u, 1000u) << size;
    }
  }
}

}  // namespace
}  // namespace kv::test
