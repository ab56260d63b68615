// The title bar (row 1), the status line (row R - 1) and the key-help line (row 25 or R).
#pragma once
#include <cstdint>
#include <string_view>

#include "ui/program.h"

namespace kv::ui {

enum class TitleForm { Configuration, Run };

void DrawTitleBar(Program& p, TitleForm form);
void ShowKeyHelp(platform::Screen& s, int kind);
// The status line, then in debug mode its pause.
void StatusLine(Program& p, std::string_view text, int colour = 11);
// Only the painting of a status line, as shown during the given frame.
void PaintStatusLine(platform::Screen& s, std::string_view text, int colour, std::int32_t frameNumber);
void ShowByte(Program& p, int position, std::uint8_t byte);
void DisplayPause(Program& p);

}  // namespace kv::ui
