// Whole runs over captures of ARP frames: which frames are bindings, which are only counted,
// conflicts inside one VLAN, and the events grouped into conflicts with their times.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

const Bytes kHwA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kHwB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C},
    kHwC{0x02, 0x60, 0x8C, 0x44, 0x55, 0x66};
const Bytes kIp5{10, 0, 0, 5}, kIp7{10, 0, 0, 7}, kNoIp{0, 0, 0, 0};

// An ARP body field by field (RFC 826).
struct ArpBody {
  std::uint16_t hwType = 1, protoType = 0x0800;
  std::uint8_t hwLen = 6, protoLen = 4;
  std::uint16_t operation = 1;
  Bytes senderHw, senderIp, targetHw = Repeat(0, 6), targetIp = {10, 0, 0, 99};
  Bytes Encode() const {
    return Concat({U16(hwType), U16(protoType), {hwLen, protoLen}, U16(operation), senderHw, senderIp, targetHw,
                   targetIp});
  }
};

// An ARP frame behind these VLAN tags (802.1Q, outermost first; 0x88A8 for a QinQ service tag).
Bytes ArpFrame(const ArpBody& body, const std::vector<std::pair<std::uint16_t, std::uint16_t>>& tags = {}) {
  if (tags.empty()) return EthernetFrame(Repeat(0xFF, 6), body.senderHw, 0x0806, body.Encode());
  Bytes inner;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const std::uint16_t next = i + 1 < tags.size() ? tags[i + 1].first : 0x0806;
    inner = Concat({inner, U16(tags[i].second), U16(next)});
  }
  return EthernetFrame(Repeat(0xFF, 6), body.senderHw, tags[0].first, Concat({inner, body.Encode()}));
}

ArpBody Binding(const Bytes& hw, const Bytes& ip, std::uint16_t operation = 1) {
  ArpBody b;
  b.senderHw = hw;
  b.senderIp = ip;
  b.operation = operation;
  return b;
}

rapidjson::Document RunCapture(Harness& h, const CaptureBuilder& c) {
  c.WriteTo("ARP.PCAP");
  EXPECT_EQ(h.Run({"ARP.PCAP", "-B:ON", "-H:OFF", "--json", "run.json"}), 1) << h.ErrorOutput();
  rapidjson::Document doc = ParseRunDocument(h.dir.Read("run.json"));
  EXPECT_EQ(SchemaErrors(doc), "");
  return doc;
}

std::int64_t Count(const rapidjson::Value& v, const char* key) { return v[key].GetInt64(); }

