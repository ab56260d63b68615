// The stack of saved screen rectangles that windows and boxes push and pop.
#pragma once
#include <memory>
#include <vector>

#include "platform/screen.h"

namespace kv {

struct WindowStackEntry {
  platform::WindowState saved;
  int x1 = 1, y1 = 1, x2 = 1, y2 = 1;
  std::vector<platform::Cell> cells;  // the rectangle, row by row
};

struct WindowStack {
  std::vector<WindowStackEntry> entries;  // the last one is the top
  int Count() const { return static_cast<int>(entries.size()); }
};

}  // namespace kv
