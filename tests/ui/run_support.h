// Helpers of the frame monitor tests: rows built from placed texts, and keys at a given frame.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace kv::test {

// A screen row built from texts placed at columns, without its trailing blanks.
inline std::string Cols(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

// A frame number right-aligned in the 7 columns of the list views.
inline std::string FrameColumn(int number) {
  const std::string n = std::to_string(number);
  return std::string(7 - n.size(), ' ') + n;
}

// The frame number shown on the status line, 0 when the row is not a status line.
inline int StatusFrame(const TestPlatform& h) {
  const std::string row = h.Row(h.platform.screen.Rows() - 1);
  if (row.size() < 3 || row[0] != ' ' || row[1] != '[') return 0;
  return std::atoi(row.c_str() + 2);
}

// A key that arrives once frame n is done; the screen as it was then goes to `snapshot`.
inline void AtFrame(Harness& h, int n, int code, platform::Screen* snapshot = nullptr) {
  h.keys.Add(code, [&h, n, snapshot] {
    if (StatusFrame(h) < n) return false;
    if (snapshot) *snapshot = h.platform.screen;
    return true;
  });
}

}  // namespace kv::test