// After a binding of 10.0.0.5 to A, each case sends two frames made by `make`: the first with B
// and 10.0.0.5 (a duplicate IP when taken as a binding), the second with C and 10.0.0.7 (a new
// binding and a new IP station). Only well-formed requests and replies with a sender IP are
// bindings; the others are counted as malformed, probes or RARP and change no table.
TEST(ArpChecks, WhichFramesAreBindingsAndRaiseEvents) {
  enum class Is { Binding, Malformed, Probe, Rarp };
  using Make = std::function<Bytes(const Bytes& hw, const Bytes& ip)>;
  const auto field = [](std::function<void(ArpBody&)> change) -> Make {
    return [change](const Bytes& hw, const Bytes& ip) {
      ArpBody b = Binding(hw, ip);
      change(b);
      return ArpFrame(b);
    };
  };
  const struct {
    const char* name;
    Make make;
    Is is;
  } kCases[] = {
      {"request", field([](ArpBody&) {}), Is::Binding},
      {"reply", field([](ArpBody& b) { b.operation = 2; }), Is::Binding},
      {"hardware type 6 (IEEE 802)", field([](ArpBody& b) { b.hwType = 6; }), Is::Binding},
      {"announcement", field([](ArpBody& b) { b.targetIp = b.senderIp; }), Is::Binding},
      {"gratuitous reply", field([](ArpBody& b) {
         b.operation = 2;
         b.targetHw = Repeat(0xFF, 6);
         b.targetIp = b.senderIp;
       }),
       Is::Binding},
      {"hardware type 0", field([](ArpBody& b) { b.hwType = 0; }), Is::Malformed},
      {"hardware type 7", field([](ArpBody& b) { b.hwType = 7; }), Is::Malformed},
      {"protocol type IPv6", field([](ArpBody& b) { b.protoType = 0x86DD; }), Is::Malformed},
      {"hardware length 8", field([](ArpBody& b) { b.hwLen = 8; }), Is::Malformed},
      {"protocol length 16", field([](ArpBody& b) { b.protoLen = 16; }), Is::Malformed},
      {"operation 0", field([](ArpBody& b) { b.operation = 0; }), Is::Malformed},
      {"operation 0x0101 (low byte 1)", field([](ArpBody& b) { b.operation = 0x0101; }), Is::Malformed},
      {"operation 5", field([](ArpBody& b) { b.operation = 5; }), Is::Malformed},
      {"slice ends inside the sender IP",
       [](const Bytes& hw, const Bytes& ip) {
         const Bytes whole = ArpFrame(Binding(hw, ip));
         return Bytes(whole.begin(), whole.begin() + 14 + 16);
       },
       Is::Malformed},
      {"RARP request", field([](ArpBody& b) { b.operation = 3; }), Is::Rarp},
      {"RARP reply", field([](ArpBody& b) { b.operation = 4; }), Is::Rarp},
      {"probe", [](const Bytes& hw, const Bytes&) { return ArpFrame(Binding(hw, kNoIp)); }, Is::Probe},
      {"probe reply", [](const Bytes& hw, const Bytes&) { return ArpFrame(Binding(hw, kNoIp, 2)); }, Is::Probe},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness h;
    CaptureBuilder capture(kLinkEthernet);
    capture.Packet(ArpFrame(Binding(kHwA, kIp5))).Packet(c.make(kHwB, kIp5), 60).Packet(c.make(kHwC, kIp7), 60);
    const rapidjson::Document doc = RunCapture(h, capture);
    const bool binding = c.is == Is::Binding;
    EXPECT_EQ(Count(doc, "duplicateIp"), binding ? 1 : 0);
    EXPECT_EQ(Count(doc["tables"]["ARP_Tabl"], "entries"), binding ? 2 : 1);
    EXPECT_EQ(Count(doc["tables"]["IP_Addr"], "entries"), binding ? 2 : 1);
    const rapidjson::Value& trace = doc["traces"][0];
    EXPECT_EQ(Count(trace, "malformedArp"), c.is == Is::Malformed ? 2 : 0);
    EXPECT_EQ(Count(trace, "arpProbes"), c.is == Is::Probe ? 2 : 0);
    EXPECT_EQ(Count(trace, "rarp"), c.is == Is::Rarp ? 2 : 0);
    EXPECT_EQ(Lines(h.dir.Read("K_IP_DUP.CSV")).size() > 10, binding);  // a record after the header
  }
}

// The trace's summary names the frames that held no binding.
TEST(ArpChecks, TheSummaryCountsFramesWithoutBinding) {
  Harness h;
  CaptureBuilder capture(kLinkEthernet);
  ArpBody garbage = Binding(kHwB, kIp7);
  garbage.hwType = 0x1234;
  capture.Packet(ArpFrame(Binding(kHwA, kNoIp))).Packet(ArpFrame(Binding(kHwA, kNoIp))).Packet(ArpFrame(garbage));
  RunCapture(h, capture);
  const std::string& s = h.Summary();
  EXPECT_NE(s.find("Frames: 3\nMalformed ARP frames: 1\nARP probes: 2\nTable MAC_Addr"), std::string::npos) << s;
  EXPECT_EQ(s.find("RARP frames:"), std::string::npos) << s;
  EXPECT_NE(s.find("Duplicate IP events: 0\n"), std::string::npos) << s;
}

