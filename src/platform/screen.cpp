// Cell screen operations: windows, cursor, wrapping, scrolling and colours.
#include "platform/screen.h"

namespace kv::platform {

void Screen::Flush() const {
  // Taken first: the painting draws through this screen and must not start itself again.
  Deferred* d = deferred_;
  deferred_ = nullptr;
  // This can run inside a const read such as Version(), so cells painted here are already counted
  // when a display compares versions.
  d->Paint();
}

void Screen::SetTextMode(int lines) {
  Settle();
  if (lines != 25 && lines != 50) return;
  rows_ = 25;
  // A limit of 40 falls back to 25 rows, 47 gives 47, and 60 is cut to 50, the height of the cell
  // array.
  if (lines == 50) rows_ = rowLimit_ >= 43 ? (rowLimit_ > kMaxRows ? kMaxRows : rowLimit_) : 25;
  cells_.fill(Cell{});
  state_ = WindowState{1, 1, kColumns, rows_, 1, 1, 0x07};
  // The fill bypasses Put, so the change is counted here; otherwise Platform::Refresh could miss
  // the cleared screen.
  ++version_;
}

void Screen::SetWindow(int x1, int y1, int x2, int y2) {
  Settle();
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > rows_ || x1 > x2 || y1 > y2) return;
  state_.x1 = x1;
  state_.y1 = y1;
  state_.x2 = x2;
  state_.y2 = y2;
  state_.cursorX = 1;
  state_.cursorY = 1;
}

void Screen::ClearWindow() {
  Settle();
  for (int r = state_.y1; r <= state_.y2; ++r)
    for (int c = state_.x1; c <= state_.x2; ++c) Put(c, r, Cell{' ', state_.attr});
  state_.cursorX = 1;
  state_.cursorY = 1;
}

void Screen::ClearToEndOfLine() {
  Settle();
  const int row = state_.y1 + state_.cursorY - 1;
  for (int c = state_.x1 + state_.cursorX - 1; c <= state_.x2; ++c) Put(c, row, Cell{' ', state_.attr});
}

void Screen::GoTo(int column, int row) {
  Settle();
  // The limits are the window's width and height: a window from column 10 to 20 accepts columns 1
  // to 11.
  if (column < 1 || row < 1 || column > state_.x2 - state_.x1 + 1 || row > state_.y2 - state_.y1 + 1) return;
  state_.cursorX = column;
  state_.cursorY = row;
}

void Screen::Write(std::string_view text) {
  Settle();
  // Control bytes such as a newline are stored as cells too; they do not move the cursor to a new
  // line.
  for (char ch : text) WriteChar(static_cast<std::uint8_t>(ch));
}

void Screen::WriteChar(std::uint8_t ch) {
  Settle();
  const int width = state_.x2 - state_.x1 + 1;
  // Catches a cursor already past the edge, which SetState can leave.
  if (state_.cursorX > width) LineEnd();
  Put(state_.x1 + state_.cursorX - 1, state_.y1 + state_.cursorY - 1, Cell{ch, state_.attr});
  ++state_.cursorX;
  // The cursor wraps as soon as the right edge is passed, as a PC console does.
  if (state_.cursorX > width) LineEnd();
}

void Screen::LineEnd() {
  Settle();
  state_.cursorX = 1;
  if (state_.cursorY >= state_.y2 - state_.y1 + 1)
    ScrollUp();
  else
    ++state_.cursorY;
}

void Screen::ScrollUp() {
  // Going from the top down, each row is copied before it is overwritten. A one-row window skips
  // this and is only blanked.
  for (int r = state_.y1; r < state_.y2; ++r)
    for (int c = state_.x1; c <= state_.x2; ++c) Put(c, r, At(c, r + 1));
  for (int c = state_.x1; c <= state_.x2; ++c) Put(c, state_.y2, Cell{' ', state_.attr});
}

void Screen::SetForeground(int colour) {
  Settle();
  std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
  // Colour 20 on attribute 0x17 gives foreground 4 plus blink and keeps background 1: 0x94.
  std::uint8_t blink = (colour & 0xFF) >= 16 ? 0x80 : 0x00;
  state_.attr = static_cast<std::uint8_t>((state_.attr & 0x70) | fg | blink);
}

void Screen::SetBackground(int colour) {
  Settle();
  // Only three bits fit, so background 9 becomes 1; blink and foreground stay.
  state_.attr = static_cast<std::uint8_t>((state_.attr & 0x8F) | ((colour & 0x07) << 4));
}

Cell Screen::At(int column, int row) const {
  Settle();
  if (column < 1 || row < 1 || column > kColumns || row > rows_) return Cell{' ', 0x07};
  return cells_[(row - 1) * kColumns + (column - 1)];
}

void Screen::Put(int column, int row, Cell cell) {
  Settle();
  if (column < 1 || row < 1 || column > kColumns || row > rows_) return;
  Cell& slot = cells_[(row - 1) * kColumns + (column - 1)];
  // Rewriting the same cell leaves the version alone, so an identical redraw causes no new Show.
  if (slot == cell) return;
  slot = cell;
  ++version_;
}

std::string Screen::RowText(int row) const {
  Settle();
  std::string out;
  for (int c = 1; c <= kColumns; ++c) out.push_back(static_cast<char>(At(c, row).ch));
  return out;
}

}  // namespace kv::platform
