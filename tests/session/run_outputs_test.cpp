// The next run's outputs against its inputs and the file system: each refusal, and the menu's
// message box at Run! with no run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "session/run_driver.h"
#include "session/run_outputs.h"
#include "support/harness.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

// Each case lays out the same folder afresh, reads one command line into settings and asks for the
// refusal directly, so no run takes place. The cases cover clashes by link, by letter case and by
// a name not on disk yet, and both sides of the length limit: 247 characters pass, 248 are
// refused.
TEST(RunOutputs, EachRefusalWithItsCode) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string refused;  // "name|text|code", empty: none
  } cases[] = {
      {"nothing in the way", {"A.ENF", "--json", "run.json", "--out", "sub"}, ""},
      {"standard output", {"A.ENF", "--json", "-"}, ""},
      {"the event log is the trace by a link", {"NOTES.TXT", "LINK.TXT"},
       "LINK.TXT|a trace file of the run, never written to|5"},
      {"the event log is the trace in another letter case", {"NOTES.TXT", "notes.txt"},
       "notes.txt|a trace file of the run, never written to|5"},
      {"a report file is the trace", {"K_MAC_1P.CSV"}, "K_MAC_1P.CSV|a trace file of the run, never written to|5"},
      {"a report file in --out is the trace", {"sub/K_IP__2P.CSV", "--out", "sub"},
       "sub/K_IP__2P.CSV|a trace file of the run, never written to|5"},
      {"--out missing", {"A.ENF", "--out", "gone"}, "gone|folder not found|3"},
      {"--out a file", {"A.ENF", "--out", "A.ENF"}, "A.ENF|not a folder|3"},
      {"the document is the trace by a link", {"NOTES.TXT", "--json", "LINK.TXT"},
       "LINK.TXT|a trace file, not written over by the run document|5"},
      {"the document is the event log", {"A.ENF", "--json", "K_EVENTS.LOG"},
       "K_EVENTS.LOG|a report file of the run, not written over by the run document|5"},
      {"the document is a named event log not there yet", {"A.ENF", "EV.LOG", "--json", "ev.log"},
       "ev.log|a report file of the run, not written over by the run document|5"},
      {"the document is a report file in --out", {"A.ENF", "--out", "sub", "--json", "sub/K_MAC_1S.CSV"},
       "sub/K_MAC_1S.CSV|a report file of the run, not written over by the run document|5"},
      {"the document's folder missing", {"A.ENF", "--json", "gone/run.json"}, "gone/run.json|folder not found|3"},
      {"the document's folder a file", {"A.ENF", "--json", "A.ENF/run.json"}, "A.ENF/run.json|not a folder|3"},
      {"the document a folder", {"A.ENF", "--json", "sub"}, "sub|a folder, not written over by the run document|5"},
      {"the document a folder by its slash", {"A.ENF", "--json", "sub/"},
       "sub/|a folder, not written over by the run document|5"},
      {"the longest name", {"A.ENF", "--json", std::string(247, 'j')}, ""},
      {"a name too long for its temporary", {"A.ENF", "--json", std::string(248, 'j')},
       std::string(248, 'j') + "|name too long (247 characters at most)|2"},
  };
  for (const auto& c : cases) {
    // The folder has to exist before the files, which are written under relative names, and before
    // the fixture, which reads the command line.
    TempDir d;
    TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("A.ENF");
    d.Write("NOTES.TXT", "notes");
    // The link's target is relative, so it resolves inside the temporary folder. Its name has
    // nothing in common with NOTES.TXT, so a comparison of names alone would miss the clash.
    ASSERT_EQ(symlink("NOTES.TXT", (d.path() + "/LINK.TXT").c_str()), 0);
    d.Write("K_MAC_1P.CSV", "x");
    mkdir((d.path() + "/sub").c_str(), 0755);
    d.Write("sub/K_IP__2P.CSV", "x");
    // The default event log is already on disk here, while EV.LOG is not, so a clash with a report
    // file is tested both with and without an existing file.
    d.Write("K_EVENTS.LOG", "events");
    ProgramFixture f(c.args);
    const std::optional<session::Refusal> r = session::RunOutputsRefusal(f.p().settings, f.p().run.reports);
    // Joining the three fields lets one comparison check them all: name "gone", text "folder not
    // found" and code 3 become "gone|folder not found|3". No refusal gives the empty string.
    EXPECT_EQ(r ? r->name + "|" + r->text + "|" + std::to_string(r->code) : "", c.refused) << c.name;
  }
}

TEST(RunOutputs, AFolderNotWritableIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  TempDir d;
  TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("A.ENF");
  // Mode 0555 allows listing and entering the folder but not creating files in it.
  mkdir((d.path() + "/ro").c_str(), 0555);
  // The first element spells out its type so that the list's element type can be deduced; the
  // second is converted to it.
  for (const auto& args : {std::vector<std::string>{"A.ENF", "--out", "ro"}, {"A.ENF", "--json", "ro/run.json"}}) {
    ProgramFixture f(args);
    const auto r = session::RunOutputsRefusal(f.p().settings, f.p().run.reports);
    // Stops here on an empty result, since the next lines dereference it.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "folder not writable");
    EXPECT_EQ(r->code, 5);
  }
}

// At Run! in the menu: a box names the file, nothing is run or written, the menu goes on.
TEST(RunOutputs, TheMenuShowsABoxAndDoesNotRun) {
  TempDir d;
  TraceBuilder('e').Frame(Repeat(1, 60)).WriteTo("A.ENF");
  // No event log is named, so K_EVENTS.LOG is the default one and the document clashes with it
  // although neither exists yet.
  ProgramFixture f({"A.ENF", "--json", "K_EVENTS.LOG"});
  std::string box;
  f.keys.AddProbe([&] { box = f.Trimmed(11); });
  // The first ENTER closes the box. The second would start the run if the start prompt came up, so
  // it must still be queued at the end.
  f.keys.AddText("\r\r");
  session::RunDriver(f.p());
  EXPECT_NE(box.find("Report file not written over: K_EVENTS.LOG"), std::string::npos)
      << box;
  EXPECT_EQ(f.keys.Remaining(), 1u) << "one key for the box, no start prompt";
  EXPECT_EQ(d.Files(), std::vector<std::string>{"A.ENF"});
}

}  // namespace
}  // namespace kv::test
