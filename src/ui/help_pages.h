// The texts of the nine help pages: rows of coloured parts inside the help box.
#pragma once
#include <span>
#include <string_view>

namespace kv::ui {

inline constexpr int kHelpPageCount = 9;

struct HelpPart {
  int colour = 0;  // a foreground number, 140 for blinking light red
  std::string_view text;
};

// One row of a page: its parts follow each other from the column on, each in its own colour.
struct HelpRow {
  int page;
  int row;     // window row 1 to 16
  int column;  // window column of the first part
  HelpPart parts[3];
};

std::span<const HelpRow> HelpPageRows();

}  // namespace kv::ui
