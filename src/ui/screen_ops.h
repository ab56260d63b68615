// Windows and boxes over the cell screen, colours, keyboard helpers and waits.
#pragma once
#include <string>
#include <string_view>

#include "ui/program.h"

namespace kv::ui {

void SetColors(platform::Screen& s, int background, int foreground);
void FlushKeyboard(Program& p);
// Returns after n seconds of the time of day or as soon as a key is waiting (the key stays).
void WaitSecondsOrKey(Program& p, int n);
// One key code; an extended key gives 0 first. A closed keyboard gives ENTER.
int ReadKey(Program& p);
// One key where windows do not tell an extended key from a character: the second code of an
// extended key stands for it.
int ReadKeyCode(Program& p);
// A typed line with echo in the current attribute; BACKSPACE deletes, ENTER ends.
std::string ReadLine(Program& p);
// A key is waiting, or none can ever come.
bool KeyOrClosed(Program& p);

void PushWindow(Program& p, int x1, int y1, int x2, int y2);
void PopWindow(Program& p);
void DrawFramedBox(platform::Screen& s, int x1, int y1, int x2, int y2, std::string_view title, int background,
                   int foreground);
void ShowMessageBox(Program& p, std::string_view text);

// With -G:ON, ESC among the waiting keys ends the program with exit code 27.
void PollEscape(Program& p);

// The text mode switch: 25 or 50 lines.
void SetTextMode(Program& p, int lines);

}  // namespace kv::ui