// One IP address on VLAN 10 twice is a conflict; on VLAN 20, untagged, or behind other QinQ
// service tags it is not. A priority tag (VLAN id 0) is the untagged domain.
TEST(ArpChecks, ConflictsAreSoughtInsideOneVlan) {
  Harness h;
  const Bytes hwD{0x00, 0x00, 0x0C, 0x0D, 0x0D, 0x0D}, hwE{0x00, 0x00, 0x0C, 0x0E, 0x0E, 0x0E},
      hwF{0x00, 0x00, 0x0C, 0x0F, 0x0F, 0x0F};
  CaptureBuilder capture(kLinkEthernet);
  capture.Packet(ArpFrame(Binding(kHwA, kIp5), {{0x8100, 10}}))
      .Packet(ArpFrame(Binding(kHwB, kIp5), {{0x8100, 20}}))
      .Packet(ArpFrame(Binding(kHwB, kIp5), {{0x8100, 10}}))  // the conflict on VLAN 10
      .Packet(ArpFrame(Binding(kHwC, kIp5)))
      .Packet(ArpFrame(Binding(hwD, kIp5), {{0x88A8, 100}, {0x8100, 10}}))
      .Packet(ArpFrame(Binding(hwE, kIp5), {{0x88A8, 200}, {0x8100, 10}}))
      .Packet(ArpFrame(Binding(hwF, kIp5), {{0x8100, 0}}));  // meets C untagged
  const rapidjson::Document doc = RunCapture(h, capture);

  ASSERT_EQ(Count(doc, "duplicateIp"), 2);
  EXPECT_EQ(Count(doc, "duplicateMac"), 0);
  const rapidjson::Value& dups = doc["duplicates"];
  EXPECT_EQ(dups[0]["raisedAt"]["frame"].GetInt(), 3);
  EXPECT_EQ(dups[0]["vlan"].GetInt(), 10);
  EXPECT_EQ(dups[0]["earlier"]["hw"].GetString(), std::string("00-00-0C-01-02-03"));
  EXPECT_EQ(dups[1]["raisedAt"]["frame"].GetInt(), 7);
  EXPECT_TRUE(dups[1]["vlan"].IsNull());
  EXPECT_EQ(dups[1]["earlier"]["hw"].GetString(), std::string("02-60-8C-44-55-66"));

  // Untagged first, then by the tags: C; A on 10; B on 20; D on 100/10; E on 200/10.
  const rapidjson::Value& bindings = doc["tables"]["ARP_Tabl"]["bindings"];
  ASSERT_EQ(bindings.Size(), 5u);
  const struct {
    const char* hw;
    int vlan;  // -1 untagged
    std::vector<int> tags;
  } kWant[] = {{"02-60-8C-44-55-66", -1, {}},
               {"00-00-0C-01-02-03", 10, {10}},
               {"08-00-20-0A-0B-0C", 20, {20}},
               {"00-00-0C-0D-0D-0D", 10, {100, 10}},
               {"00-00-0C-0E-0E-0E", 10, {200, 10}}};
  for (rapidjson::SizeType i = 0; i < bindings.Size(); ++i) {
    SCOPED_TRACE(i);
    const rapidjson::Value& b = bindings[i];
    EXPECT_EQ(b["hw"].GetString(), std::string(kWant[i].hw));
    if (kWant[i].vlan < 0) EXPECT_TRUE(b["vlan"].IsNull());
    else EXPECT_EQ(b["vlan"].GetInt(), kWant[i].vlan);
    std::vector<int> tags;
    for (const auto& t : b["vlanTags"].GetArray()) tags.push_back(t.GetInt());
    EXPECT_EQ(tags, kWant[i].tags);
  }
  // The CSV and event log keep their lines: one per event.
  const std::vector<CsvRecord> csv = CsvRecords(h.dir.Read("K_IP_DUP.CSV"));
  ASSERT_EQ(csv.size(), 2u);
  // Frame # (B): A on VLAN 10 is entry 1, before B on VLAN 20.
  EXPECT_EQ(csv[0].fields, (std::vector<std::string>{"3", "1", "10.0.0.5", "08-00-20-0A-0B-0C", "00-00-0C-01-02-03"}));
}

