// Run documents in tests: RapidJSON's parser and schema validator, and the comparison with the CSV
// reports of the run.
#include "support/run_document.h"

#include <gtest/gtest.h>
#include <rapidjson/error/en.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace kv::test {
namespace {

// Parses a run document, validates it against the schema and compares its figures with the CSV
// reports of the same run. ParseRunDocument stops at a parse error and otherwise passes the
// document to SchemaErrors, which feeds it to a validator built on one shared schema.
// ExpectDocumentMatchesReports splits the reports into records with CsvRecords and sets the
// document's values, turned into text, beside their fields. The schema is read from the source
// tree at its first use and kept until the process ends, so later checks do not load it again.
const rapidjson::SchemaDocument& Schema() {
  static const std::unique_ptr<rapidjson::SchemaDocument> schema = [] {
    std::ifstream f(std::string(KV_SOURCE_DIR) + "/docs/run.schema.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    rapidjson::Document d;
    d.Parse(text.c_str());
    if (d.HasParseError()) ADD_FAILURE() << "docs/run.schema.json: " << rapidjson::GetParseError_En(d.GetParseError());
    // The SchemaDocument compiles what it needs out of d, so d may be destroyed when the lambda
    // returns.
    return std::make_unique<rapidjson::SchemaDocument>(d);
  }();
  return *schema;
}

// A value that is not a string becomes "?", so a wrong type shows up as a failed comparison
// instead of tripping RapidJSON's type assertion. The explicit length keeps a string with a NUL
// inside whole.
std::string Text(const rapidjson::Value& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : "?"; }
// Fractions and values beyond the signed 64-bit range are not Int64 and also become "?".
std::string Number(const rapidjson::Value& v) { return v.IsInt64() ? std::to_string(v.GetInt64()) : "?"; }
// "Bytes (Tx)" and "GigaBytes (Tx)" put back together.
std::string Whole(const std::string& bytes, const std::string& giga) {
  // The two columns are added as numbers, so the byte part needs no zero padding: giga "2" and
  // bytes "5" give "2000000005".
  return std::to_string(std::stoll(giga) * 1000000000LL + std::stoll(bytes));
}

}  // namespace

rapidjson::Document ParseRunDocument(const std::string& text) {
  rapidjson::Document d;
  // Without this flag RapidJSON lets invalid UTF-8 inside strings pass unnoticed.
  d.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
  if (d.HasParseError()) {
    ADD_FAILURE() << "not a JSON document: " << rapidjson::GetParseError_En(d.GetParseError()) << " at "
                  << d.GetErrorOffset() << "\n"
                  << text.substr(0, 400);
    // After a parse error d is still null: the schema check is skipped, and a later comparison
    // stops at its IsObject assertion.
    return d;
  }
  // A departure from the schema fails the test but does not withhold the document, so the caller
  // can go on to compare its figures.
  const std::string errors = SchemaErrors(d);
  if (!errors.empty()) ADD_FAILURE() << errors;
  return d;
}

std::string SchemaErrors(const rapidjson::Document& document) {
  // A validator holds the state of one pass, so each call makes its own; just the compiled schema
  // is shared.
  rapidjson::SchemaValidator validator(Schema());
  if (document.Accept(validator)) return {};
  rapidjson::StringBuffer schemaAt, documentAt;
  // The pointers are written as URI fragments, such as "#/tables/MAC_2P", one for the place in the
  // schema and one for the place in the document.
  validator.GetInvalidSchemaPointer().StringifyUriFragment(schemaAt);
  validator.GetInvalidDocumentPointer().StringifyUriFragment(documentAt);
  return std::string("the document departs from the schema: ") + documentAt.GetString() + " fails keyword '" +
         validator.GetInvalidSchemaKeyword() + "' at " + schemaAt.GetString();
}

std::vector<CsvRecord> CsvRecords(const std::string& text, char separator) {
  std::vector<CsvRecord> out;
  std::string trace;
  // True while the line before was a "Trace File: " line, which tells a further name of the same
  // block from the first name of a new one.
  bool inHeader = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end still counts; start then lands beyond the text and ends the
    // loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Trace File: ", 0) == 0) {
      // A header block names every trace of its run; a chronological block names its own.
      if (!inHeader) trace.clear();
      // 12 is the length of "Trace File: ". With the names A and B on successive lines, B replaces
      // A and the records below carry B.
      trace = line.substr(12);
      inHeader = true;
      continue;
    }
    inHeader = false;
    // Titles, column heads and blank lines do not begin with a digit and drop out here, after
    // having closed a run of name lines.
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    CsvRecord r{trace, {}};
    std::size_t from = 0;
    // A field is stored when the separator behind it is found: "1;;2;" gives "1", "" and "2", with
    // no empty fourth field. Records must therefore end with a separator, as text after the last
    // one is not stored.
    for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1)
      r.fields.push_back(line.substr(from, at - from));
    out.push_back(r);
  }
  return out;
}

