// Key parser: terminal byte sequences to PC key codes, ESC timing, and the scripted keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"

#include <unistd.h>

namespace kv::platform {
namespace {

// Puts terminal bytes or scripted keys in and compares the codes that come out, where an extended
// key is a 0 followed by a second code. Parse feeds a whole string at time 0.0 and then calls
// Finish, which releases an ESC still waiting for more bytes. Time reaches the parser as an
// argument, so the timeout test needs no sleep. The keyboard classes hold keys back until OnIdle
// has been called.
std::vector<int> Parse(const std::string& bytes, bool finish = true) {
  KeyParser parser;
  // As unsigned char, 0xc3 is 195 even where plain char is signed.
  for (unsigned char b : bytes) parser.Feed(b, 0.0);
  if (finish) parser.Finish();
  std::vector<int> keys;
  while (parser.HasKey()) keys.push_back(parser.PopKey());
  return keys;
}

TEST(KeyParser, SequencesBecomeExtendedKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
  } cases[] = {
      {"up", "\x1b[A", {0, 72}},          {"down (application mode)", "\x1bOB", {0, 80}},
      {"left", "\x1b[D", {0, 75}},        {"right", "\x1b[C", {0, 77}},
      {"page up", "\x1b[5~", {0, 73}},    {"page down", "\x1b[6~", {0, 81}},
      {"ctrl page up", "\x1b[5;5~", {0, 132}}, {"ctrl page down", "\x1b[6;5~", {0, 118}},
      {"F1 xterm", "\x1bOP", {0, 59}},    {"F2 vt", "\x1b[12~", {0, 60}},
      {"F1 linux console", "\x1b[[A", {0, 59}},
      {"enter as CR", "\r", {13}},        {"enter as LF", "\n", {13}},
      {"CR LF is one enter", "\r\n", {13}}, {"delete is backspace", "\x7f", {8}},
      {"plain text", "y;<", {'y', ';', '<'}}, {"lone ESC at end of input", "\x1b", {27}},
      {"ESC then a letter", "\x1bn", {27, 'n'}}, {"unknown sequence dropped", "\x1b[99zq", {'q'}},
      {"UTF-8 letter to code page 437", "\xc3\xa9", {130}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.keys) << c.name;
}

TEST(KeyParser, LoneEscWaitsOnlyForTheTimeout) {
  KeyParser parser(0.025);
  parser.Feed(0x1b, 10.0);
  // Only 0.01 has passed here, less than the 0.025 limit; the next Tick comes 0.03 after the ESC.
  parser.Tick(10.01);
  EXPECT_FALSE(parser.HasKey());
  parser.Tick(10.03);
  ASSERT_TRUE(parser.HasKey());
  EXPECT_EQ(parser.PopKey(), 27);
}

TEST(ScriptedKeyboard, KeysArriveOnWaitsSoAFlushDoesNotEatThem) {
  ScriptedKeyboard k;
  k.Add('a');
  k.AddExtended(80);
  EXPECT_FALSE(k.KeyWaiting());  // a flush finds nothing
  k.OnIdle();
  ASSERT_TRUE(k.KeyWaiting());
  EXPECT_EQ(k.TakeKey(), 'a');
  // One wait releases both codes of the extended key.
  k.OnIdle();
  EXPECT_EQ(k.TakeKey(), 0);
  ASSERT_TRUE(k.KeyWaiting());  // the second code follows its 0 at once
  EXPECT_EQ(k.TakeKey(), 80);
  EXPECT_TRUE(k.Closed());
}

TEST(ScriptedKeyboard, ConditionalKeyArrivesWhenItsConditionHolds) {
  ScriptedKeyboard k;
  bool ready = false;
  k.Add('7', [&] { return ready; });
  EXPECT_FALSE(k.KeyWaiting());
  k.OnIdle();
  EXPECT_FALSE(k.KeyWaiting());
  // No further OnIdle is needed: the lambda holds a reference to the flag, and KeyWaiting sees the
  // change.
  ready = true;
  EXPECT_TRUE(k.KeyWaiting());
}

}  // namespace
}  // namespace kv::platform

namespace kv::platform {
namespace {

TEST(StreamKeyboard, APipedScriptIsHandedOverOneKeyPerWait) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "a\x1b[Bz", 5), 5);
  // Closing the write end lets the reader meet the end of input, on which the loop below depends
  // to finish.
  close(fds[1]);
  StreamKeyboard k(fds[0]);
  EXPECT_FALSE(k.KeyWaiting());  // a flush before the program waits finds nothing
  std::vector<int> got;
  while (!k.Closed()) {
    k.OnIdle();
    while (k.KeyWaiting()) got.push_back(k.TakeKey());
  }
  EXPECT_EQ(got, (std::vector<int>{'a', 0, 80, 'z'}));
  close(fds[0]);
}

}  // namespace
}  // namespace kv::platform