// A conflict met five times is one conflict with count 5 and its first and last event; each
// event carries its frame's time with the capture's microseconds.
TEST(ArpChecks, TheEventsOfOneConflictAreGroupedWithTheirTimes) {
  Harness h;
  CaptureBuilder capture(kLinkEthernet);
  capture.Packet(ArpFrame(Binding(kHwA, kIp5)));
  for (int i = 0; i < 5; ++i)
    capture.Packet(ArpFrame(Binding(kHwB, kIp5), {{0x8100, 10}}))  // its own VLAN: no conflict
        .Packet(ArpFrame(Binding(kHwB, kIp5)));
  capture.Packet(ArpFrame(Binding(kHwA, kIp7)));  // a duplicate MAC: a second conflict
  const rapidjson::Document doc = RunCapture(h, capture);

  ASSERT_EQ(Count(doc, "duplicateIp"), 5);
  EXPECT_EQ(doc["duplicates"][0]["time"].GetString(), std::string("1997-01-01T00:00:02.000000Z"));
  EXPECT_EQ(doc["duplicates"][4]["raisedAt"]["time"].GetString(), std::string("1997-01-01T00:00:10.000000Z"));
  EXPECT_EQ(doc["duplicates"][4]["learntAt"]["time"].GetString(), std::string("1997-01-01T00:00:00.000000Z"));
  const rapidjson::Value& conflicts = doc["conflicts"];
  ASSERT_EQ(conflicts.Size(), 2u);
  const rapidjson::Value& ip = conflicts[0];
  EXPECT_EQ(ip["kind"].GetString(), std::string("ip"));
  EXPECT_EQ(ip["address"].GetString(), std::string("10.0.0.5"));
  EXPECT_TRUE(ip["vlan"].IsNull());
  EXPECT_EQ(ip["addresses"][0].GetString(), std::string("00-00-0C-01-02-03"));
  EXPECT_EQ(ip["addresses"][1].GetString(), std::string("08-00-20-0A-0B-0C"));
  EXPECT_EQ(Count(ip, "count"), 5);
  EXPECT_EQ(ip["first"]["frame"].GetInt(), 3);
  EXPECT_EQ(ip["first"]["time"].GetString(), std::string("1997-01-01T00:00:02.000000Z"));
  EXPECT_EQ(ip["last"]["frame"].GetInt(), 11);
  EXPECT_EQ(ip["last"]["time"].GetString(), std::string("1997-01-01T00:00:10.000000Z"));
  const rapidjson::Value& mac = conflicts[1];
  EXPECT_EQ(mac["kind"].GetString(), std::string("mac"));
  EXPECT_EQ(mac["address"].GetString(), std::string("00-00-0C-01-02-03"));
  EXPECT_EQ(mac["addresses"][0].GetString(), std::string("10.0.0.5"));
  EXPECT_EQ(mac["addresses"][1].GetString(), std::string("10.0.0.7"));
  EXPECT_EQ(Count(mac, "count"), 1);
  EXPECT_EQ(CsvRecords(h.dir.Read("K_IP_DUP.CSV")).size(), 5u);
}

// A LANdecoder trace holds no times: the events' times are null.
TEST(ArpChecks, EventsOfALandecoderTraceHaveNoTime) {
  Harness h;
  TraceBuilder t('e');
  t.Frame(ArpFrame(Binding(kHwA, kIp5))).Frame(ArpFrame(Binding(kHwB, kIp5)));
  t.WriteTo("ARP.ENF");
  ASSERT_EQ(h.Run({"ARP.ENF", "-B:ON", "-H:OFF", "--json", "run.json"}), 1) << h.ErrorOutput();
  const rapidjson::Document doc = ParseRunDocument(h.dir.Read("run.json"));
  EXPECT_EQ(SchemaErrors(doc), "");
  ASSERT_EQ(doc["duplicates"].Size(), 1u);
  EXPECT_TRUE(doc["duplicates"][0]["time"].IsNull());
  EXPECT_TRUE(doc["conflicts"][0]["first"]["time"].IsNull());
  EXPECT_EQ(doc["conflicts"][0]["first"]["frame"].GetInt(), 2);
}

}  // namespace
}  // namespace kv::test