void ExpectDocumentMatchesReports(const rapidjson::Document& d, const TempDir& dir) {
  // The ASSERT checks leave this function at once and guard the accesses below them; the EXPECT
  // checks let the comparison go on, so one run can show several differences.
  ASSERT_TRUE(d.IsObject());
  // Frames per trace file: its lines in K_MAC_1P.CSV.
  const auto& traces = d["traces"];
  const std::vector<CsvRecord> frames = CsvRecords(dir.Read("K_MAC_1P.CSV"));
  for (const auto& t : traces.GetArray()) {
    const std::string name = Text(t["name"]);
    const auto n = std::count_if(frames.begin(), frames.end(), [&](const CsvRecord& r) { return r.trace == name; });
    EXPECT_EQ(t["frames"].GetInt64(), n) << name;
  }
  const auto& tables = d["tables"];
  // Each table's capacity and refused frames: its report's "Supported: up to n" line and the
  // "Table full: n frame(s)" line after it (none when nothing was refused). An empty table's
  // report may not be written.
  const std::pair<const char*, const char*> reports[] = {
      {"MAC_Addr", "K_MAC_1S.CSV"}, {"MAC_2P", "K_MAC_2P.CSV"}, {"IPX_Addr", "K_IPX_1S.CSV"},
      {"IPX_2P", "K_IPX_2P.CSV"},   {"IP_Addr", "K_IP__1S.CSV"}, {"IP__2P", "K_IP__2P.CSV"},
      {"IP6_Addr", "K_IP6_1S.CSV"}, {"IP6_2P", "K_IP6_2P.CSV"},  {"ARP_Tabl", "K_ARP_1T.CSV"}};
  for (const auto& [table, file] : reports) {
    const std::string text = dir.Read(file);
    // Searching from the end takes the last such line of the report.
    const std::size_t supported = text.rfind("Supported: up to ");
    // Without a capacity line there is nothing to compare but the entry count, which must then be
    // 0.
    if (supported == std::string::npos) {
      EXPECT_EQ(tables[table]["entries"].GetInt64(), 0) << file;
      continue;
    }
    const std::size_t next = text.find('\n', supported) + 1;
    const std::string full = "Table full: ";
    // stoll stops at the first character that is not a digit, so the words after the number do no
    // harm.
    const std::int64_t refused =
        text.compare(next, full.size(), full) == 0 ? std::stoll(text.substr(next + full.size())) : 0;
    // 17 is the length of "Supported: up to ".
    EXPECT_EQ(tables[table]["capacity"].GetInt64(), std::stoll(text.substr(supported + 17))) << table;
    EXPECT_EQ(tables[table]["refused"].GetInt64(), refused) << table;
  }
  // Station lists: rank, address columns, frames, whole bytes, in the reports' order.
  const struct {
    const char* table;
    const char* file;
    // An empty name stands for the column that holds just ":" between the IPX network and node.
    std::vector<const char*> addresses;  // the document's names of the address columns
  } stations[] = {{"MAC_Addr", "K_MAC_1S.CSV", {"address"}},
                  {"IPX_Addr", "K_IPX_1S.CSV", {"network", "", "node"}},
                  {"IP_Addr", "K_IP__1S.CSV", {"address"}},
                  {"IP6_Addr", "K_IP6_1S.CSV", {"address"}}};
  for (const auto& s : stations) {
    const std::vector<CsvRecord> rows = CsvRecords(dir.Read(s.file));
    const auto& list = tables[s.table]["stations"];
    EXPECT_EQ(tables[s.table]["entries"].GetInt64(), static_cast<std::int64_t>(rows.size())) << s.table;
    // The sizes must agree before the loop, since it uses one index for both lists.
    ASSERT_EQ(list.Size(), rows.size()) << s.table;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
      const auto& f = rows[i].fields;
      const auto& e = list[i];
      // want starts with the rank and the address columns: 2 fields for one address, 4 for IPX
      // (rank, network, ":", node).
      std::vector<std::string> got{Number(e["rank"])}, want(f.begin(), f.begin() + 1 + s.addresses.size());
      for (const char* a : s.addresses) got.push_back(*a ? Text(e[a]) : ":");
      got.insert(got.end(), {Number(e["frames"]), Number(e["bytes"])});
      // The indexes are worked out before the insertion changes want's size. For IPX that size is
      // 4, so f[4] is the frame count, f[5] the bytes and f[6] the gigabytes.
      want.insert(want.end(), {f[want.size()], Whole(f[want.size() + 1], f[want.size() + 2])});
      EXPECT_EQ(got, want) << s.table << " place " << i + 1;
    }
  }
  // Pair summaries: entry, A, B, frames and bytes both ways.
  const struct {
    const char* table;
    const char* file;
    bool ipx;
  } pairs[] = {{"MAC_2P", "K_MAC_2P.CSV", false},
               {"IPX_2P", "K_IPX_2P.CSV", true},
               {"IP__2P", "K_IP__2P.CSV", false},
               {"IP6_2P", "K_IP6_2P.CSV", false}};
  for (const auto& p : pairs) {
    const std::vector<CsvRecord> rows = CsvRecords(dir.Read(p.file));
    const auto& list = tables[p.table]["pairs"];
    ASSERT_EQ(list.Size(), rows.size()) << p.table;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
      const auto& e = list[i];
      // The row is rebuilt with the report's literal columns, ":" and "<>": 8 fields in all, or 12
      // for IPX with its two nodes and their colons.
      std::vector<std::string> got{Number(e["entry"]), Text(e["A"])};
      if (p.ipx) got.insert(got.end(), {":", Text(e["nodeA"])});
      got.insert(got.end(), {"<>", Text(e["B"])});
      if (p.ipx) got.insert(got.end(), {":", Text(e["nodeB"])});
      for (const char* k : {"framesAtoB", "framesBtoA", "bytesAtoB", "bytesBtoA"}) got.push_back(Number(e[k]));
      // The whole record is compared, so an extra or missing column fails as well.
      EXPECT_EQ(got, rows[i].fields) << p.table << " entry " << i + 1;
    }
  }
  // The ARP table: "Count" is the entry number in two digits or more.
  const std::vector<CsvRecord> arp = CsvRecords(dir.Read("K_ARP_1T.CSV"));
  const auto& bindings = tables["ARP_Tabl"]["bindings"];
  ASSERT_EQ(bindings.Size(), arp.size());
  for (rapidjson::SizeType i = 0; i < bindings.Size(); ++i) {
    const auto& e = bindings[i];
    // Compared as numbers because of the leading zero: "07" must equal 7.
    EXPECT_EQ(std::stoll(arp[i].fields[0]), e["entry"].GetInt64());
    EXPECT_EQ((std::vector<std::string>{Text(e["hw"]), Text(e["ip"])}),
              (std::vector<std::string>(arp[i].fields.begin() + 1, arp[i].fields.end())))
        << "ARP entry " << i + 1;
    const auto& at = e["learntAt"];
    // The trace is an index into the document's own trace list, and the file name stored beside it
    // must be the name found there.
    EXPECT_EQ(Text(at["file"]), Text(traces[at["trace"].GetUint()]["name"]));
  }
  // The ND table as K_ND_1T.CSV lists it, the VLAN column empty for an untagged binding.
  const std::vector<CsvRecord> ndRows = CsvRecords(dir.Read("K_ND_1T.CSV"));
  const auto& nd = tables["ND_Tabl"]["bindings"];
  ASSERT_EQ(nd.Size(), ndRows.size());
  for (rapidjson::SizeType i = 0; i < nd.Size(); ++i) {
    const auto& e = nd[i];
    EXPECT_EQ(std::stoll(ndRows[i].fields[0]), e["entry"].GetInt64());
    EXPECT_EQ((std::vector<std::string>{Text(e["hw"]), Text(e["ip6"]), e["vlan"].IsNull() ? "" : Number(e["vlan"])}),
              (std::vector<std::string>(ndRows[i].fields.begin() + 1, ndRows[i].fields.end())))
        << "ND entry " << i + 1;
  }
  // Duplicate events in the order raised, each in the file of its kind with its trace file's name.
  std::vector<CsvRecord> ipDup = CsvRecords(dir.Read("K_IP_DUP.CSV")), hwDup = CsvRecords(dir.Read("K_HW_DUP.CSV")),
                         ip6Dup = CsvRecords(dir.Read("K_IP6DUP.CSV"));
  const auto& events = d["duplicates"];
  EXPECT_EQ(d["duplicateIp"].GetInt64(), static_cast<std::int64_t>(ipDup.size()));
  EXPECT_EQ(d["duplicateMac"].GetInt64(), static_cast<std::int64_t>(hwDup.size()));
  EXPECT_EQ(d["duplicateIp6"].GetInt64(), static_cast<std::int64_t>(ip6Dup.size()));
  // One counter for each file: an event takes the next unread row of its own kind, which checks
  // the order within each file though the document mixes the kinds.
  std::size_t ip = 0, hw = 0, ip6 = 0;
  for (const auto& e : events.GetArray()) {
    // A duplicate IPv6 event has the form of a duplicate IP event, in its own file.
    const bool isIp6 = Text(e["kind"]) == "IP6", isIp = isIp6 || Text(e["kind"]) == "IP";
    const std::vector<CsvRecord>& rows = isIp6 ? ip6Dup : isIp ? ipDup : hwDup;
    const std::size_t k = isIp6 ? ip6++ : isIp ? ip++ : hw++;
    // Keeps rows[k] in range when the document lists more events of a kind than the file has rows.
    ASSERT_LT(k, rows.size());
    const CsvRecord& r = rows[k];
    const auto& at = e["raisedAt"];
    const auto& frame = e["binding"];
    const auto& earlier = e["earlier"];
    EXPECT_EQ(Text(at["file"]), r.trace);
    EXPECT_EQ(Number(at["frame"]), r.fields[0]);
    if (isIp) {
      // Field 0, the frame number, was compared above and field 1 is left out, so the comparison
      // starts at field 2.
      EXPECT_EQ((std::vector<std::string>{Text(frame["ip"]), Text(frame["hw"]), Text(earlier["hw"])}),
                (std::vector<std::string>(r.fields.begin() + 2, r.fields.end())));
      // The same IP address in both bindings is what makes this a duplicate IP.
      EXPECT_EQ(Text(earlier["ip"]), Text(frame["ip"]));
      EXPECT_EQ(Text(e["address"]), Text(frame["ip"]));
    } else {
      // Here the hardware address is the shared one, and the two IP addresses stand last.
      EXPECT_EQ((std::vector<std::string>{Text(frame["hw"]), Text(e["l3Protocol"]), Text(frame["ip"]),
                                          Text(earlier["ip"])}),
                (std::vector<std::string>(r.fields.begin() + 2, r.fields.end())));
      EXPECT_EQ(Text(earlier["hw"]), Text(frame["hw"]));
      EXPECT_EQ(Text(e["address"]), Text(frame["hw"]));
    }
    // The earlier binding was learnt before the frame that raised the event.
    const auto& learnt = e["learntAt"];
    // Frame numbers compare just within one trace: trace 0, frame 9 comes before trace 1, frame 2.
    EXPECT_TRUE(learnt["trace"].GetInt() < at["trace"].GetInt() ||
                (learnt["trace"].GetInt() == at["trace"].GetInt() && learnt["frame"].GetInt64() < at["frame"].GetInt64()));
  }
  // Token Ring hop counts, when the run wrote them.
  if (dir.Exists("K_SRHOPS.CSV")) {
    const std::vector<CsvRecord> hops = CsvRecords(dir.Read("K_SRHOPS.CSV"));
    ASSERT_EQ(hops.size(), 1u);
    const auto& sr = d["sourceRouting"];
    ASSERT_TRUE(sr.IsObject());
    // The report's single record holds the three routing counts first and the hop counts after
    // them.
    std::vector<std::string> got{Number(sr["NSB"]), Number(sr["SRB"]), Number(sr["ARB"])};
    for (const auto& n : sr["hops"].GetArray()) got.push_back(Number(n));
    EXPECT_EQ(got, hops[0].fields);
  } else {
    // Without the hop report the document must hold an explicit null here.
    EXPECT_TRUE(d["sourceRouting"].IsNull());
  }
}

}  // namespace kv::test
