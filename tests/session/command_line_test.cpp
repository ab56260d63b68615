// Command line: positional names, every switch with its value rule, normalisation, defaults.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/runtime_error.h"
#include "platform/dir_search.h"
#include "reports/report_files.h"
#include "session/command_line.h"
#include "support/harness.h"
#include "support/capture_builder.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

// Expected settings of one case. The defaults are the values of an empty command line, so a case
// names only the fields its switches change; C++ wants those designators in the order of
// declaration here.
struct Expect {
  std::string arp = "OFF", batch = "OFF", halt = "ON", hex = "ON", debug = "OFF", errors = "OFF";
  int colour = 0, delay = 0, target = 0, lines = 50, capacity = 1024;
  std::string separator = ";", event = "K_EVENTS.LOG";
};

// A fresh program reads the arguments of each case and all thirteen settings are compared, so a
// case also proves that its switch left the other settings alone.
TEST(CommandLine, SwitchesAndTheirValueRules) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The settings after the whole line is read. -D keeps the low 8 bits, so 300 - 256 = 44; -F
    // keeps the low 16, so 70000 - 65536 = 4464 and -1 gives 65535. -T is not reduced that way:
    // outside 64 to 4194304, or with anything but digits, it is dropped and the earlier capacity
    // stays.
    Expect e;
  } cases[] = {
      {"defaults", {}, {}},
      {"-a:on", {"-a:on"}, {.arp = "ON"}},
      {"/A:ON", {"/A:ON"}, {.arp = "ON"}},
      {"-A:ONX is not ON", {"-A:ONX"}, {}},
      {"-A: is OFF", {"-A:"}, {}},
      {"-X:NO keeps the hex dump", {"-X:NO"}, {}},
      {"-x:off turns it off", {"-x:off"}, {.hex = "OFF"}},
      {"-H:OFF", {"-H:OFF"}, {.halt = "OFF"}},
      {"-M:43 becomes 50", {"-M:43"}, {}},
      {"-M:25", {"-M:25"}, {.lines = 25}},
      {"-D:300 keeps the low 8 bits", {"-D:300"}, {.delay = 44}},
      {"-D:abc is 0", {"-D:abc"}, {}},
      {"-F:-1 is 65535", {"-F:-1"}, {.target = 65535}},
      {"-F:70000 is 4464", {"-F:70000"}, {.target = 4464}},
      {"-C:9 is stored as 9", {"-C:9"}, {.colour = 9}},
      {"-S:,", {"-S:,"}, {.separator = ","}},
      {"-S:tab keeps its case", {"-S:Tab"}, {.separator = "Tab"}},
      {"-S: cut to three", {"-S:abcd"}, {.separator = "abc"}},
      {"later switch wins", {"-D:5", "-D:7"}, {.delay = 7}},
      {"unknown key and missing colon ignored", {"-Q:1", "-B", "--x", "-BON"}, {}},
      {"-B:ON then an event file", {"-B:ON", "events.log"}, {.batch = "ON", .event = "events.log"}},
      {"second argument that is a switch", {"x.enf", "-G:ON"}, {.debug = "ON"}},
      {"-E:on", {"-E:on"}, {.errors = "ON"}},
      {"-T:131072", {"-T:131072"}, {.capacity = 131072}},
      {"/t:64, the smallest", {"/t:64"}, {.capacity = 64}},
      {"-T:4194304, the largest", {"-T:4194304"}, {.capacity = 4194304}},
      {"-T:10 is ignored", {"-T:10"}, {}},
      {"-T:63 is ignored", {"-T:63"}, {}},
      {"-T:4194305 is ignored", {"-T:4194305"}, {}},
      {"-T:abc is ignored", {"-T:abc"}, {}},
      {"-T: is ignored", {"-T:"}, {}},
      {"-T:-1024 is ignored", {"-T:-1024"}, {}},
      {"-T:2048x is ignored", {"-T:2048x"}, {}},
      {"-T:99999999999 is ignored", {"-T:99999999999"}, {}},
      {"a bad -T keeps the earlier one", {"-T:2048", "-T:abc", "-T:10"}, {.capacity = 2048}},
      {"a later -T wins", {"-T:2048", "-T:100"}, {.capacity = 100}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no switch of one case carries over into the next.
    ProgramFixture f(c.args);
    const SessionSettings& s = f.p().settings;
    EXPECT_EQ(SwitchText(s.ShowArpOps), c.e.arp) << c.name;
    EXPECT_EQ(SwitchText(s.BatchMode), c.e.batch) << c.name;
    EXPECT_EQ(SwitchText(s.HaltOnAlarms), c.e.halt) << c.name;
    EXPECT_EQ(SwitchText(s.ShowHexDump), c.e.hex) << c.name;
    EXPECT_EQ(SwitchText(s.ShowDebug), c.e.debug) << c.name;
    EXPECT_EQ(SwitchText(s.HaltOnSystemErrors), c.e.errors) << c.name;
    EXPECT_EQ(s.BackgroundColor, c.e.colour) << c.name;
    EXPECT_EQ(s.FrameDelay, c.e.delay) << c.name;
    EXPECT_EQ(s.TargetFrame, c.e.target) << c.name;
    EXPECT_EQ(s.DisplayLines, c.e.lines) << c.name;
    EXPECT_EQ(s.CsvSeparator, c.e.separator) << c.name;
    EXPECT_EQ(s.EventFileName, c.e.event) << c.name;
    EXPECT_EQ(s.TableCapacity, c.e.capacity) << c.name;
  }
}

