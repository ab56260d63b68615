// The run document's writer over records filled by hand: whole 64-bit counts, texts made valid
// UTF-8, the schema.
#include <gtest/gtest.h>

#include <cstdio>

#include "pipeline/run_document.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

// Fills a RunState by hand, writes it as a run document and checks the parsed result, so no
// capture is needed and counts can be far larger than a test trace could produce. Written sends
// the document through a temporary file and returns its text, which the tests hand to
// ParseRunDocument. One test calls the UTF-8 conversion directly, and the last damages copies of a
// good document to see the schema refuse them.
std::string Written(pipeline::RunState& run, const SessionSettings& s) {
  std::FILE* f = std::tmpfile();
  SilentProbe probe;
  pipeline::WriteRunDocument(f, run, s, probe);
  // The same stream is written and then read, so it must go back to the start in between.
  std::rewind(f);
  std::string text;
  // The result of fgetc stays an int until it is compared, so that a byte 0xFF is not taken for
  // EOF.
  for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
  std::fclose(f);
  return text;
}

// Counts far beyond 32 bits, and beyond the 53 bits a double holds exactly.
TEST(RunDocumentWriter, CountsAreWholeSixtyFourBitNumbers) {
  auto run = std::make_unique<pipeline::RunState>();
  SessionSettings s;
  s.DateTimeStamp = "1997-03-05 14:07:09";
  StationEntry big;
  big.Address = {2, 0, 0, 0, 0, 1};
  big.FramesTx = 5000000000LL;
  // The whole count is GigaBytesTx * 10^9 + BytesTx, here 12345678901234567, which is above 2^53.
  big.GigaBytesTx = 12345678;
  big.BytesTx = 901234567;
  StationEntry small = big;
  small.Address[5] = 2;
  small.GigaBytesTx = 4;  // 4,294,967,296 + 1: more than 32 bits, fewer bytes than `big`
  small.BytesTx = 294967297;
  // The smaller station stands first, so that rank order and entry order differ: `big` is entry 2
  // but must come out first.
  run->tables.MAC_Addr.entries = {small, big};
  PairEntry pair;
  pair.A = {big.Address, {}, PairForm::Mac};
  pair.B = {small.Address, {}, PairForm::Mac};
  // A double would round this odd number to 2^53, so the check below fails if the count passes
  // through one on its way.
  pair.BytesAtoB = 9007199254740993LL;  // 2^53 + 1
  pair.FramesBtoA = 4294967296LL;
  run->tables.MAC_2P.entries = {pair};
  // The last two values are nanoseconds since 1970, 2.500000001 seconds apart.
  run->summary.traces.push_back({"BIG.PCAP", 5000000000LL, false, "", TraceFormat::Pcap, 1, 6000000000LL, true,
                                 852076800000000000LL, 852076802500000001LL});
  const rapidjson::Document d = ParseRunDocument(Written(*run, s));
  ASSERT_FALSE(d.HasParseError());
  const auto& stations = d["tables"]["MAC_Addr"]["stations"];
  ASSERT_EQ(stations.Size(), 2u);
  EXPECT_EQ(stations[0]["entry"].GetInt(), 2) << "ranked by the whole byte count";
  EXPECT_EQ(stations[0]["bytes"].GetInt64(), 12345678901234567LL);
  EXPECT_EQ(stations[0]["frames"].GetInt64(), 5000000000LL);
  EXPECT_EQ(stations[1]["bytes"].GetInt64(), 4294967297LL);
  const auto& p = d["tables"]["MAC_2P"]["pairs"][0];
  EXPECT_EQ(std::string(p["A"].GetString()), "02-00-00-00-00-01");
  EXPECT_EQ(std::string(p["B"].GetString()), "02-00-00-00-00-02");
  EXPECT_EQ(p["bytesAtoB"].GetInt64(), 9007199254740993LL);
  EXPECT_EQ(p["framesBtoA"].GetInt64(), 4294967296LL);
  const auto& t = d["traces"][0];
  EXPECT_EQ(t["bytes"].GetInt64(), 6000000000LL);
  EXPECT_EQ(std::string(t["firstTime"].GetString()), "1997-01-01T00:00:00.000000000Z");
  EXPECT_EQ(std::string(t["lastTime"].GetString()), "1997-01-01T00:00:02.500000001Z");
  // Doubles of the size of these stamps lie 128 apart, so the final nanosecond survives only if
  // the difference is taken in integers before it becomes seconds.
  EXPECT_DOUBLE_EQ(t["durationSeconds"].GetDouble(), 2.500000001);
  EXPECT_EQ(std::string(d["started"].GetString()), "1997-03-05 14:07:09");
}

