// Keyboards: a pure parser from terminal bytes to PC key codes, and the keyboards built on it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kv::platform {

// PC key codes: ordinary keys are one code; extended keys are 0 followed by the second code.
namespace key {
inline constexpr int kEnter = 13, kEsc = 27, kBackspace = 8, kSpace = 32;
inline constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77, kPgUp = 73, kPgDn = 81;
inline constexpr int kCtrlPgUp = 132, kCtrlPgDn = 118, kF1 = 59, kF2 = 60;
inline constexpr int kHome = 71, kEnd = 79, kInsert = 82, kDelete = 83;
}  // namespace key

// Turns the bytes a terminal sends into PC key codes. A lone ESC becomes the ESC key once
// no further byte has come within the escape timeout, or at once when the input ends.
class KeyParser {
 public:
  explicit KeyParser(double escTimeoutSeconds = 0.025) : escTimeout_(escTimeoutSeconds) {}
  // Feed one byte received at the given time (seconds, any monotonic origin).
  void Feed(std::uint8_t byte, double now);
  // Tell the parser the time; completes a pending lone ESC after the timeout.
  void Tick(double now);
  // The input has ended: whatever is pending is completed.
  void Finish();
  bool HasKey() const { return !keys_.empty(); }
  int PopKey();

 private:
  void Complete(bool timedOut);
  void EmitExtended(int code) { keys_.push_back(0); keys_.push_back(code); }
  void FeedUtf8(std::uint8_t byte);
  std::deque<int> keys_;
  std::string pending_;  // an escape sequence under way
  double pendingSince_ = 0;
  double escTimeout_;
  bool lastWasCr_ = false;
  std::uint32_t utf8_ = 0;
  int utf8Left_ = 0;
};

// The program's keyboard: a test for a waiting key, reading one code at a time.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool KeyWaiting() = 0;
  // The next code; only called when KeyWaiting() is true.
  virtual int TakeKey() = 0;
  // A closed keyboard never gets another key.
  virtual bool Closed() const = 0;
  // Called while the program waits; a keyboard may take in input here.
  virtual void OnIdle() {}
};

// Keys read from a file descriptor that is not a terminal (standard input from a pipe). A pipe
// holds a whole script at once, so each key is handed over only when the program waits for one,
// as if typed at that moment: a flush of the keyboard does not swallow the rest of the script.
class StreamKeyboard : public Keyboard {
 public:
  explicit StreamKeyboard(int fd);
  bool KeyWaiting() override { return !released_.empty(); }
  int TakeKey() override;
  bool Closed() const override { return eof_ && !parser_.HasKey() && released_.empty(); }
  void OnIdle() override;

 private:
  void Pump();
  int fd_;
  bool eof_ = false;
  KeyParser parser_;
  std::deque<int> released_;
};

// Keys for tests. A key arrives when the program waits (idles or blocks on a read), or, when it
// has a condition, at the first poll at which the condition holds. When the script is used up the
// keyboard is closed.
class ScriptedKeyboard : public Keyboard {
 public:
  struct Entry {
    int code;
    std::function<bool()> when;  // empty: arrives on the next wait
    std::function<void()> probe;  // set: no key; called at the next wait (to look at the screen)
  };
  void Add(int code, std::function<bool()> when = {}) { script_.push_back({code, std::move(when), {}}); }
  // At the next wait, calls fn instead of delivering a key (a look at the screen mid-flow).
  void AddProbe(std::function<void()> fn) { script_.push_back({-1, {}, std::move(fn)}); }
  // A key that never arrives: keeps the keyboard open so that waits run their full time.
  void KeepOpen() { Add(-1, [] { return false; }); }
  // Adds the codes of a text, one key per byte.
  void AddText(const std::string& text);
  // Adds an extended key (0 and its second code).
  void AddExtended(int code, std::function<bool()> when = {});
  bool KeyWaiting() override;
  int TakeKey() override;
  bool Closed() const override { return script_.empty() && waiting_.empty(); }
  void OnIdle() override;
  std::size_t Remaining() const { return script_.size() + waiting_.size(); }

 private:
  std::deque<Entry> script_;
  std::deque<int> waiting_;
};

}  // namespace kv::platform
