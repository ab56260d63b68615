// A run nobody can see (no terminal) writes what a run on the screen writes, and paints nothing
// while its frames pass.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "session/program_frame.h"
#include "support/harness.h"

namespace kv::test {
namespace {

const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";

// Scripted keys that note the screen's version each time the run looks at the keyboard (once
// between every two frames).
class VersionKeyboard final : public platform::ScriptedKeyboard {
 public:
  bool KeyWaiting() override {
    versions.insert(screen->Version());
    return ScriptedKeyboard::KeyWaiting();
  }
  const platform::Screen* screen = nullptr;
  std::set<std::uint64_t> versions;
};

struct Outcome {
  int code = 0;
  std::string summary;
  std::vector<std::string> files;  // name, then bytes, for every file of the folder
  std::vector<int> tone;
  std::size_t versions = 0;  // screen versions seen between frames
};

Outcome RunTwin(const std::vector<std::string>& args, bool seen, bool viewKeys) {
  TempDir dir;
  for (const char* t : {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF"}) {
    std::ifstream in(kTraces + "/" + t, std::ios::binary);
    dir.Write(t, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  VersionKeyboard keys;
  platform::FakeClock clock;
  platform::RecordingTone tone;
  platform::Platform os(keys, clock, tone, nullptr);
  os.screenSeen = seen;
  keys.screen = &os.screen;
  if (viewKeys) {
    const int cycle[] = {'2', '3', '7', '1'};
    for (int i = 0; i < 40; ++i) keys.Add(cycle[i % 4], [n = 0]() mutable { return ++n >= 97; });
  }
  Outcome o;
  session::ProgramOutput out;
  o.code = session::RunProgram(os, args, out);
  // The folder's name differs from run to run; where it is written it is written as "<dir>".
  const auto named = [&](std::string text) {
    for (std::size_t at; (at = text.find(dir.path())) != std::string::npos;) text.replace(at, dir.path().size(), "<dir>");
    return text;
  };
  o.summary = named(out.summary);
  for (const std::string& name : dir.Files()) {
    o.files.push_back(name);
    o.files.push_back(named(dir.Read(name)));
  }
  o.tone = tone.events;
  o.versions = keys.versions.size();
  return o;
}

TEST(UnseenRun, WritesWhatARunOnTheScreenWrites) {
  const std::vector<std::string> all = {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF", "-B:ON"};
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool viewKeys;
  };
  const Case cases[] = {
      {"alarms and countdowns", {"-H:ON"}, false},
      {"view keys between frames", {"-H:OFF"}, true},
      {"ARP table display, full tables with messages", {"-H:ON", "-A:ON", "-E:ON", "-T:64"}, true},
      {"debug mode steps", {"-H:OFF", "-G:ON"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = all;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome seen = RunTwin(args, true, c.viewKeys), unseen = RunTwin(args, false, c.viewKeys);
    EXPECT_EQ(unseen.code, seen.code) << c.name;
    EXPECT_EQ(unseen.summary, seen.summary) << c.name;
    EXPECT_EQ(unseen.tone, seen.tone) << c.name;
    ASSERT_GT(seen.files.size(), 6u) << c.name;
    EXPECT_TRUE(unseen.files == seen.files) << c.name;
  }
}

TEST(UnseenRun, PaintsNothingWhileItsFramesPass) {
  const std::vector<std::string> args = {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF", "-B:ON", "-H:OFF", "-A:ON"};
  // Seen, the screen changes with nearly every frame of the 5470; unseen, only where a trace
  // starts.
  EXPECT_GT(RunTwin(args, true, false).versions, 5000u);
  EXPECT_LE(RunTwin(args, false, false).versions, 6u);
}

}  // namespace
}  // namespace kv::test