TEST(CommandLine, TraceFileArgumentMarksEntryOneOnlyWhenTheFileExists) {
  // The cases use relative names, so this folder has to exist before the fixtures look for the
  // files and has to outlive them.
  TempDir d;
  d.Write("Tcp_Ip.enf", "x");
  d.Write("ring.trf", "x");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // Expected for both the listed and the marked traces, since a trace from the command line is
    // marked as soon as it is listed.
    int count;
    std::string current;
  } cases[] = {
      {"existing file, case as written", {"Tcp_Ip.enf"}, 1, "Tcp_Ip.enf"},
      {"other letter case finds the file", {"TCP_IP.ENF"}, 1, "TCP_IP.ENF"},
      {"wildcard matching a file", {"*.trf"}, 1, "*.trf"},
      {"missing file", {"missing.enf"}, 0, "<none>"},
      {"switch first, then a trace", {"-B:ON", "ring.trf"}, 1, "ring.trf"},
  };
  for (const Case& c : cases) {
    ProgramFixture f(c.args);
    const SessionSettings& s = f.p().settings;
    EXPECT_EQ(s.TraceCount, c.count) << c.name;
    EXPECT_EQ(s.MarkedCount, c.count) << c.name;
    EXPECT_EQ(s.CurrentTrace.Name, c.current) << c.name;
    // The mark belongs to the list entry: the current trace carries the same name but stays Off
    // while entry 1 is On.
    EXPECT_EQ(s.CurrentTrace.Mark, FileState::Off) << c.name;
    // Entry 1 is looked at only when a file was found; the missing-file case has nothing to
    // compare there.
    if (c.count) {
      EXPECT_EQ(s.TraceList[1].Name, c.current);
      EXPECT_EQ(s.TraceList[1].Mark, FileState::On);
    }
    // An entry that was not filled holds "?". The list counts from 1, so with at most one trace
    // entry 2 is the first that must still be untouched.
    EXPECT_EQ(s.TraceList[2].Name, "?");
  }
  // Names longer than 78 characters are kept whole.
  const std::string longName = std::string(86, 'a') + ".enf";
  // 86 letters and the extension make 90 characters, 12 past the old limit of 78.
  d.Write(longName, "x");
  ProgramFixture f({longName});
  EXPECT_EQ(f.p().settings.TraceCount, 1);
  EXPECT_EQ(f.p().settings.TraceList[1].Name, longName);
  EXPECT_EQ(f.p().settings.CurrentTrace.Name, longName);
  // The first argument stands for a trace even when no such file exists, so "x" uses up that place
  // and the 90-character name becomes the event log.
  ProgramFixture g({"x", std::string(90, 'e')});
  EXPECT_EQ(g.p().settings.EventFileName, std::string(90, 'e'));
}

