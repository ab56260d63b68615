// Windows and boxes over the cell screen, colours, keyboard helpers and waits.
#include "ui/screen_ops.h"
#include "platform/runtime_error.h"

namespace kv::ui {

void SetColors(platform::Screen& s, int background, int foreground) {
  s.SetBackground(background);
  s.SetForeground(foreground);
}

void FlushKeyboard(Program& p) {
  while (p.os.KeyWaiting()) p.os.ReadKey();
}

bool KeyOrClosed(Program& p) { return p.os.KeyWaiting() || p.os.KeyboardClosed(); }

namespace {
int SecondsOfDay(const platform::DateTime& t) { return (t.hour * 60 + t.minute) * 60 + t.second; }
}  // namespace

void WaitSecondsOrKey(Program& p, int n) {
  if (n <= 0) return;
  const int start = SecondsOfDay(p.os.Now());
  for (;;) {
    const int now = SecondsOfDay(p.os.Now());
    if (KeyOrClosed(p)) return;
    const int passed = (now - start + 86400) % 86400;  // across midnight too
    if (passed >= n) return;
    p.os.Idle();
  }
}

int ReadKey(Program& p) { return p.os.ReadKey(); }

int ReadKeyCode(Program& p) {
  const int k = p.os.ReadKey();
  if (k != 0) return k;
  return p.os.ReadKey();
}

std::string ReadLine(Program& p) {
  std::string line;
  platform::Screen& s = p.screen();
  for (;;) {
    const int k = p.os.ReadKey();
    if (k == 0) {
      p.os.ReadKey();  // extended keys do not edit the line
      continue;
    }
    if (k == 13) break;
    if (k == 8) {
      if (!line.empty()) {
        line.pop_back();
        if (s.CursorColumn() > 1) {
          s.GoTo(s.CursorColumn() - 1, s.CursorRow());
          s.WriteChar(' ');
          s.GoTo(s.CursorColumn() - 1, s.CursorRow());
        }
      }
      continue;
    }
    if (k < 32 || k == 27) continue;
    line.push_back(static_cast<char>(k));
    s.WriteChar(static_cast<std::uint8_t>(k));
  }
  return line;
}

void PushWindow(Program& p, int x1, int y1, int x2, int y2) {
  platform::Screen& s = p.screen();
  WindowStackEntry e;
  e.saved = s.State();
  s.SetWindow(x1, y1, x2, y2);
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.y2 = y2;
  if (x2 >= x1 && y2 >= y1) {
    e.cells.reserve(static_cast<std::size_t>((x2 - x1 + 1) * (y2 - y1 + 1)));
    for (int r = y1; r <= y2; ++r)
      for (int c = x1; c <= x2; ++c) e.cells.push_back(s.At(c, r));
  }
  p.windows.entries.push_back(std::move(e));
  SetColors(s, 0, 0);
}

void PopWindow(Program& p) {
  if (p.windows.entries.empty()) return;
  platform::Screen& s = p.screen();
  const WindowStackEntry& e = p.windows.entries.back();
  std::size_t i = 0;
  for (int r = e.y1; r <= e.y2; ++r)
    for (int c = e.x1; c <= e.x2; ++c, ++i)
      if (r <= s.Rows()) s.Put(c, r, e.cells[i]);
  s.SetState(e.saved);
  p.windows.entries.pop_back();
}

void DrawFramedBox(platform::Screen& s, int x1, int y1, int x2, int y2, std::string_view title, int background,
                   int foreground) {
  SetColors(s, background, foreground);
  s.SetWindow(1, 1, 80, 25);
  const std::uint8_t a = s.Attribute();
  auto put = [&](int c, int r, std::uint8_t ch) { s.Put(c, r, platform::Cell{ch, a}); };
  put(x1, y1, 201);
  put(x2, y1, 187);
  put(x1, y2, 200);
  put(x2, y2, 188);
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    put(x1, r, 186);
    put(x2, r, 186);
  }
  for (int c = x1 + 1; c <= x2 - 1; ++c) {
    put(c, y1, 205);
    put(c, y2, 205);
  }
  if (!title.empty()) {
    // A title wider than the box is cut to the box's width.
    const int width = x2 - x1 + 1;
    std::string_view t = title.substr(0, static_cast<std::size_t>(width));
    const int c = x1 + (x2 - x1) / 2;
    int start = c - static_cast<int>(t.size()) / 2;
    if (start < x1) start = x1;
    for (std::size_t i = 0; i < t.size(); ++i) put(start + static_cast<int>(i), y1, static_cast<std::uint8_t>(t[i]));
  }
  for (int r = y1 + 1; r <= y2 - 1; ++r)
    for (int c = x1 + 1; c <= x2 - 1; ++c) put(c, r, ' ');
  s.SetWindow(x1 + 2, y1 + 1, x2 - 1, y2 - 1);
  s.SetForeground(7);
}

void ShowMessageBox(Program& p, std::string_view text) {
  PushWindow(p, 1, 2, 80, 25);
  DrawFramedBox(p.screen(), 3, 10, 78, 12, "!", 12, 14);
  // The interior holds 73 characters; a longer message is cut there rather than scrolled away.
  std::string_view t = text.substr(0, std::min<std::size_t>(text.size(), 78));
  if (t.size() > 72) t = t.substr(0, 72);
  int column = 36 - static_cast<int>(t.size()) / 2;
  if (column < 1) column = 1;
  p.screen().GoTo(column, 1);
  p.screen().SetForeground(15);
  p.screen().Write(t);
  FlushKeyboard(p);
  ReadKey(p);
  FlushKeyboard(p);
  PopWindow(p);
}

void PollEscape(Program& p) {
  if (!IsOn(p.settings.ShowDebug)) return;
  while (p.os.KeyWaiting()) {
    if (p.os.ReadKey() == 27) throw platform::ProgramExit{27};
  }
}

void SetTextMode(Program& p, int lines) { p.os.SetTextMode(lines); }

}  // namespace kv::ui
