// The platform bundle that the program runs on: cell screen, keyboard, clock, tone and display.
#pragma once
#include <chrono>
#include <cstdio>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/tone.h"

namespace kv::platform {

// Something that shows the cell screen to a person (the terminal); absent without one.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Show(const Screen& screen) = 0;
  // Rows the display has (the screen's 50-line mode uses at most these).
  virtual int Rows() const = 0;
  // True while nothing can have changed since the last look: no input came and no refresh is
  // due yet. A display that cannot tell says false.
  virtual bool Quiet() const { return false; }
};

class Platform {
 public:
  Platform(Keyboard& keyboard, Clock& clock, Tone& tone, Display* display = nullptr)
      : keyboard_(keyboard), clock_(clock), tone_(tone), display_(display) {
    if (display_) screen.SetRowLimit(display_->Rows());
  }

  Screen screen;
  // Whether a run may put its painting off until the screen is looked at; off, it paints every
  // step (tests compare the two).
  bool paintLazily = true;
  // Whether anyone can see the cell screen: not when the program runs without a terminal. A run
  // nobody can see paints nothing per frame; tests read the cells, so it is on unless switched off.
  bool screenSeen = true;
  // Where a run shows its progress line when no screen is drawn; none when absent.
  std::FILE* progressStream = nullptr;

  // A key is waiting. Keeps the display up to date at a bounded rate.
  bool KeyWaiting() {
    if (!display_ || !display_->Quiet()) Refresh(false);
    return keyboard_.KeyWaiting();
  }
  // Waits for one key code. A closed keyboard gives ENTER at once.
  int ReadKey() {
    while (!KeyWaiting()) {
      if (KeyboardClosed()) return 13;
      Idle();
    }
    return keyboard_.TakeKey();
  }
  // A signal that stops the run closes the keyboard too, so that no wait holds the stop up.
  bool KeyboardClosed() const { return keyboard_.Closed() || StopSignal() != 0; }
  // One step of a wait loop: ends the program when a signal asks for that, shows the screen,
  // lets the keyboard take input, sleeps briefly.
  void Idle() {
    EndAtOnceIfAsked();
    Refresh(true);
    keyboard_.OnIdle();
    clock_.Idle();
  }
  DateTime Now() { return clock_.Now(); }
  Tone& tone() { return tone_; }
  Clock& clock() { return clock_; }
  bool HasDisplay() const { return display_ != nullptr; }
  // The text mode switch. The 50-line mode takes the rows the display has now, since the
  // terminal may have been resized since the last switch.
  void SetTextMode(int lines) {
    if (display_) screen.SetRowLimit(display_->Rows());
    screen.SetTextMode(lines);
  }
  // Shows the screen now (force) or when the last refresh is older than about 1/30 s.
  void Refresh(bool force) {
    if (!display_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastRefresh_ < std::chrono::milliseconds(33)) return;
    if (screen.Version() != shownVersion_) {
      display_->Show(screen);
      shownVersion_ = screen.Version();
    }
    lastRefresh_ = now;
  }

 private:
  Keyboard& keyboard_;
  Clock& clock_;
  Tone& tone_;
  Display* display_;
  std::uint64_t shownVersion_ = ~0ULL;
  std::chrono::steady_clock::time_point lastRefresh_{};
};

}  // namespace kv::platform