// Which names are trace files and which the event log: a trace is never taken as the event log.
TEST(CommandLine, EveryTraceFileNamedAndTheFirstOtherNameAsTheEventLog) {
  TempDir d;
  // The content "x" is no valid trace of any format, so these files can be recognised by their
  // extension only, and LOG.TXT by neither extension nor content.
  for (const char* name : {"A.ENF", "B.enf", "C.TRF", "D.pcap", "E.PcapNg", "F.cap", "LOG.TXT"}) d.Write(name, "x");
  CaptureBuilder(kLinkEthernet).WriteTo("NONAME");  // a capture by its magic number
  // The folder has to be there before sub/G.ENF can be written into it.
  mkdir((d.path() + "/sub").c_str(), 0755);
  d.Write("sub/G.ENF", "x");
  const std::string abs = d.path() + "/sub/G.ENF";
  struct Case {
    const char* name;
    // An argument with a leading slash is a switch only if its third character is a colon: /B:ON
    // is one, while an absolute path is read as a name.
    std::vector<std::string> args;
    // A name goes to missing when its file is absent and it either has a trace extension or is the
    // very first argument. After a switch that second reason is gone, so events.log behind -B:ON
    // is the event log.
    std::vector<std::string> traces, missing;
    std::string event;
  } cases[] = {
      {"two traces", {"A.ENF", "B.enf", "-B:ON", "-H:OFF"}, {"A.ENF", "B.enf"}, {}, "K_EVENTS.LOG"},
      {"event log between traces", {"A.ENF", "LOG.TXT", "D.pcap"}, {"A.ENF", "D.pcap"}, {}, "LOG.TXT"},
      {"every extension, any case", {"A.ENF", "C.TRF", "D.pcap", "E.PcapNg", "F.cap"},
       {"A.ENF", "C.TRF", "D.pcap", "E.PcapNg", "F.cap"}, {}, "K_EVENTS.LOG"},
      {"a capture by its content", {"A.ENF", "NONAME"}, {"A.ENF", "NONAME"}, {}, "K_EVENTS.LOG"},
      {"first other name only", {"A.ENF", "ONE.LOG", "TWO.LOG"}, {"A.ENF"}, {}, "ONE.LOG"},
      {"a missing trace by its extension", {"A.ENF", "GONE.ENF", "LOG.TXT"}, {"A.ENF"}, {"GONE.ENF"}, "LOG.TXT"},
      {"a missing first argument", {"GONE.TXT", "A.ENF"}, {"A.ENF"}, {"GONE.TXT"}, "K_EVENTS.LOG"},
      {"absolute paths", {abs, d.path() + "/EV.LOG"}, {abs}, {}, d.path() + "/EV.LOG"},
      {"a slash switch needs its colon third", {"/B:ON", "/b:on", "A.ENF"}, {"A.ENF"}, {}, "K_EVENTS.LOG"},
      {"a name after switches", {"-B:ON", "events.log"}, {}, {}, "events.log"},
  };
  // Each case is checked twice: on the sorted names alone, then on the settings of a program that
  // read the same arguments. Names beyond the first event log, such as TWO.LOG, show up in neither
  // list.
  for (const Case& c : cases) {
    const session::PositionalArguments named = session::ReadPositionalArguments(c.args);
    EXPECT_EQ(named.traces, c.traces) << c.name;
    EXPECT_EQ(named.missing, c.missing) << c.name;
    ProgramFixture f(c.args);
    const SessionSettings& s = f.p().settings;
    EXPECT_EQ(s.EventFileName, c.event) << c.name;
    // ASSERT rather than EXPECT, because the loop below reads one list entry for each expected
    // trace and makes no sense with a different count.
    ASSERT_EQ(s.TraceCount, static_cast<int>(c.traces.size())) << c.name;
    EXPECT_EQ(s.MarkedCount, s.TraceCount) << c.name;
    // The expected names count from 0 and the list from 1, hence i + 1. The order of the command
    // line must be kept.
    for (std::size_t i = 0; i < c.traces.size(); ++i) {
      EXPECT_EQ(s.TraceList[i + 1].Name, c.traces[i]) << c.name;
      EXPECT_EQ(s.TraceList[i + 1].Mark, FileState::On) << c.name;
    }
    EXPECT_EQ(s.CurrentTrace.Name, c.traces.empty() ? "<none>" : c.traces.size() == 1 ? c.traces[0] : "<multiple>")
        << c.name;
  }
  // The list grows past the 100 entries the selection fills.
  std::vector<std::string> many;
  // The names run from T0.ENF to T149.ENF, so the last of them must be found in entry 150.
  for (int i = 0; i < 150; ++i) {
    many.push_back("T" + std::to_string(i) + ".ENF");
    d.Write(many.back(), "x");
  }
  ProgramFixture f(many);
  EXPECT_EQ(f.p().settings.TraceCount, 150);
  EXPECT_EQ(f.p().settings.TraceList[150].Name, "T149.ENF");
}

