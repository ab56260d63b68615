// --json FILE in whole runs: the document's figures against the reports, where bindings were
// learnt, capture time stamps, names that need escaping, a stop, a full table, standard output,
// the file written anew, and the names refused.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <csignal>

#include "pipeline/run_document.h"
#include "reports/report_test_support.h"
#include "session/command_line.h"
#include "session/run_driver.h"
#include "support/capture_builder.h"
#include "support/harness.h"
#include "support/run_document.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

std::string Str(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// A binding learnt in the first file and contradicted in the second: the event names both places.
TEST(RunDocumentRun, DuplicateEventsNameWhereBothBindingsWereSeen) {
  Harness h;
  TraceBuilder a('e');
  a.Frame(EthernetFrame(StationMac(0xAA), StationMac(5), 0x9000, {}))
      .Frame(StationArpFrame(1, 1))
      .Frame(StationArpFrame(3, 3));
  a.WriteTo("A.ENF");
  TraceBuilder b('e');
  // 10.0.0.1 at a second hardware address; 3 with a second IP.
  b.Frame(StationArpFrame(2, 1)).Frame(StationArpFrame(3, 4));
  b.WriteTo("B.ENF");
  ASSERT_EQ(h.Run({"A.ENF", "B.ENF", "-B:ON", "-H:OFF", "--json", "run.json"}), 1) << h.ErrorOutput();
  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  ExpectDocumentMatchesReports(d, h.dir);
  ASSERT_EQ(d["duplicates"].Size(), 2u);
  const auto& ip = d["duplicates"][0];
  EXPECT_EQ(Str(ip["kind"]), "IP");
  EXPECT_EQ(Str(ip["address"]), "10.0.0.1");
  EXPECT_EQ(Str(ip["binding"]["hw"]), "02-00-00-00-00-02");
  EXPECT_EQ(Str(ip["earlier"]["hw"]), "02-00-00-00-00-01");
  EXPECT_EQ((std::vector<std::int64_t>{ip["raisedAt"]["trace"].GetInt64(), ip["raisedAt"]["frame"].GetInt64(),
                                       ip["learntAt"]["trace"].GetInt64(), ip["learntAt"]["frame"].GetInt64()}),
            (std::vector<std::int64_t>{1, 1, 0, 2}));
  EXPECT_EQ(Str(ip["raisedAt"]["file"]), "B.ENF");
  EXPECT_EQ(Str(ip["learntAt"]["file"]), "A.ENF");
  const auto& mac = d["duplicates"][1];
  EXPECT_EQ(Str(mac["kind"]), "MAC");
  EXPECT_EQ(Str(mac["address"]), "02-00-00-00-00-03");
  EXPECT_EQ(Str(mac["earlier"]["ip"]), "10.0.0.3");
  EXPECT_EQ(Str(mac["binding"]["ip"]), "10.0.0.4");
  EXPECT_EQ(mac["learntAt"]["frame"].GetInt64(), 3);
  // The ARP table's bindings, each with where it was learnt.
  const auto& bindings = d["tables"]["ARP_Tabl"]["bindings"];
  std::vector<std::string> learnt;
  for (const auto& e : bindings.GetArray())
    learnt.push_back(Str(e["ip"]) + " " + Str(e["learntAt"]["file"]) + ":" +
                     std::to_string(e["learntAt"]["frame"].GetInt64()));
  // A binding that raised a duplicate IP event is not stored; one that raised a duplicate MAC is.
  EXPECT_EQ(learnt, (std::vector<std::string>{"10.0.0.1 A.ENF:2", "10.0.0.3 A.ENF:3", "10.0.0.4 B.ENF:2"}));
}

// Captures: format, link type, the bytes on the wire beyond 4 GB, time stamps and duration.
TEST(RunDocumentRun, CapturesGiveFormatLinkTypeBytesAndTimes) {
  Harness h;
  CaptureBuilder big(kLinkEthernet);
  for (int i = 0; i < 3; ++i) big.Packet(EthernetFrame(StationMac(0xAA), StationMac(1), 0x9000, {}), 2000000000u);
  big.WriteTo("BIG.PCAP");
  CaptureBuilder ng(kLinkTokenRing, CaptureFormat::Pcapng);
  for (int i = 0; i < 3; ++i)
    ng.Packet(Concat({{0x10, 0x40}, StationMac(0xAA), StationMac(2), {0xAA, 0xAA, 3, 0, 0, 0, 0x90, 0}}));
  ng.WriteTo("RING.PCAPNG");
  WriteStationTrace("A.ENF", 2, 7);
  ASSERT_EQ(h.Run({"BIG.PCAP", "RING.PCAPNG", "A.ENF", "-B:ON", "-H:OFF", "--json=run.json"}), 1) << h.ErrorOutput();
  const rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  ExpectDocumentMatchesReports(d, h.dir);
  const auto& t = d["traces"];
  ASSERT_EQ(t.Size(), 3u);
  EXPECT_EQ(Str(t[0]["format"]), "pcap");
  EXPECT_EQ(t[0]["linkType"].GetInt(), 1);
  EXPECT_EQ(Str(t[0]["linkTypeName"]), "EN10MB");
  EXPECT_EQ(t[0]["bytes"].GetInt64(), 6000000000LL);
  EXPECT_EQ(Str(t[0]["firstTime"]), "1997-01-01T00:00:00.000000000Z");
  EXPECT_EQ(Str(t[0]["lastTime"]), "1997-01-01T00:00:02.000000000Z");
  EXPECT_EQ(t[0]["durationSeconds"].GetDouble(), 2.0);
  EXPECT_EQ(Str(t[1]["format"]), "pcapng");
  EXPECT_EQ(Str(t[1]["linkTypeName"]), "IEEE802");
  EXPECT_EQ(Str(t[1]["lastTime"]), "1970-01-01T00:00:00.000002000Z");
  EXPECT_EQ(Str(t[2]["format"]), "LANdecoder Ethernet");
  EXPECT_TRUE(t[2]["firstTime"].IsNull());
  EXPECT_TRUE(t[2]["durationSeconds"].IsNull());
  // Whole bytes above 4 GB in the station list, as the report's two columns give them.
  const auto& mac = d["tables"]["MAC_Addr"]["stations"][0];
  EXPECT_EQ(Str(mac["address"]), "02-00-00-00-00-01");
  EXPECT_EQ(mac["bytes"].GetInt64(), 6000000000LL);
  EXPECT_EQ(d["tables"]["MAC_2P"]["pairs"][0]["bytesBtoA"].GetInt64(), 6000000000LL);
  EXPECT_TRUE(d["sourceRouting"].IsObject()) << "a Token Ring capture was in the run";
}

// Quotes, backslashes, UTF-8 and bytes that are no UTF-8, in trace, event log and document names.
TEST(RunDocumentRun, NamesAreEscapedAndMadeValidUtf8) {
  Harness h;
  const std::string trace = "R \"q\" \\x \xC3\xA9\x82\xFF.ENF";
  const std::string log = "log \"\\\x94.txt";
  const std::string document = "doc \"1\" \\.json";
  WriteStationTrace(trace, 2);
  ASSERT_EQ(h.Run({trace, log, "-B:ON", "-H:OFF", "-S:\"\\", "--json", document}), 1) << h.ErrorOutput();
  const std::string text = h.dir.Read(document);
  const rapidjson::Document d = ParseRunDocument(text);
  ASSERT_FALSE(d.HasParseError());
  EXPECT_EQ(Str(d["traces"][0]["name"]), "R \"q\" \\x \xC3\xA9\xC3\xA9\xC2\xA0.ENF");
  EXPECT_EQ(Str(d["eventFile"]), "log \"\\\xC3\xB6.txt");
  EXPECT_EQ(Str(d["switches"]["S"]), "\"\\");
  EXPECT_NE(text.find("\"R \\\"q\\\" \\\\x "), std::string::npos) << "written with escapes";
  EXPECT_EQ(d["tables"]["MAC_Addr"]["entries"].GetInt(), 1);
}

TEST(RunDocumentRun, AStopWithEscAndAFullTableAreSaid) {
  Harness h;
  WriteStationTrace("A.ENF", 5);
  WriteStationTrace("B.ENF", 5);
  h.keys.Add(27, [&] { return h.Row(49).find("Frame # 2 ") != std::string::npos; });
  ASSERT_EQ(h.Run({"A.ENF", "B.ENF", "-B:ON", "-H:OFF", "--json", "run.json"}), 1);
  rapidjson::Document d = ParseRunDocument(h.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  EXPECT_TRUE(d["stopped"].GetBool());
  EXPECT_EQ(Str(d["stoppedAt"]["file"]), "A.ENF");
  EXPECT_EQ(d["stoppedAt"]["frame"].GetInt64(), 2);
  EXPECT_EQ(d["traces"].Size(), 1u) << "B.ENF was not read";
  ExpectDocumentMatchesReports(d, h.dir);

  // -T:64 and 70 senders, then 34 ARP senders: MAC_Addr and MAC_2P refuse the frames of 40,
  // ARP_Tabl (32) those of 2; the reports' "Table full" lines say the same.
  Harness g;
  TraceBuilder b('e');
  for (std::uint8_t i = 0; i < 70; ++i) b.Frame(EthernetFrame(StationMac(0xAA), {0x04, 0, 0, 0, 0, i}, 0x9000, {}));
  for (std::uint8_t i = 1; i <= 34; ++i) b.Frame(StationArpFrame(i, i));
  b.WriteTo("B.ENF");
  ASSERT_EQ(g.Run({"B.ENF", "-B:ON", "-H:OFF", "-T:64", "--json", "run.json"}), 1);
  d = ParseRunDocument(g.dir.Read("run.json"));
  ASSERT_FALSE(d.HasParseError());
  ExpectDocumentMatchesReports(d, g.dir);
  EXPECT_EQ(d["switches"]["T"].GetInt(), 64);
  for (const auto& [table, capacity, refused] :
       {std::tuple{"MAC_Addr", 64, 40}, std::tuple{"MAC_2P", 64, 40}, std::tuple{"ARP_Tabl", 32, 2}}) {
    const auto& t = d["tables"][table];
    EXPECT_EQ((std::vector<std::int64_t>{t["capacity"].GetInt64(), t["entries"].GetInt64(), t["refused"].GetInt64()}),
              (std::vector<std::int64_t>{capacity, capacity, refused}))
        << table;
    EXPECT_TRUE(t["full"].GetBool()) << table;
  }
  EXPECT_FALSE(d["tables"]["IP_Addr"]["full"].GetBool());
  EXPECT_FALSE(d["stopped"].GetBool());
  EXPECT_TRUE(d["stoppedAt"].IsNull());
}

// "-": the document is handed over for standard output in place of the summary.
TEST(RunDocumentRun, ToStandardOutputInPlaceOfTheSummary) {
  Harness h;
  WriteStationTrace("A.ENF", 3);
  ASSERT_EQ(h.Run({"A.ENF", "-B:ON", "-H:OFF", "--json", "-"}), 1) << h.ErrorOutput();
  EXPECT_EQ(h.Summary(), "");
  const rapidjson::Document d = ParseRunDocument(h.Document());
  ASSERT_FALSE(d.HasParseError());
  EXPECT_EQ(d["traces"][0]["frames"].GetInt(), 3);
  EXPECT_EQ(h.Document().back(), '\n');
  EXPECT_FALSE(h.dir.Exists("-"));
  // Without --json there is none.
  Harness g;
  WriteStationTrace("A.ENF", 3);
  ASSERT_EQ(g.Run({"A.ENF", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(g.Document(), "");
  EXPECT_NE(g.Summary(), "");
}

// Interactive runs write the document at the end of each run, anew: the second run's document
// holds the second run only, and no temporary file stays behind.
TEST(RunDocumentRun, EveryRunWritesTheDocumentAnew) {
  TempDir dir;
  WriteStationTrace("A.ENF", 3);
  WriteStationTrace("B.ENF", 2);
  ProgramFixture f({"A.ENF", "-H:OFF", "--json", "run.json"});
  Program& p = f.p();
  ASSERT_EQ(p.settings.RunDocumentName, "run.json");
  f.keys.AddText("\r\r");  // start, ready
  session::RunDriver(p);
  const std::string first = dir.Read("run.json");
  EXPECT_EQ(ParseRunDocument(first)["traces"][0]["frames"].GetInt(), 3);
  ListMarkedTraceFiles(p, {"B.ENF"});
  f.keys.AddText("\r\r");
  session::RunDriver(p);
  const rapidjson::Document d = ParseRunDocument(dir.Read("run.json"));
  ASSERT_EQ(d["traces"].Size(), 1u);
  EXPECT_EQ(Str(d["traces"][0]["name"]), "B.ENF");
  EXPECT_EQ(d["tables"]["MAC_Addr"]["stations"][0]["frames"].GetInt(), 2);
  for (const std::string& name : dir.Files()) EXPECT_NE(name[0], '.') << name << " left behind";
}

// A document that cannot be written is refused before the run, which then writes nothing.
TEST(RunDocumentRun, AnUnwritableDocumentIsRefusedBeforeTheRun) {
  Harness h;
  WriteStationTrace("A.ENF", 1);
  EXPECT_EQ(h.Run({"A.ENF", "-B:ON", "-H:OFF", "--json", "no/such/run.json"}), 3);
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: no/such/run.json: folder not found\n");
  mkdir((h.dir.path() + "/run.json").c_str(), 0755);
  EXPECT_EQ(h.Run({"A.ENF", "-B:ON", "-H:OFF", "--json", "run.json"}), 5) << h.ErrorOutput();
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: run.json: a folder, not written over by the run document\n");
  EXPECT_EQ(h.dir.Files(), (std::vector<std::string>{"A.ENF", "run.json"}));
}

// The option's name is never a trace or the event log; a trace file is never written over.
TEST(RunDocumentRun, NamesTheOptionRefuses) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    std::string error;
  } cases[] = {
      {"an existing trace", {"A.ENF", "--json", "B.ENF"}, 5,
       "k_vantel: B.ENF: a trace file, not written over by the run document\n"},
      {"a capture by its extension", {"A.ENF", "--json=C.PCAP"}, 5,
       "k_vantel: C.PCAP: a trace file, not written over by the run document\n"},
      {"a capture by its content", {"A.ENF", "--json", "DATA.BIN"}, 5,
       "k_vantel: DATA.BIN: a trace file, not written over by the run document\n"},
      {"no name", {"A.ENF", "--json"}, 2, "k_vantel: --json: no file name follows (- for standard output)\n"},
      {"an empty name", {"A.ENF", "--json="}, 2, "k_vantel: --json: no file name follows (- for standard output)\n"},
  };
  for (const auto& c : cases) {
    Harness h;
    WriteStationTrace("A.ENF", 1);
    WriteStationTrace("B.ENF", 1);
    const Bytes frame = EthernetFrame(StationMac(0xAA), StationMac(3), 0x9000, {});
    CaptureBuilder(kLinkEthernet).Packet(frame).WriteTo("C.PCAP");
    CaptureBuilder(kLinkEthernet).Packet(frame).WriteTo("DATA.BIN");
    const std::string before = h.dir.Read("B.ENF") + h.dir.Read("C.PCAP") + h.dir.Read("DATA.BIN");
    std::vector<std::string> args{"-B:ON", "-H:OFF"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(h.Run(args), c.code) << c.name;
    EXPECT_EQ(h.ErrorOutput(), c.error) << c.name;
    EXPECT_EQ(h.dir.Read("B.ENF") + h.dir.Read("C.PCAP") + h.dir.Read("DATA.BIN"), before) << c.name;
    EXPECT_FALSE(h.dir.Exists("K_EVENTS.LOG")) << c.name << ": nothing is written";
  }
  // In the menu a box says so and the runs go on without a document.
  TempDir dir;
  WriteStationTrace("A.ENF", 1);
  ProgramFixture f({"A.ENF", "--json", "A.ENF"});
  std::string shown;
  f.keys.Add('x', [&] {
    shown = f.Dump();
    return true;
  });
  session::CheckRunDocumentName(f.p(), {"A.ENF", "--json", "A.ENF"});
  EXPECT_NE(shown.find("Trace file not written over: A.ENF"), std::string::npos) << shown;
  EXPECT_EQ(f.p().settings.RunDocumentName, "");
}

// The name after --json is the document's, whatever it looks like; the rest of the line is read
// as without the option.
TEST(RunDocumentRun, TheOptionTakesItsNameOffTheLine) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> traces;
    std::string event, document;
  } cases[] = {
      {"before the event log", {"A.ENF", "--json", "OUT.LOG", "EV.LOG"}, {"A.ENF"}, "EV.LOG", "OUT.LOG"},
      {"a trace name that does not exist", {"A.ENF", "--json", "NEW.ENF"}, {"A.ENF"}, "K_EVENTS.LOG", "NEW.ENF"},
      {"joined", {"--json=x.json", "A.ENF"}, {"A.ENF"}, "K_EVENTS.LOG", "x.json"},
      {"a later one counts", {"A.ENF", "--json", "1.json", "--json=2.json"}, {"A.ENF"}, "K_EVENTS.LOG", "2.json"},
      {"a dash", {"A.ENF", "--json", "-"}, {"A.ENF"}, "K_EVENTS.LOG", "-"},
      {"a name like a switch", {"A.ENF", "--json", "-B:ON"}, {"A.ENF"}, "K_EVENTS.LOG", "-B:ON"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteStationTrace("A.ENF", 1);
    ProgramFixture f(c.args);
    const SessionSettings& s = f.p().settings;
    std::vector<std::string> traces;
    for (int i = 1; i <= s.TraceCount; ++i) traces.push_back(s.TraceList[static_cast<std::size_t>(i)].Name);
    EXPECT_EQ(traces, c.traces) << c.name;
    EXPECT_EQ(s.EventFileName, c.event) << c.name;
    EXPECT_EQ(s.RunDocumentName, c.document) << c.name;
    EXPECT_FALSE(IsOn(s.BatchMode)) << c.name;
    EXPECT_TRUE(session::ReadPositionalArguments(c.args).missing.empty()) << c.name;
  }
}

// A probe that sends the process SIGTERM at its first step: the ranking of a station table steps
// while the document is being written.
class SignallingProbe final : public Probe {
 public:
  void Stage(std::string_view, int) override {}
  void Byte(int, std::uint8_t) override {}
  void Step() override {
    if (!sent_) raise(SIGTERM);
    sent_ = true;
  }

 private:
  bool sent_ = false;
};

volatile std::sig_atomic_t g_delivered = 0;

// A signal while the document is written gives it up: the temporary file is removed, the file
// keeps what it held, and the signal reaches its handler only after that.
TEST(RunDocumentRun, ASignalDuringTheWriteGivesTheDocumentUp) {
  TempDir dir;
  dir.Write("run.json", "old");
  struct sigaction action {}, before {};
  action.sa_handler = [](int sig) { g_delivered = sig; };
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &before);
  auto run = std::make_unique<pipeline::RunState>();
  StationEntry station;
  station.Address = {2, 0, 0, 0, 0, 1};
  run->tables.MAC_Addr.entries = {station};
  SessionSettings s;
  s.DateTimeStamp = "1997-03-05 14:07:09";
  s.RunDocumentName = "run.json";
  SignallingProbe probe;
  pipeline::WriteRunDocumentFile(*run, s, probe);
  const int delivered = g_delivered;
  sigaction(SIGTERM, &before, nullptr);
  EXPECT_EQ(delivered, SIGTERM);
  EXPECT_EQ(dir.Read("run.json"), "old");
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"run.json"});
  // Without a signal the same write replaces the file.
  SilentProbe silent;
  pipeline::WriteRunDocumentFile(*run, s, silent);
  EXPECT_FALSE(ParseRunDocument(dir.Read("run.json")).HasParseError());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"run.json"});
}

}  // namespace
}  // namespace kv::test
