// The user's terminal through ncursesw: shows the cell screen, reads keys, rings the bell.
#pragma once
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"

namespace kv::platform {

class Terminal : public Display, public Keyboard, public Tone {
 public:
  Terminal();  // takes over the terminal; restores it on destruction or a fatal signal
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Display
  void Show(const Screen& screen) override;
  int Rows() const override;
  // Keyboard
  bool KeyWaiting() override;
  int TakeKey() override;
  bool Closed() const override { return false; }
  void OnIdle() override { Pump(); }
  // Tone: the bell rings once per tone started.
  void Start(int frequency) override;
  void Stop() override {}

  // Gives the terminal back; the given lines (code page 437) are printed so they stay visible.
  void Restore(const std::vector<std::string>& keepLines = {});

 private:
  void Pump();
  void DrawTooSmall();
  KeyParser parser_;
  std::vector<Cell> shown_;
  bool active_ = false;
  bool fullRedraw_ = true;
  bool tooSmall_ = false;
  bool richColour_ = false;
  const Screen* last_ = nullptr;
};

// The text of the screen's rows 1 to the cursor's row, for printing after the terminal is restored.
std::vector<std::string> ScreenLines(const Screen& screen, int lastRow);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace kv::platform
