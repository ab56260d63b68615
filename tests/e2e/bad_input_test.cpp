// Command lines a script author or a careless user writes, run by the built binary in a folder of
// small files: the exit code, standard error, and that no file that was there has changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "support/harness.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

// One command line. A refusal (`writes` false) leaves the folder exactly as it was; a run that
// goes on may add files, never change one that was there.
struct BadInput {
  const char* name;
  std::string args;   // after the program name, as a shell reads them
  int code;
  std::string error;  // all of standard error
  bool writes = false;
  std::string creates = "";  // a file the run must have made
};

// The folder every case starts from: a trace, the same trace under two other extensions, a text
// file and a link to it, an empty folder.
void MakeFolder(const TempDir& d) {
  TraceBuilder trace('e');
  trace.Frame(EthernetFrame(StationMac(1), StationMac(2), 0x0800, {}))
      .Frame(EthernetFrame(StationMac(2), StationMac(1), 0x0800, {}));
  trace.WriteTo("A.ENF");
  trace.WriteTo("capture.dat");
  trace.WriteTo("second.dat");
  d.Write("notes.txt", "notes\n");
  fs::create_symlink("notes.txt", d.path() + "/link.txt");
  fs::create_directory(d.path() + "/dd");
}

// Every file under the folder with its content (links as their target's name).
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().lexically_relative(dir).string();
    if (e.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      files[name] = "<folder>";
    }
  }
  return files;
}

void RunBadInput(const BadInput& c, const std::function<void(const TempDir&)>& setUp = MakeFolder) {
  SCOPED_TRACE(c.name);
  TempDir d;
  setUp(d);
  const std::map<std::string, std::string> before = Contents(d.path());
  const std::string out = d.path() + ".out", err = d.path() + ".err";
  const std::string cmd =
      "cd '" + d.path() + "' && " + KV_BINARY + " " + c.args + " </dev/null >'" + out + "' 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  std::ifstream e(err, std::ios::binary);
  const std::string error((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  fs::remove(out);
  fs::remove(err);
  EXPECT_EQ(WEXITSTATUS(status), c.code) << error;
  EXPECT_EQ(error, c.error);
  const std::map<std::string, std::string> after = Contents(d.path());
  if (!c.writes) {
    EXPECT_EQ(after.size(), before.size()) << "a refused run writes nothing";
  }
  for (const auto& [name, content] : before) {
    const auto found = after.find(name);
    ASSERT_NE(found, after.end()) << name << " is gone";
    EXPECT_EQ(found->second, content) << name << " changed";
  }
  if (!c.creates.empty()) {
    EXPECT_TRUE(after.count(c.creates)) << c.creates << " not written";
  }
}

TEST(BadInput, CommandLinesCheckedBeforeTheRun) {
  const std::string longName(248, 'j');
  const BadInput cases[] = {
      {"--json names the trace, another extension", "capture.dat -B:ON -H:OFF --json capture.dat", 5,
       "k_vantel: capture.dat: a trace file, not written over by the run document\n"},
      {"a trace by its content joins the run", "A.ENF second.dat -B:ON -H:OFF", 1, "", true, "K_EVENTS.LOG"},
      {"the event log is the trace through a link", "notes.txt link.txt -B:ON -H:OFF", 5,
       "k_vantel: link.txt: a trace file of the run, never written to\n"},
      {"--json names a folder", "A.ENF -B:ON -H:OFF --json dd", 5,
       "k_vantel: dd: a folder, not written over by the run document\n"},
      {"--json in a missing folder", "A.ENF -B:ON -H:OFF --json gone/run.json", 3,
       "k_vantel: gone/run.json: folder not found\n"},
      {"--json too long for its temporary name", "A.ENF -B:ON -H:OFF --json " + longName, 2,
       "k_vantel: " + longName + ": name too long (247 characters at most)\n"},
      {"--json names the event log", "A.ENF -B:ON -H:OFF --json K_EVENTS.LOG", 5,
       "k_vantel: K_EVENTS.LOG: a report file of the run, not written over by the run document\n"},
      {"--json names a report file in --out", "A.ENF -B:ON -H:OFF --out dd --json dd/K_MAC_1P.CSV", 5,
       "k_vantel: dd/K_MAC_1P.CSV: a report file of the run, not written over by the run document\n"},
      {"batch mode without a trace", "-B:ON", 2, "k_vantel: -B:ON: no trace file named\n"},
      {"batch mode with only an event file", "-B:ON -H:OFF x.dat", 2,
       "k_vantel: -B:ON: no trace file named (x.dat is taken as the event file)\n"},
      {"a trace not found", "gone.enf -B:ON -H:OFF", 2, "k_vantel: gone.enf: File not found\n"},
      {"a folder as the trace", "dd -B:ON -H:OFF", 10, "k_vantel: dd: is a directory\n", true},
      {"a device as the trace", "/dev/null -B:ON -H:OFF", 10, "k_vantel: /dev/null: is not a regular file\n", true},
      {"--out in a missing folder", "A.ENF -B:ON -H:OFF --out gone", 3, "k_vantel: gone: folder not found\n"},
      {"--out without a folder", "A.ENF -B:ON -H:OFF --out", 2, "k_vantel: --out: no folder name follows\n"},
      {"switch values not kept, and an unknown switch", "A.ENF -B:ON -H:NOPE -H:OFF -T:10 -M:43 -A:ONX -Q:ON", 1,
       "k_vantel: -H:NOPE: not accepted; -H:OFF in force\n"
       "k_vantel: -T:10: not accepted; -T:1024 in force\n"
       "k_vantel: -M:43: not accepted; -M:50 in force\n"
       "k_vantel: -A:ONX: not accepted; -A:OFF in force\n"
       "k_vantel: -Q:ON: unknown switch; ignored\n",
       true, "K_MAC_1P.CSV"},
      {"--out takes the reports and the event log", "A.ENF -B:ON -H:OFF --out dd --json run.json", 1, "", true,
       "dd/K_EVENTS.LOG"},
  };
  for (const BadInput& c : cases) RunBadInput(c);
}

}  // namespace
}  // namespace kv::test
