// The in-memory text screen: 80 columns by 25 or 50 rows of code page 437 cells.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::platform {

inline constexpr int kColumns = 80;
inline constexpr int kMaxRows = 50;

// One screen cell: a code page 437 character and an attribute byte
// (foreground bits 0-3, background bits 4-6, blink bit 7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The current output window in screen coordinates, the cursor relative to it, the attribute.
struct WindowState {
  int x1 = 1, y1 = 1, x2 = kColumns, y2 = 25;
  int cursorX = 1, cursorY = 1;
  std::uint8_t attr = 0x07;
};

class Screen {
 public:
  // Paints what a caller put off until the screen is looked at. Every read of the screen, and every
  // other drawing, first has the put-off painting done, so the cells are always as if it had been
  // painted at once.
  class Deferred {
   public:
    virtual void Paint() = 0;

   protected:
    ~Deferred() = default;
  };
  // Puts painting off until the screen is next used; nullptr: nothing is put off.
  void Defer(Deferred* d) { deferred_ = d; }
  // Does the painting put off, now.
  void Settle() const {
    if (deferred_) Flush();
  }

  // Rows shown: 25, or up to 50 in the 50-line mode when the display has them.
  int Rows() const {
    Settle();
    return rows_;
  }
  // Rows the display can show at most in the 50-line mode (43 to 50 keep the tall layout).
  void SetRowLimit(int limit) { rowLimit_ = limit; }
  int RowLimit() const { return rowLimit_; }

  // 25 or 50 lines; clears the screen, whole screen window, start-up attribute. Other values do nothing.
  void SetTextMode(int lines);

  // Ignored when the rectangle is inverted or off the screen.
  void SetWindow(int x1, int y1, int x2, int y2);
  void ClearWindow();
  void ClearToEndOfLine();
  void GoTo(int column, int row);  // relative to the window; ignored outside it
  int CursorColumn() const {
    Settle();
    return state_.cursorX;
  }
  int CursorRow() const {
    Settle();
    return state_.cursorY;
  }
  void Write(std::string_view text);
  void WriteChar(std::uint8_t ch);
  void LineEnd();
  void SetForeground(int colour);
  void SetBackground(int colour);
  std::uint8_t Attribute() const {
    Settle();
    return state_.attr;
  }
  void SetAttribute(std::uint8_t attr) {
    Settle();
    state_.attr = attr;
  }

  const WindowState& State() const {
    Settle();
    return state_;
  }
  void SetState(const WindowState& s) {
    Settle();
    state_ = s;
  }

  // Screen positions from (1, 1); reads off the screen give a blank, writes there are dropped.
  Cell At(int column, int row) const;
  void Put(int column, int row, Cell cell);
  // The characters of a row as bytes (code page 437).
  std::string RowText(int row) const;

  // Counts every change, so a display can tell when it is behind.
  std::uint64_t Version() const {
    Settle();
    return version_;
  }

 private:
  void Flush() const;
  mutable Deferred* deferred_ = nullptr;
  void ScrollUp();
  std::array<Cell, kColumns * kMaxRows> cells_{};
  int rows_ = 25;
  int rowLimit_ = kMaxRows;
  WindowState state_{};
  std::uint64_t version_ = 0;
};

}  // namespace kv::platform