// ESC is looked for after every argument: once -G:ON has been read, the rest of the line is not.
TEST(CommandLine, EscEndsTheProgramWhileTheLineIsReadOnceDebugIsOn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int code;  // 0: the line is read to its end
    const char* hexDump;
  } cases[] = {
      {"debug first", {"-G:ON", "-X:OFF"}, 27, "ON"},
      {"debug last", {"-X:OFF", "-G:ON"}, 27, "OFF"},
      {"no debug", {"-X:OFF", "-B:ON"}, 0, "OFF"},
  };
  for (const Case& c : cases) {
    // Platform and program are set up by hand here because the ESC has to be waiting before the
    // first argument is read.
    TestPlatform t;
    Program p(t.platform);
    // The condition holds at every look at the keyboard, so only the debug switch decides whether
    // the ESC is noticed.
    t.keys.Add(27, [] { return true; });
    int code = 0;
    // The ESC leaves the parser as a ProgramExit exception that carries the exit code; if none is
    // thrown, code stays 0.
    try {
      session::ParseCommandLine(p, c.args);
    } catch (const platform::ProgramExit& e) {
      code = e.code;
    }
    EXPECT_EQ(code, c.code) << c.name;
    // Shows how far the line was read: with -G:ON first, the exit comes before -X:OFF and the hex
    // dump stays ON; with -G:ON last, -X:OFF has already taken effect.
    EXPECT_EQ(SwitchText(p.settings.ShowHexDump), c.hexDump) << c.name;
    // The ESC is used up only when it ended the program; without debug it must still be in the
    // queue.
    EXPECT_EQ(t.keys.Remaining(), c.code ? 0u : 1u) << c.name;
  }
}

// The expected text is a constant, so the stamp has to come from the fixture's clock and not from
// that of the machine.
TEST(CommandLine, DateTimeStampFromTheClock) {
  ProgramFixture f;
  EXPECT_EQ(f.p().settings.DateTimeStamp, "1997-03-05 14:07:09");
}

TEST(CommandLine, MissingTraceFileShowsTheBoxInTheMenu) {
  Harness h;
  std::string box;
  // The probe stands ahead of 'x' in the queue, so it copies row 11 while the box is shown, before
  // the key that lets the run go on.
  h.keys.AddProbe([&] { box = h.Trimmed(11); });
  h.keys.Add('x');
  EXPECT_EQ(h.Run({"missing.enf"}), 1);
  // The box shows the name in capitals, although the argument was written in small letters.
  EXPECT_NE(box.find("File not found: MISSING.ENF"), std::string::npos) << box;
  EXPECT_EQ(h.keys.Remaining(), 0u);
  EXPECT_FALSE(h.dir.Exists("K_EVENTS.LOG"));
}

// In batch mode: a line on standard error for each missing trace, no key waited for, nothing
// written, exit code 2; also when the other trace files exist.
TEST(CommandLine, MissingTraceFileInBatchModeEndsWithCodeTwoAndWritesNothing) {
  Harness h;
  TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("A.ENF");
  // A key nobody should want: had any box waited, it would be gone and the count below would be 0.
  h.keys.Add('x');
  EXPECT_EQ(h.Run({"missing.enf", "A.ENF", "B.PCAP", "-B:ON", "-H:OFF"}), 2);
  // Both missing names are reported in their order on the line and as written, B.PCAP being known
  // as a trace by its extension alone.
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: missing.enf: File not found\nk_vantel: B.PCAP: File not found\n");
  EXPECT_EQ(h.keys.Remaining(), 1u) << "no key was read";
  // The input file is the only one in the folder, so the check for missing traces must come before
  // any report file is opened.
  EXPECT_EQ(h.dir.Files(), std::vector<std::string>{"A.ENF"});
  EXPECT_EQ(h.Summary(), "");
}

