// A run painted lazily shows at every wait exactly what painting every step shows: every cell,
// attribute, window and cursor, over the sample traces, in every view, in both screen heights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Scripted keys that also take a picture of the whole screen at every step of every wait and
// whenever the program takes a key.
class PictureKeyboard final : public platform::ScriptedKeyboard {
 public:
  void OnIdle() override {
    Picture();
    ScriptedKeyboard::OnIdle();
  }
  int TakeKey() override {
    Picture();
    return ScriptedKeyboard::TakeKey();
  }
  void Picture() {
    std::string picture;
    for (int r = 1; r <= screen->Rows(); ++r)
      for (int c = 1; c <= platform::kColumns; ++c) {
        const platform::Cell cell = screen->At(c, r);
        picture.push_back(static_cast<char>(cell.ch));
        picture.push_back(static_cast<char>(cell.attr));
      }
    const platform::WindowState& w = screen->State();
    for (int v : {w.x1, w.y1, w.x2, w.y2, w.cursorX, w.cursorY, int{w.attr}}) picture += std::to_string(v) + ",";
    pictures.push_back(std::move(picture));
  }
  const platform::Screen* screen = nullptr;
  std::vector<std::string> pictures;
};

struct Scenario {
  const char* name;
  std::vector<std::string> args;
};

// A key every `every` looks at the keyboard (the run looks once between frames, and in waits).
void TypeViewKeys(platform::ScriptedKeyboard& keys, int every) {
  const int cycle[] = {'2', 'x', '3', '7', 'x', '1', 'x'};
  for (int i = 0; i < 700; ++i)
    keys.Add(cycle[i % 7], [n = 0, every]() mutable { return ++n >= every; });
}

std::vector<std::string> Pictures(const Scenario& c, bool lazy) {
  TempDir dir;
  for (const char* t : {"OFFICE.ENF", "CAMPUS.TRF", "OFFICE2.ENF"}) {
    std::ifstream in(kTraces + "/" + t, std::ios::binary);
    dir.Write(t, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  PictureKeyboard keys;
  platform::FakeClock clock;
  platform::RecordingTone tone;
  platform::Platform os(keys, clock, tone, nullptr);
  keys.screen = &os.screen;
  os.paintLazily = lazy;
  TypeViewKeys(keys, 12);
  EXPECT_EQ(session::RunProgram(os, c.args), 1) << c.name;
  return keys.pictures;
}

TEST(LazyPainting, EveryWaitShowsWhatPaintingEveryStepShows) {
  // With -H:ON every duplicate address halts until a key and every trace ends with a countdown;
  // the keys switch the views between frames.
  const Scenario scenarios[] = {
      {"office, 50 lines, every view", {"OFFICE.ENF", "-B:ON", "-H:ON"}},
      {"campus, 25 lines, every view", {"CAMPUS.TRF", "-B:ON", "-H:ON", "-M:25"}},
      {"office2, no hex dump, background 3", {"OFFICE2.ENF", "-B:ON", "-H:ON", "-X:OFF", "-C:3"}},
      {"office, ARP table display", {"OFFICE.ENF", "-B:ON", "-H:ON", "-A:ON"}},
  };
  for (const Scenario& c : scenarios) {
    const std::vector<std::string> eager = Pictures(c, false), lazy = Pictures(c, true);
    ASSERT_GT(eager.size(), 50u) << c.name;
    ASSERT_EQ(lazy.size(), eager.size()) << c.name;
    for (std::size_t i = 0; i < eager.size(); ++i) ASSERT_TRUE(lazy[i] == eager[i]) << c.name << ", wait step " << i;
  }
}

}  // namespace
}  // namespace kv::test
