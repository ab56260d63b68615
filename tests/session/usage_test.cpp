// --help and --version of the real binary, the manual and man page against the program, installation.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "pipeline/run_summary.h"
#include "session/usage.h"
#include "support/harness.h"

namespace kv::test {
namespace {

// The code starts at -1, so a command that could not be started, or that a signal ended, never
// matches an expected exit code of 0. The text is standard output alone; a caller that also wants
// error messages puts 2>&1 into its command.
struct Result {
  int code = -1;
  std::string out;
};

// Runs a shell command and returns its exit code and standard output.
Result Shell(const std::string& command) {
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  // The output is drained in blocks until fread returns 0 and appended by count, so NUL bytes
  // survive. This has to come before pclose: closing the pipe early would cut the output short and
  // could end the command with a broken pipe signal.
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code, so the code has to be unpacked. If the shell
  // was ended by a signal, or pclose itself failed, the result is -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The quotes keep a path with spaces one shell word; callers append the arguments after it.
std::string Binary() { return std::string("'") + KV_BINARY + "'"; }

// Binary mode keeps carriage returns, which ExpectPlainText then reports as bytes below 0x20. A
// file that cannot be opened yields an empty string, so the searches that follow fail on it.
std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shell's own lookup answers this: command -v exits with 0 when the name resolves, and its
// output is thrown away.
bool HasCommand(const std::string& name) { return Shell("command -v " + name + " >/dev/null 2>&1").code == 0; }

// Every line printable ASCII (so it reads the same in code page 437) and at most 80 columns.
void ExpectPlainText(const std::string& text, const std::string& what) {
  // Empty text would pass the loop below without one check. The assertion leaves only this helper,
  // so the calling test goes on.
  ASSERT_FALSE(text.empty()) << what;
  std::istringstream lines(text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    EXPECT_LE(line.size(), 80u) << what << " line " << n << ": " << line;
    // The unsigned type makes a byte such as 0xE9 show up in the message as 233 and not as a
    // negative number.
    for (unsigned char c : line) {
      EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << what << " line " << n << " has byte " << int(c) << ": " << line;
      // One bad byte is enough for a line; without the break a line of binary data would print a
      // failure for each byte.
      if (c < 0x20 || c > 0x7E) break;
    }
  }
}

TEST(Usage, HelpAndVersionPrintAndExitWithZeroBeforeAnythingElse) {
  TempDir d;
  // With /dev/null as standard input a read ends at once and does not wait for a key. Standard
  // error is merged in, so the exact comparison below also fails on a stray diagnostic.
  const Result version = Shell(Binary() + " --version </dev/null 2>&1");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "Korvantel v1.13\n");

  // Anywhere on the line, even after a batch switch and a trace file that does not exist.
  const Result help = Shell(Binary() + " missing.enf -B:ON --help </dev/null 2>/dev/null");
  EXPECT_EQ(help.code, 0);
  // Equality with UsageText ties the binary to the function, which is why later tests can search
  // UsageText without starting the program.
  EXPECT_EQ(help.out, session::UsageText());
  EXPECT_NE(help.out.find("k_vantel  [trace_file ...]  [event_file]  [-switches]"), std::string::npos) << help.out;
  for (const session::SwitchUsage& s : session::kSwitchUsage)
    EXPECT_NE(help.out.find(std::string("  -") + s.letter + ":"), std::string::npos) << s.letter;
  EXPECT_NE(help.out.find("current directory"), std::string::npos);
  EXPECT_NE(help.out.find("27"), std::string::npos);
  ExpectPlainText(help.out, "--help");
  // Nothing was run: no event log, no report file.
  EXPECT_TRUE(d.Files().empty());
}

TEST(Usage, OtherDoubleDashArgumentIsAnIgnoredSwitch) {
  TempDir d;
  const Result r = Shell(Binary() + " --x -B:ON </dev/null 2>&1");
  EXPECT_EQ(r.code, 2) << r.out;  // no trace file named
  // Searching backwards from position 0 can only match at the start, so the warning has to be the
  // very first output.
  EXPECT_EQ(r.out.rfind("k_vantel: --x: unknown switch; ignored\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("Usage:"), std::string::npos) << r.out;
}

TEST(Usage, HelpDefaultsAreTheProgramDefaults) {
  ProgramFixture f;
  const SessionSettings& s = f.p().settings;
  // Each setting is turned into the text the help shows, so both sides compare as strings. A new
  // switch needs an entry here as well as in kSwitchUsage.
  const std::map<char, std::string> actual = {
      {'A', std::string(SwitchText(s.ShowArpOps))},
      {'B', std::string(SwitchText(s.BatchMode))},
      {'C', std::to_string(s.BackgroundColor)},
      {'D', std::to_string(s.FrameDelay)},
      {'E', std::string(SwitchText(s.HaltOnSystemErrors))},
      {'F', std::to_string(s.TargetFrame)},
      {'G', std::string(SwitchText(s.ShowDebug))},
      {'H', std::string(SwitchText(s.HaltOnAlarms))},
      {'M', std::to_string(s.DisplayLines)},
      {'S', s.CsvSeparator},
      {'T', std::to_string(s.TableCapacity)},
      {'X', std::string(SwitchText(s.ShowHexDump))},
  };
  // The equal sizes catch a switch that is in the map but not in the usage table. The opposite
  // case, a letter absent from the map, makes at() throw, which also fails the test.
  ASSERT_EQ(actual.size(), session::kSwitchUsage.size());
  for (const session::SwitchUsage& u : session::kSwitchUsage) EXPECT_EQ(actual.at(u.letter), u.fallback) << u.letter;
}

TEST(Usage, ManualAndManPageCoverEverySwitchAndReportFile) {
  const std::string manual = ReadSource("K_VANTEL.TXT");
  const std::string page = ReadSource("k_vantel.1");
  ExpectPlainText(manual, "K_VANTEL.TXT");
  for (const session::SwitchUsage& s : session::kSwitchUsage) {
    // The switch table of the manual: "    -A:ON/OFF  meaning ...  default  range".
    const std::string row = std::string("\n    -") + s.letter + ":" + std::string(s.value);
    // The leading line break and four spaces tie the match to a table row, so a mention of the
    // switch in running text does not count.
    const std::size_t at = manual.find(row);
    ASSERT_NE(at, std::string::npos) << "manual has no table row for -" << s.letter;
    // The row is cut out without its line breaks: with the match at 100 and the next line break at
    // 160, it starts at 101 and is 59 characters long.
    const std::string line = manual.substr(at + 1, manual.find('\n', at + 1) - at - 1);
    // The spaces on both sides make the default a separate word, so a default of 5 is not
    // satisfied by 50.
    EXPECT_NE(line.find(" " + std::string(s.fallback) + " "), std::string::npos) << line;
    // The man page is searched as source text, where the dash of a switch is written with a
    // backslash before it.
    EXPECT_NE(page.find(std::string("\\-") + s.letter + ":"), std::string::npos) << "man page lacks -" << s.letter;
  }
  const std::string usage = session::UsageText();
  // A new report file has to be named in the manual, the man page and the help, and added to this
  // list.
  for (const char* name : {"K_EVENTS.LOG", "K_MAC_1S.CSV", "K_MAC_1P.CSV", "K_MAC_2P.CSV", "K_IPX_1S.CSV",
                           "K_IPX_1P.CSV", "K_IPX_2P.CSV", "K_IP__1S.CSV", "K_IP__1P.CSV", "K_IP__2P.CSV",
                           "K_ARP_1T.CSV", "K_HW_DUP.CSV", "K_IP_DUP.CSV", "K_SRHOPS.CSV", "K_BCASTS.CSV"}) {
    EXPECT_NE(manual.find(name), std::string::npos) << name;
    EXPECT_NE(page.find(name), std::string::npos) << name;
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

// Exit code 10 and the batch summary are documented wherever the exit codes are.
TEST(Usage, DocumentsTheBatchExitCodesAndTheSummary) {
  const std::string manual = ReadSource("K_VANTEL.TXT");
  const std::string page = ReadSource("k_vantel.1");
  const std::string readme = ReadSource("README.md");
  const std::string usage = session::UsageText();
  EXPECT_NE(manual.find("\n    10    batch run"), std::string::npos);
  // The line break in the pattern requires the description to start on the line right after the
  // bold 10.
  EXPECT_NE(page.find(".B 10\nBatch mode"), std::string::npos);
  EXPECT_NE(readme.find("10 batch run"), std::string::npos);
  EXPECT_NE(usage.find("10 batch run"), std::string::npos);
  for (const std::string* doc : {&manual, &page, &readme}) EXPECT_NE(doc->find("File not found"), std::string::npos);
  // Every line form of a summary has its example in the manual.
  pipeline::RunSummary run;
  run.traces.push_back({"A.ENF", 3, true, "not a trace file"});
  run.tables[0] = {"MAC_Addr", 1024, 5};
  run.stopped = true;
  std::istringstream text(pipeline::SummaryText(run));
  for (std::string line; std::getline(text, line);) {
    // Only the part up to the first colon is compared, so the manual's example may use other names
    // and numbers than this run.
    const std::string label = line.substr(0, line.find(':') + 1);
    EXPECT_NE(manual.find("\n    " + label), std::string::npos) << label;
  }
}

// The field names of a schema's objects, all levels.
void SchemaFields(const rapidjson::Value& schema, std::set<std::string>& out) {
  // The walk goes through every object and array and collects the keys found directly under a
  // "properties" object. The set keeps a name once, however many objects use it.
  if (schema.IsObject()) {
    for (const auto& m : schema.GetObject()) {
      // The type is checked first because GetObject may only be called on an object.
      if (std::string(m.name.GetString()) == "properties" && m.value.IsObject())
        for (const auto& p : m.value.GetObject()) out.insert(p.name.GetString());
      // The recursion also enters the "properties" object just read, since each field is a schema
      // that can hold fields of its own.
      SchemaFields(m.value, out);
    }
  } else if (schema.IsArray()) {
    for (const auto& v : schema.GetArray()) SchemaFields(v, out);
  }
}

// --json is documented wherever the options are, and the manual describes every field the schema has.
TEST(Usage, DocumentsTheRunDocumentAndEveryFieldOfItsSchema) {
  const std::string manual = ReadSource("K_VANTEL.TXT");
  const std::string page = ReadSource("k_vantel.1");
  const std::string readme = ReadSource("README.md");
  EXPECT_NE(session::UsageText().find("--json FILE"), std::string::npos);
  EXPECT_NE(manual.find("\n--json FILE, --json=FILE\n"), std::string::npos);
  EXPECT_NE(page.find(".BI \\-\\-json"), std::string::npos);
  EXPECT_NE(readme.find("    k_vantel *.pcap -B:ON -H:OFF --json run.json\n    jq "), std::string::npos);
  rapidjson::Document schema;
  // Parse copies the strings it keeps, so the temporary text may go away after this statement.
  schema.Parse(ReadSource("docs/run.schema.json").c_str());
  ASSERT_FALSE(schema.HasParseError());
  std::set<std::string> fields;
  SchemaFields(schema, fields);
  // If the walk found few or no names, the loop below would pass with next to nothing checked;
  // this lower bound prevents that.
  EXPECT_GT(fields.size(), 50u);
  const std::size_t from = manual.find("9.2  The run document");
  ASSERT_NE(from, std::string::npos);
  // Cutting out the section keeps a field name mentioned elsewhere in the manual from counting as
  // its description.
  const std::string section = manual.substr(from, manual.find("\n10  EXIT CODES") - from);
  // isalnum is undefined for negative values, hence the cast. The underscore counts as part of a
  // word because field names can contain it.
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (const std::string& f : fields) {
    bool found = false;
    // A hit counts only as a whole word; otherwise the search resumes one character further on.
    // For a field "frames", the text "frames_tx" is passed over because an underscore follows. The
    // edges of the section count as word ends.
    for (std::size_t at = section.find(f); at != std::string::npos && !found; at = section.find(f, at + 1))
      found = (at == 0 || !word(section[at - 1])) && (at + f.size() == section.size() || !word(section[at + f.size()]));
    EXPECT_TRUE(found) << "the manual's section 9.2 does not describe " << f;
  }
}

TEST(Usage, ManPageRendersWithoutWarnings) {
  if (!HasCommand("man")) GTEST_SKIP() << "man is not installed";
  const std::string page = std::string(KV_SOURCE_DIR) + "/k_vantel.1";
  // Standard error only: the warnings of man and the formatter.
  const Result r = Shell("MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
}

TEST(Usage, InstallPutsProgramManPageAndManualInPlace) {
  if (!HasCommand("cmake")) GTEST_SKIP() << "cmake is not installed";
  TempDir d;
  // The prefix sends the installation into the temporary folder, so the test needs a finished
  // build but no rights on system folders.
  const Result r = Shell("cmake --install '" + std::string(KV_BUILD_DIR) + "' --prefix '" + d.path() + "' 2>&1");
  ASSERT_EQ(r.code, 0) << r.out;
  namespace fs = std::filesystem;
  const fs::path prefix(d.path());
  EXPECT_TRUE(fs::exists(prefix / "bin/k_vantel"));
  EXPECT_TRUE(fs::exists(prefix / "share/man/man1/k_vantel.1"));
  // cmp exits with 0 only for identical bytes, so a missing manual fails here just as an altered
  // one does.
  EXPECT_EQ(Shell("cmp -s '" + (prefix / "share/doc/korvantel/K_VANTEL.TXT").string() + "' '" + KV_SOURCE_DIR +
                  "/K_VANTEL.TXT'")
                .code,
            0);
  // Starting the installed copy shows that it runs from its new place, not merely that a file was
  // put there.
  EXPECT_EQ(Shell("'" + (prefix / "bin/k_vantel").string() + "' --version").out, "Korvantel v1.13\n");
}

}  // namespace
}  // namespace kv::test