TEST(CommandLine, EscWithDebugEndsTheProgramWithCode27WhileAFrameIsRead) {
  Harness h;
  TraceBuilder t('e');
  for (int i = 0; i < 3; ++i) t.Frame(Repeat(0x11, 60));
  t.WriteTo("T.ENF");
  // ESC arrives in the middle of the frame bytes, after the status line's own key check.
  int polls = 0;
  // The condition runs at each key check and counts those made while row 49 shows the frame
  // contents being read. The first two answer no, the third lets the ESC through, which puts it
  // inside a frame.
  h.keys.Add(27, [&] {
    if (h.Row(49).find("[2] Reading: Frame Contents") != std::string::npos) ++polls;
    return polls > 2;
  });
  EXPECT_EQ(h.Run({"T.ENF", "-G:ON", "-B:ON", "-H:OFF"}), 27);
  // The closing screen belongs to a normal end; this exit must not pass through it.
  EXPECT_EQ(h.Dump().find("End of Korvantel"), std::string::npos);
  // Report files opened for the trace keep what was written before the ESC: their header blocks.
  EXPECT_NE(h.dir.Read("K_EVENTS.LOG").find("Trace File: T.ENF"), std::string::npos);
  EXPECT_NE(h.dir.Read("K_MAC_1P.CSV").find("Trace File: T.ENF"), std::string::npos);
  // The record of frame 1, still buffered when ESC came, is not lost.
  EXPECT_NE(h.dir.Read("K_MAC_1P.CSV").find("\r\n1;60;"), std::string::npos) << h.dir.Read("K_MAC_1P.CSV");
  // The summary report is not even created, unlike the record file above, which was already open
  // when the ESC came.
  EXPECT_FALSE(h.dir.Exists("K_MAC_1S.CSV")) << "no summary reports";
}

