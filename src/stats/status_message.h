// A status line message built from parts in a text reused from frame to frame.
#pragma once
#include <initializer_list>
#include <string_view>

#include "session/program.h"
#include "ui/bars.h"

namespace kv::stats {

inline void StatusMessage(Program& p, std::initializer_list<std::string_view> parts, int colour = 11) {
  std::string& text = p.tables.MessageText;
  text.clear();
  for (std::string_view part : parts) text.append(part);
  ui::StatusLine(p, text, colour);
}

}  // namespace kv::stats
