// The user's terminal through ncursesw: shows the cell screen, reads keys, rings the bell.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"

namespace kv::platform {

// How the terminal shows the 16 colours: its own 16, 8 with bright foregrounds as bold, or none.
enum class ColourDepth { kNone, kEight, kSixteen };
ColourDepth ChooseColourDepth(bool hasColours, int colours, int pairs);
// The colour pairs the depth uses, pair 0 (the terminal's own colours) included.
int PairsUsed(ColourDepth depth);
// The PC foreground and background (colour numbers 0-15 and 0-7) that a colour pair shows.
struct PairColours {
  int foreground, background;
};
PairColours ColoursOfPair(ColourDepth depth, int pair);
// How one cell attribute is drawn.
struct CellLook {
  int pair = 0;
  bool bold = false, dim = false, blink = false, reverse = false;
  bool blank = false;  // black on black: the character cannot be seen and is drawn as a blank
};
CellLook LookOf(std::uint8_t attr, ColourDepth depth);

// The message for a terminal smaller than 80 x 25, wrapped to its width.
std::vector<std::string> TooSmallMessage(int columns, int rows);

class Terminal : public Display, public Keyboard, public Tone {
 public:
  Terminal();  // takes over the terminal; restores it on destruction or a signal that ends the program
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Display
  void Show(const Screen& screen) override;
  int Rows() const override;
  // Quiet until the next look is due: one look at the terminal every few milliseconds while the
  // program works, so that between frames only a coarse clock is read.
  bool Quiet() const override;
  // Keyboard: the input is read only when a look is due.
  bool KeyWaiting() override;
  int TakeKey() override;
  bool Closed() const override { return false; }
  void OnIdle() override { Pump(); }
  // Tone: the bell rings once per tone started.
  void Start(int frequency) override;
  void Stop() override {}

  // Gives the terminal back; the given lines (code page 437) are printed so they stay visible,
  // then the run-time error message, which is held back while the terminal shows the program
  // (written there, it would be wiped with the program's screen).
  void Restore(const std::vector<std::string>& keepLines = {});

 private:
  void Pump();
  void DrawTooSmall();
  // When the input was last read (Pump), by the coarse monotonic clock in milliseconds.
  std::int64_t lastLookMs_ = 0;
  bool looked_ = false;
  KeyParser parser_;
  std::vector<Cell> shown_;
  bool active_ = false;
  bool fullRedraw_ = true;
  bool tooSmall_ = false;
  ColourDepth depth_ = ColourDepth::kNone;
  std::FILE* heldErrors_ = nullptr;
  const Screen* last_ = nullptr;
};

// Whether the terminal type ($TERM) is known, so that the terminal can be taken over.
bool TerminalTypeKnown();

// The text of the screen's rows 1 to lastRow, trailing blanks cut, for printing after the
// terminal is restored.
std::vector<std::string> ScreenLines(const Screen& screen, int lastRow);
// The rows that stay visible after a normal end: those above the cursor's row, and that row too
// when the cursor is not at its start; the shell then goes on in the row where the cursor stands.
std::vector<std::string> KeptLines(const Screen& screen);
// A code page 437 text as UTF-8.
std::string Cp437ToUtf8(const std::string& text);

}  // namespace kv::platform
