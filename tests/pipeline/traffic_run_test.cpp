// Whole runs over generated captures and traces: the traffic over time and the protocol mix
// against tshark's io,stat and io,phs, the series against the totals, and --no-records.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/run_document.h"

namespace kv::test {
namespace {

// Builds a repeatable mix of frames, writes it as a timed pcap file and in one test also as a
// trace without times, and runs the program over it. The figures in the run document are compared
// with tshark's, with their own totals and with the CSV table. Helpers below build the packets
// layer by layer, OfficeMix puts them on a time line, and RunWithDocument returns the parsed
// document. The comparison with tshark is skipped where the tool is not installed; the other tests
// need no outside program.
const Bytes kMacA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, kMacB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C};
const Bytes kIpA{10, 0, 0, 1}, kIpB{10, 0, 0, 2};

void PutLe32(Bytes& out, std::uint32_t v) {
  // Lowest byte first: 0xA1B2C3D4 is stored as D4 C3 B2 A1.
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// A classic pcap file (microsecond time stamps, Ethernet) of frames at the given times.
struct TimedFrame {
  // Microseconds since 1970-01-01T00:00:00Z.
  std::int64_t us;
  Bytes bytes;
};
void WriteTimedCapture(const std::string& path, const std::vector<TimedFrame>& frames) {
  Bytes out;
  // This magic number tells a reader both the byte order of the file and that the stamps count
  // microseconds.
  PutLe32(out, 0xA1B2C3D4);
  // Version 2.4 as two 16-bit numbers, low byte first.
  out.insert(out.end(), {2, 0, 4, 0});
  PutLe32(out, 0);
  PutLe32(out, 0);
  // The longest frame the file may hold, followed by link type 1, Ethernet.
  PutLe32(out, 65535);
  PutLe32(out, 1);
  for (const TimedFrame& f : frames) {
    // The stamp is split into whole seconds and the rest: 1714557600123456 gives 1714557600 and
    // 123456.
    PutLe32(out, static_cast<std::uint32_t>(f.us / 1000000));
    PutLe32(out, static_cast<std::uint32_t>(f.us % 1000000));
    // Captured and original length are equal, so no frame counts as cut short and byte counts do
    // not depend on which of the two is used.
    PutLe32(out, static_cast<std::uint32_t>(f.bytes.size()));
    PutLe32(out, static_cast<std::uint32_t>(f.bytes.size()));
    out.insert(out.end(), f.bytes.begin(), f.bytes.end());
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a run opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

// Well-formed upper layers, so that a peer dissects them whole.
Bytes Tcp(std::size_t payload) {
  // 0x50 gives a header of five 32-bit words, the 20 bytes built here; a payload of 0 makes a bare
  // segment.
  return Concat({U16(1025), U16(80), Repeat(0, 8), {0x50, 0x18}, U16(8192), {0, 0, 0, 0}, Repeat(0x41, payload)});
}
Bytes Udp(std::size_t payload) {
  // The UDP length includes its own 8-byte header.
  return Concat({U16(1026), U16(53), U16(static_cast<unsigned>(8 + payload)), {0, 0}, Repeat(0x42, payload)});
}
Bytes Icmp() { return Concat({{8, 0, 0, 0, 0, 1, 0, 1}, Repeat(0x43, 32)}); }
Bytes Ip4Frame(std::uint8_t protocol, const Bytes& upper) {
  // The IPv4 total length includes the 20 header bytes, whereas the IPv6 length in Ip6Frame counts
  // only what follows the header.
  const Bytes header = Concat({{0x45, 0x00}, U16(static_cast<unsigned>(20 + upper.size())),
                               {0x12, 0x34, 0x40, 0x00, 0x40, protocol, 0, 0}, kIpA, kIpB});
  return EthernetFrame(kMacB, kMacA, 0x0800, Concat({header, upper}));
}
Bytes Ip6Frame(std::uint8_t next, const Bytes& upper) {
  // 2 + 13 + 1 bytes make the 16 of fe80::1 and fe80::2.
  const Bytes fe80a = Concat({{0xfe, 0x80}, Repeat(0, 13), {1}}), fe80b = Concat({{0xfe, 0x80}, Repeat(0, 13), {2}});
  return EthernetFrame(kMacB, kMacA, 0x86DD,
                       Concat({{0x60, 0, 0, 0}, U16(static_cast<unsigned>(upper.size())), {next, 64}, fe80a, fe80b, upper}));
}

// An office mix over about 20 seconds, with quiet seconds between; the same mix every time.
std::vector<TimedFrame> OfficeMix() {
  std::vector<TimedFrame> frames;
  std::uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so every call of OfficeMix gives the same
  // frames. Unsigned overflow wraps by definition, and the result is bits 16 to 30, a number from
  // 0 to 32767. An added or removed draw changes all frames after it.
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  std::int64_t us = 1714557600000000 + 123456;  // 2024-05-01T10:00:00.123456Z
  for (int i = 0; i < 400; ++i) {
    // The long gap comes at i = 96, 193, 290 and 387, four times in 400 frames, and takes no draw
    // from the generator.
    us += (i % 97 == 96) ? 3500000 : next() % 60000;  // now and then three quiet seconds
    Bytes f;
    switch (next() % 8) {
      case 0: f = Ip4Frame(6, Tcp(next() % 1400)); break;
      case 1: f = Ip4Frame(6, Tcp(0)); break;
      case 2: f = Ip4Frame(17, Udp(next() % 200)); break;
      case 3: f = Ip4Frame(1, Icmp()); break;
      case 4: f = EthernetFrame(kBroadcast, kMacA, 0x0806, ArpBody(1, kMacA, kIpA, Repeat(0, 6), kIpB)); break;
      case 5: f = Ip6Frame(17, Udp(next() % 100)); break;
      case 6: f = Ip6Frame(6, Tcp(next() % 300)); break;
      // Service access point 0x42 stands for spanning tree; the mix test matches these frames, as
      // BPDU, with tshark's stp.
      default: f = Ieee8023Frame(kBroadcast, kMacA, Concat({Llc(0x42, 0x42), Repeat(0, 35)})); break;
    }
    frames.push_back({us, f});
  }
  return frames;
}

// Returns what the command prints. The exit status is not looked at, so a command that fails
// without output gives an empty string, which HasTshark relies on.
std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool HasTshark() { return !Shell("command -v tshark 2>/dev/null").empty(); }

std::int64_t Int(const rapidjson::Value& v) { return v.GetInt64(); }

// The run document of a batch run with these arguments.
rapidjson::Document RunWithDocument(Harness& h, std::vector<std::string> args) {
  args.insert(args.end(), {"-B:ON", "-H:OFF", "--json", "run.json"});
  // EXPECT instead of ASSERT, because ASSERT can only leave a function that returns void; after a
  // failed run the document is still read.
  EXPECT_EQ(h.Run(args), 1) << h.ErrorOutput();
  return ParseRunDocument(h.dir.Read("run.json"));
}

// Frames and bytes of every protocol of the tree by name, added up wherever it stands.
void AddByName(const rapidjson::Value& nodes, std::map<std::string, std::pair<std::int64_t, std::int64_t>>& out) {
  // A protocol can stand in several places, such as UDP below both IP and IPv6, and the recursion
  // adds them under one name. A parent's figures include its children's, so sums over different
  // names would count frames twice.
  for (const auto& n : nodes.GetArray()) {
    auto& [frames, bytes] = out[n["name"].GetString()];
    frames += Int(n["frames"]);
    bytes += Int(n["bytes"]);
    AddByName(n["children"], out);
  }
}

TEST(TrafficRun, PerSecondSeriesAndProtocolMixAreTsharks) {
  if (!HasTshark()) GTEST_SKIP() << "tshark is not installed";
  Harness h;
  WriteTimedCapture(h.dir.path() + "/MIX.PCAP", OfficeMix());
  const rapidjson::Document d = RunWithDocument(h, {"MIX.PCAP"});
  const rapidjson::Value& traffic = d["traffic"];
  EXPECT_STREQ(traffic["unit"].GetString(), "seconds");
  EXPECT_EQ(traffic["interval"].GetDouble(), 1.0);

  const std::string file = h.dir.path() + "/MIX.PCAP";
  const std::string stat = Shell("tshark -q -n -r '" + file + "' -z io,stat,1 2>/dev/null");
  // Matches rows such as "| 0 <> 1 | 20 | 3000 |", where the last may end in "Dur" instead of a
  // number. Groups 3 and 4 are frames and bytes.
  const std::regex row(R"(\|\s*(\d+)\s*<>\s*(\d+|Dur)\s*\|\s*(\d+)\s*\|\s*(\d+)\s*\|)");
  std::vector<std::pair<std::int64_t, std::int64_t>> peer;
  for (auto it = std::sregex_iterator(stat.begin(), stat.end(), row); it != std::sregex_iterator(); ++it)
    peer.emplace_back(std::stoll((*it)[3]), std::stoll((*it)[4]));
  // Stops here if the output was not understood, before an empty list is compared.
  ASSERT_GT(peer.size(), 20u) << stat;
  const auto& rows = traffic["rows"];
  ASSERT_EQ(rows.Size(), peer.size());
  int quiet = 0;
  for (rapidjson::SizeType k = 0; k < rows.Size(); ++k) {
    EXPECT_EQ(rows[k]["start"].GetDouble(), static_cast<double>(k));
    EXPECT_EQ(Int(rows[k]["frames"]), peer[k].first) << "second " << k;
    EXPECT_EQ(Int(rows[k]["bytes"]), peer[k].second) << "second " << k;
    quiet += Int(rows[k]["frames"]) == 0;
  }
  // Each of the four gaps of 3.5 seconds covers at least two whole seconds wherever it starts, so
  // four is a cautious bound.
  EXPECT_GE(quiet, 4) << "the quiet seconds are rows of zeros";

  const std::string phs = Shell("tshark -q -n -r '" + file + "' -z io,phs 2>/dev/null");
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> tshark, ours;
  const std::regex line(R"((\S+)\s+frames:(\d+)\s+bytes:(\d+))");
  for (auto it = std::sregex_iterator(phs.begin(), phs.end(), line); it != std::sregex_iterator(); ++it) {
    // tshark also lists a protocol once per parent, so its lines are added up by name as AddByName
    // does.
    auto& [frames, bytes] = tshark[(*it)[1]];
    frames += std::stoll((*it)[2]);
    bytes += std::stoll((*it)[3]);
  }
  AddByName(d["protocols"], ours);
  const std::pair<const char*, const char*> both[] = {{"IP", "ip"},   {"IPv6", "ipv6"}, {"ARP", "arp"},
                                                      {"TCP", "tcp"}, {"UDP", "udp"},   {"ICMP", "icmp"},
                                                      {"BPDU", "stp"}};
  for (const auto& [mine, theirs] : both) {
    ASSERT_TRUE(tshark.count(theirs)) << theirs << "\n" << phs;
    EXPECT_EQ(ours[mine], tshark[theirs]) << mine;
  }
  // The two link-layer forms in the mix together make up all frames.
  EXPECT_EQ(ours["Ethernet II"].first + ours["802.2"].first, tshark["eth"].first);
}

// Each interval series adds up to the run's frames and bytes, and each interval's protocols to
// the interval; the CSV table holds the document's figures.
TEST(TrafficRun, EverySeriesSumsToTheTotals) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* unit;
    // Counted in `unit`, so either seconds or frames.
    double interval;
  } cases[] = {
      {"seconds", {"MIX.PCAP"}, "seconds", 1.0},
      {"tenths", {"MIX.PCAP", "--interval", "0.1"}, "seconds", 0.1},
      {"odd fraction", {"MIX.PCAP", "--interval=0.37"}, "seconds", 0.37},
      {"frames of a trace", {"MIX.ENF", "--interval-frames", "7"}, "frames", 7},
      {"default frames", {"MIX.ENF"}, "frames", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    const std::vector<TimedFrame> mix = OfficeMix();
    WriteTimedCapture(h.dir.path() + "/MIX.PCAP", mix);
    // The same frames go into both files, and the case's arguments choose which one is run. The
    // default of 1000 frames exceeds the 400 of the mix, so that case puts them all into one
    // interval.
    TraceBuilder trace('e');
    for (const TimedFrame& f : mix) trace.Frame(f.bytes);
    trace.WriteTo(h.dir.path() + "/MIX.ENF");
    const rapidjson::Document d = RunWithDocument(h, c.args);
    const rapidjson::Value& t = d["traffic"];
    EXPECT_STREQ(t["unit"].GetString(), c.unit);
    EXPECT_DOUBLE_EQ(t["interval"].GetDouble(), c.interval);
    std::int64_t frames = 0, bytes = 0;
    const std::vector<CsvRecord> csv = CsvRecords(h.dir.Read("K_TIME.CSV"));
    ASSERT_EQ(csv.size(), t["rows"].Size());
    for (rapidjson::SizeType k = 0; k < t["rows"].Size(); ++k) {
      const auto& row = t["rows"][k];
      std::int64_t f = 0, b = 0;
      // A frame counted under no protocol or under two would make this sum differ from the row.
      for (const auto& p : row["protocols"].GetObject()) f += Int(p.value["frames"]), b += Int(p.value["bytes"]);
      EXPECT_EQ(f, Int(row["frames"])) << "interval " << k;
      EXPECT_EQ(b, Int(row["bytes"])) << "interval " << k;
      // The table by seconds has one more column in front of the counts than the table by frames.
      const std::size_t counts = std::string(c.unit) == "seconds" ? 3 : 2;
      EXPECT_EQ(csv[k].fields[counts], std::to_string(Int(row["frames"])));
      EXPECT_EQ(csv[k].fields[counts + 1], std::to_string(Int(row["bytes"])));
      frames += Int(row["frames"]);
      bytes += Int(row["bytes"]);
    }
    EXPECT_EQ(frames, Int(d["traces"][0]["frames"]));
    EXPECT_EQ(bytes, Int(d["traces"][0]["bytes"]));
    std::int64_t mixFrames = 0, mixBytes = 0;
    // Only the top nodes are added, since their children's frames are already in them.
    for (const auto& top : d["protocols"].GetArray()) mixFrames += Int(top["frames"]), mixBytes += Int(top["bytes"]);
    EXPECT_EQ(mixFrames, frames);
    EXPECT_EQ(mixBytes, bytes);
  }
}

// --no-records leaves the five chronological files unwritten and every other file as it was.
TEST(TrafficRun, NoRecordsLeavesOnlyTheRecordFilesOut) {
  // Index 0 holds the files of the full run, index 1 those of the run with --no-records, each by
  // name with its text.
  std::map<std::string, std::string> files[2];
  for (int run = 0; run < 2; ++run) {
    Harness h;
    WriteTimedCapture(h.dir.path() + "/MIX.PCAP", OfficeMix());
    std::vector<std::string> args = {"MIX.PCAP", "-B:ON", "-H:OFF", "--json", "run.json"};
    if (run == 1) args.emplace_back("--no-records");
    ASSERT_EQ(h.Run(args), 1) << h.ErrorOutput();
    for (const std::string& name : h.dir.Files()) {
      std::string text = h.dir.Read(name);
      // The run document names its folder, a temporary one per run.
      for (std::size_t at; (at = text.find(h.dir.path())) != std::string::npos;) text.replace(at, h.dir.path().size(), "DIR");
      // The capture is the input, not a result.
      if (name != "MIX.PCAP") files[run][name] = text;
    }
  }
  for (const char* record : {"K_MAC_1P.CSV", "K_IPX_1P.CSV", "K_IP__1P.CSV", "K_IP6_1P.CSV", "K_BCASTS.CSV"}) {
    EXPECT_TRUE(files[0].count(record)) << record;
    EXPECT_FALSE(files[1].count(record)) << record;
    // Taken out of the full run's set, so that what remains must match the other run file by file.
    files[0].erase(record);
  }
  // Guards against a comparison of two nearly empty sets.
  EXPECT_GT(files[1].size(), 10u);
  ASSERT_EQ(files[0].size(), files[1].size());
  // The count comes first because at() throws for a missing name. The run document is among these
  // files, so it must not differ between the runs either.
  for (const auto& [name, text] : files[0]) EXPECT_TRUE(files[1].count(name) && files[1].at(name) == text) << name;
}

}  // namespace
}  // namespace kv::test