// In batch mode a switch whose value is not kept as written, or whose letter is unknown, is named
// with the value the run then has; the run goes on.
TEST(CommandLine, SwitchWarningsNameTheValueInForce) {
  const struct {
    const char* name;
    // A long option that takes a value uses up the next argument even if it looks like a switch:
    // -Q:1 behind --json gives no warning, and -1 behind --interval is judged as its value. An
    // --interval at the end of the line has no value and is reported by itself.
    std::vector<std::string> args;
    std::vector<std::string> lines;  // "arg|text"
  } cases[] = {
      {"values kept as written", {"-a:on", "/X:off", "-C:9", "-D:255", "-F:65535", "-M:25", "-S:", "-T:64"}, {}},
      {"-T below the minimum", {"-T:10"}, {"-T:10|not accepted; -T:1024 in force"}},
      {"-T not a number, an earlier one in force", {"-T:2048", "-T:abc"}, {"-T:abc|not accepted; -T:2048 in force"}},
      {"a later switch gives the value in force", {"-H:NOPE", "-H:OFF"}, {"-H:NOPE|not accepted; -H:OFF in force"}},
      {"on/off switches", {"-A:ONX", "-X:NO", "/g:"},
       {"-A:ONX|not accepted; -A:OFF in force", "-X:NO|not accepted; -X:ON in force",
        "/g:|not accepted; -G:OFF in force"}},
      {"numbers taken modulo or read as 0", {"-M:43", "-D:300", "-F:-1", "-C:abc"},
       {"-M:43|not accepted; -M:50 in force", "-D:300|not accepted; -D:44 in force",
        "-F:-1|not accepted; -F:65535 in force", "-C:abc|not accepted; -C:0 in force"}},
      {"a separator cut", {"-S:abcd"}, {"-S:abcd|not accepted; -S:abc in force"}},
      {"unknown letters and forms", {"-Q:ON", "-B", "--x"},
       {"-Q:ON|unknown switch; ignored", "-B|unknown switch; ignored", "--x|unknown switch; ignored"}},
      {"the long options' values are not switches", {"--json", "-Q:1", "--out", "-Z:2", "--out=x"}, {}},
      {"intervals and records accepted", {"--interval", "0.000001", "--interval=1000000", "--interval-frames", "1",
                                          "--interval-frames=1000000000", "--no-records", "--interval", "2.5"}, {}},
      {"intervals not accepted name the one in force",
       {"--interval", "0.5", "--interval", "0.0000001", "--interval=1.", "--interval", "-1", "--interval-frames", "0",
        "--interval-frames=1e3", "--interval"},
       {"--interval 0.0000001|not accepted; --interval 0.500 in force",
        "--interval 1.|not accepted; --interval 0.500 in force", "--interval -1|not accepted; --interval 0.500 in force",
        "--interval-frames 0|not accepted; --interval-frames 1000 in force",
        "--interval-frames 1e3|not accepted; --interval-frames 1000 in force",
        "--interval|not accepted; --interval 0.500 in force"}},
  };
  for (const auto& c : cases) {
    ProgramFixture f(c.args);
    std::vector<std::string> lines;
    // Takes the settings after the whole line was read together with the raw arguments, which is
    // why -H:NOPE followed by -H:OFF is reported with OFF in force.
    for (const session::SwitchWarning& w : session::SwitchWarnings(f.p().settings, c.args))
      lines.push_back(w.arg + "|" + w.text);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  // The lines go to standard error in batch mode only.
  Harness h;
  TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("A.ENF");
  EXPECT_EQ(h.Run({"A.ENF", "-B:ON", "-H:OFF", "-T:10", "-Q:ON"}), 1);
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: -T:10: not accepted; -T:1024 in force\nk_vantel: -Q:ON: unknown switch; ignored\n");
  // ESC followed by the letter y: the hex escape ends at y, which is no hex digit. Without -B:ON
  // the next run is interactive and needs these keys to come to its end.
  h.keys.AddText("\x1by");
  EXPECT_EQ(h.Run({"A.ENF", "-T:10", "-Q:ON"}), 1);
  // The same harness printed two lines in the batch run before, so this also relies on
  // ErrorOutput() not repeating them.
  EXPECT_EQ(h.ErrorOutput(), "");
}

// The traffic intervals and --no-records as the settings hold them; a value not accepted leaves the
// one before.
TEST(CommandLine, IntervalsAndRecordsReachTheSettings) {
  const struct {
    std::vector<std::string> args;
    // 64 bits are needed: the longest accepted interval, 1000000 seconds, is 10^15 nanoseconds.
    // The value must be exact to the last digit, 2.000000001 seconds giving 2000000001.
    std::int64_t ns;
    // The largest accepted count, 1000000000, still fits in 32 bits. In the last case x is
    // refused, so the default of 1000 stays.
    std::int32_t frames;
    Switch records;
  } cases[] = {
      {{}, 1000000000, 1000, Switch::On},
      {{"--interval", "0.1", "--interval-frames", "250", "--no-records"}, 100000000, 250, Switch::Off},
      {{"--interval=2.000000001", "--interval", "0", "--interval-frames=x"}, 2000000001, 1000, Switch::On},
  };
  for (const auto& c : cases) {
    ProgramFixture f(c.args);
    EXPECT_EQ(f.p().settings.IntervalNanoseconds, c.ns);
    EXPECT_EQ(f.p().settings.IntervalFrames, c.frames);
    EXPECT_EQ(f.p().settings.WriteRecords, c.records);
  }
}

// --out DIR: the report files and the default event log go into DIR; a named event log and the
// run document stay where they are named.
TEST(CommandLine, OutNamesTheFolderOfTheReports) {
  TempDir d;
  d.Write("A.ENF", "x");
  const struct {
    const char* name;
    std::vector<std::string> args;
    // Folder and file name are joined by exactly one slash: out/ is stored as out and gives
    // out/K_EVENTS.LOG, while the root keeps its slash and gives /K_EVENTS.LOG.
    std::string folder, event, macFile, document;
  } cases[] = {
      {"none", {"A.ENF"}, "", "K_EVENTS.LOG", "K_MAC_1P.CSV", ""},
      {"a folder", {"A.ENF", "--out", "out", "--json", "r.json"}, "out", "out/K_EVENTS.LOG", "out/K_MAC_1P.CSV", "r.json"},
      {"joined, its slash dropped", {"--out=out/", "A.ENF"}, "out", "out/K_EVENTS.LOG", "out/K_MAC_1P.CSV", ""},
      {"a named event log stays", {"A.ENF", "EV.LOG", "--out", "/tmp"}, "/tmp", "EV.LOG", "/tmp/K_MAC_1P.CSV", ""},
      {"the root", {"A.ENF", "--out", "/"}, "/", "/K_EVENTS.LOG", "/K_MAC_1P.CSV", ""},
      {"the last one counts", {"A.ENF", "--out", "a", "--out", "b"}, "b", "b/K_EVENTS.LOG", "b/K_MAC_1P.CSV", ""},
      {"its name is no event log", {"A.ENF", "--out", "EV.LOG"}, "EV.LOG", "EV.LOG/K_EVENTS.LOG", "EV.LOG/K_MAC_1P.CSV",
       ""},
  };
  for (const auto& c : cases) {
    ProgramFixture f(c.args);
    const Program& p = f.p();
    EXPECT_EQ(p.settings.ReportFolder, c.folder) << c.name;
    EXPECT_EQ(p.settings.EventFileName, c.event) << c.name;
    // The event log's name is held both in the settings and in the table of report files; the two
    // have to agree, or the log would be written elsewhere than the settings say.
    EXPECT_EQ(p.run.reports.files[rf::kEvents].Name, c.event) << c.name;
    EXPECT_EQ(p.run.reports.files[rf::kMac1P].Name, c.macFile) << c.name;
    EXPECT_EQ(p.settings.RunDocumentName, c.document) << c.name;
    // Still one trace: the values of --out and --json must not be counted as names of their own.
    EXPECT_EQ(p.settings.TraceCount, 1) << c.name;
  }
}

// A LANdecoder trace by its content: the LAN letter at byte 11 and a first record that fits.
TEST(CommandLine, LanDecoderTracesAreKnownByTheirContent) {
  TempDir d;
  // Its size is used again below: cutting all of the frame and 10 bytes more leaves the record
  // header itself incomplete.
  const Bytes frame = EthernetFrame(StationMac(1), StationMac(2), 0x0800, {});
  const struct {
    const char* name;
    Bytes bytes;
    // A header without records counts as a trace. The 200 bytes of 'e' do not, although byte 11
    // holds a valid letter, because the first record read from them does not fit.
    bool trace;
  } cases[] = {
      {"an Ethernet trace", TraceBuilder('e').Frame(frame).bytes(), true},
      {"a Token Ring trace", TraceBuilder('t').Frame(Repeat(0, 40)).bytes(), true},
      {"a header alone", TraceBuilder('e').bytes(), true},
      {"no LAN letter", TraceBuilder('x').Frame(frame).bytes(), false},
      {"a header cut short", TraceBuilder('e').Cut(1).bytes(), false},
      {"a first record longer than the file", TraceBuilder('e').Frame(frame).Cut(1).bytes(), false},
      {"a first record header cut short", TraceBuilder('e').Frame(frame).Cut(static_cast<std::size_t>(frame.size()) + 10).bytes(), false},
      {"text", Bytes(200, 'e'), false},
  };
  for (const auto& c : cases) {
    // The same name is overwritten for each case, and .DAT is no trace extension, so the content
    // alone decides.
    d.Write("T.DAT", c.bytes);
    EXPECT_EQ(session::IsLanDecoderTraceFile("T.DAT"), c.trace) << c.name;
  }
  // A file that is not there gives false, not an error.
  EXPECT_FALSE(session::IsLanDecoderTraceFile("NONE.DAT"));
  // A trace by its content joins the run instead of becoming the event log.
  d.Write("SECOND.DAT", TraceBuilder('e').Frame(frame).bytes());
  // T.DAT still holds the text of the last case, yet it counts as a trace because it is the first
  // argument and exists. SECOND.DAT has to qualify by its content, which leaves LOG.TXT as the
  // event log.
  ProgramFixture f({"T.DAT", "SECOND.DAT", "LOG.TXT"});
  EXPECT_EQ(f.p().settings.TraceCount, 2);
  EXPECT_EQ(f.p().settings.EventFileName, "LOG.TXT");
}

}  // namespace
}  // namespace kv::test