// The IPv6 tables as the IP ones: stations ranked with whole byte counts, pairs in entry order,
// addresses in their RFC 5952 text form.
TEST(RunDocumentWriter, Ipv6TablesAsTheIpOnes) {
  auto run = std::make_unique<pipeline::RunState>();
  SessionSettings s;
  s.DateTimeStamp = "1997-03-05 14:07:09";
  Ip6StationEntry a, b;
  a.Address = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  a.FramesTx = 2;
  a.BytesTx = 500;
  b.Address = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x5e, 0xff, 0xfe, 0x00, 0x53, 0x01};
  b.FramesTx = 3;
  // Makes 2000000007 bytes in all. BytesTx alone, 7 against 500, would rank this station behind
  // `a`.
  b.GigaBytesTx = 2;
  b.BytesTx = 7;
  run->tables.IP6_Addr.entries = {a, b};
  run->tables.IP6_Addr.Refused = 4;
  Ip6PairEntry pair;
  pair.A = b.Address;
  pair.B = a.Address;
  pair.FramesAtoB = 1;
  pair.FramesBtoA = 2;
  pair.BytesAtoB = 60;
  pair.BytesBtoA = 500;
  run->tables.IP6_2P.entries = {pair};
  const rapidjson::Document d = ParseRunDocument(Written(*run, s));
  ASSERT_FALSE(d.HasParseError());
  const auto& stations = d["tables"]["IP6_Addr"];
  EXPECT_EQ(stations["refused"].GetInt64(), 4);
  // The test sets no capacity, so this figure does not come from the values filled in above.
  EXPECT_EQ(stations["capacity"].GetInt64(), 1024);
  ASSERT_EQ(stations["stations"].Size(), 2u);
  // Leading zeros go from each group (0200 becomes 200) and the run of zero groups becomes "::".
  EXPECT_EQ(std::string(stations["stations"][0]["address"].GetString()), "fe80::200:5eff:fe00:5301");
  EXPECT_EQ(stations["stations"][0]["entry"].GetInt(), 2);
  EXPECT_EQ(stations["stations"][0]["bytes"].GetInt64(), 2000000007LL);
  EXPECT_EQ(std::string(stations["stations"][1]["address"].GetString()), "2001:db8::1");
  const auto& p = d["tables"]["IP6_2P"]["pairs"][0];
  EXPECT_EQ(std::string(p["A"].GetString()), "fe80::200:5eff:fe00:5301");
  EXPECT_EQ(std::string(p["B"].GetString()), "2001:db8::1");
  EXPECT_EQ(p["bytesBtoA"].GetInt64(), 500);
  // The tables' order in the document is the frame loop's: IP__2P, IP6_Addr, IP6_2P, ARP_Tabl, ND_Tabl.
  std::vector<std::string> names;
  // rapidjson keeps members in the order they were parsed, so the names come out as they stand in
  // the text.
  for (const auto& m : d["tables"].GetObject()) names.push_back(m.name.GetString());
  EXPECT_EQ(names, (std::vector<std::string>{"MAC_Addr", "MAC_2P", "IPX_Addr", "IPX_2P", "IP_Addr", "IP__2P",
                                             "IP6_Addr", "IP6_2P", "ARP_Tabl", "ND_Tabl"}));
}

// Valid UTF-8 passes unchanged, and bytes that do not form it are read as code page 437. In
// "a\xC3" the last byte opens a two-byte sequence that never ends, so it becomes the box-drawing
// character U+251C, written E2 94 9C. Overlong forms, surrogates and values beyond U+10FFFF count
// as invalid too, although their bytes look like sequences.
TEST(RunDocumentWriter, TextsBecomeValidUtf8) {
  const struct {
    const char* name;
    std::string bytes, utf8;
  } cases[] = {
      {"ASCII", "K_EVENTS.LOG", "K_EVENTS.LOG"},
      {"valid UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA1", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA1"},
      {"code page 437 bytes", "\x82\x94\xFF\xDB", "\xC3\xA9\xC3\xB6\xC2\xA0\xE2\x96\x88"},
      {"sequence cut short", "a\xC3", "a\xE2\x94\x9C"},
      {"overlong slash", "\xC0\xAF", "\xE2\x94\x94\xC2\xBB"},
      {"surrogate", "\xED\xA0\x80", "\xCF\x86\xC3\xA1\xC3\x87"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xE2\x8C\xA0\xC3\x89\xC3\x87\xC3\x87"},
  };
  for (const auto& c : cases) EXPECT_EQ(pipeline::Utf8Text(c.bytes), c.utf8) << c.name;
}

// The schema is strict enough to catch a document that lost a field or changed a type.
TEST(RunDocumentWriter, SchemaRejectsADocumentThatDeparts) {
  auto run = std::make_unique<pipeline::RunState>();
  SessionSettings s;
  s.DateTimeStamp = "1997-03-05 14:07:09";
  rapidjson::Document good = ParseRunDocument(Written(*run, s));
  // The unchanged document must pass first, or a rejection below would say nothing about the
  // change made.
  ASSERT_TRUE(SchemaErrors(good).empty());
  const struct {
    const char* name;
    std::function<void(rapidjson::Document&)> change;
  } cases[] = {
      {"no traces", [](rapidjson::Document& d) { d.RemoveMember("traces"); }},
      {"a count as text", [](rapidjson::Document& d) { d["duplicateIp"].SetString("0"); }},
      {"a negative count", [](rapidjson::Document& d) { d["duplicateMac"].SetInt64(-1); }},
      {"a table missing", [](rapidjson::Document& d) { d["tables"].RemoveMember("ARP_Tabl"); }},
      {"an IPv6 table missing", [](rapidjson::Document& d) { d["tables"].RemoveMember("IP6_2P"); }},
      {"an IPv6 station in IPv4 form",
       [](rapidjson::Document& d) {
         rapidjson::Value station(rapidjson::kObjectType);
         // The new station takes its memory from the allocator of the document it joins, so it
         // lives as long as that document.
         auto& a = d.GetAllocator();
         station.AddMember("rank", 1, a).AddMember("entry", 1, a).AddMember("address", "10.0.0.1", a);
         station.AddMember("frames", 1, a).AddMember("bytes", 60, a);
         d["tables"]["IP6_Addr"]["stations"].PushBack(station, a);
       }},
      {"an unknown switch value", [](rapidjson::Document& d) { d["switches"]["H"].SetString("YES"); }},
  };
  for (const auto& c : cases) {
    rapidjson::Document d;
    // Each case changes a fresh deep copy, so changes do not add up and `good` stays intact.
    d.CopyFrom(good, d.GetAllocator());
    c.change(d);
    EXPECT_FALSE(SchemaErrors(d).empty()) << c.name;
  }
}

}  // namespace
}  // namespace kv::test
