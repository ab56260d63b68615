// ncursesw terminal: cell screen to wide characters and colour pairs, raw bytes to key codes.
#include "platform/terminal.h"

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ncurses.h>
#include <unistd.h>

#include "platform/cp437.h"

namespace kv::platform {
namespace {

// PC colour number to curses colour number.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool g_cursesActive = false;

void OnFatalSignal(int sig) {
  if (g_cursesActive) endwin();
  g_cursesActive = false;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

std::vector<std::string> ScreenLines(const Screen& screen, int lastRow) {
  std::vector<std::string> lines;
  for (int r = 1; r <= lastRow && r <= screen.Rows(); ++r) {
    std::string row = screen.RowText(r);
    while (!row.empty() && (row.back() == ' ' || row.back() == 0)) row.pop_back();
    lines.push_back(row);
  }
  return lines;
}

Terminal::Terminal() {
  std::setlocale(LC_ALL, "");
  if (!getenv("ESCDELAY")) set_escdelay(25);
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // raw bytes: our own parser decodes the sequences
  nodelay(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    richColour_ = COLORS >= 16 && COLOR_PAIRS >= 129;
    if (richColour_) {
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          init_pair(static_cast<short>(1 + bg * 16 + fg),
                    static_cast<short>(kCursesColour[fg & 7] + (fg & 8)), kCursesColour[bg]);
    } else if (COLOR_PAIRS >= 65) {
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg)
          init_pair(static_cast<short>(1 + bg * 8 + fg), kCursesColour[fg], kCursesColour[bg]);
    }
  }
  g_cursesActive = active_ = true;
  std::signal(SIGINT, OnFatalSignal);
  std::signal(SIGTERM, OnFatalSignal);
  std::signal(SIGHUP, OnFatalSignal);
}

Terminal::~Terminal() { Restore(); }

void Terminal::Restore(const std::vector<std::string>& keepLines) {
  if (!active_) return;
  erase();
  refresh();
  endwin();
  g_cursesActive = active_ = false;
  for (const std::string& line : keepLines) std::printf("%s\n", Cp437ToUtf8(line).c_str());
  std::fflush(stdout);
}

int Terminal::Rows() const { return LINES; }

void Terminal::DrawTooSmall() {
  erase();
  attrset(A_NORMAL);
  mvprintw(0, 0, "Korvantel needs a terminal window of at least 80 x 25 characters.");
  mvprintw(1, 0, "This one has %d x %d. Please make the window larger.", COLS, LINES);
  refresh();
}

void Terminal::Show(const Screen& screen) {
  last_ = &screen;
  if (COLS < kColumns || LINES < 25) {
    if (!tooSmall_) DrawTooSmall();
    tooSmall_ = true;
    return;
  }
  if (tooSmall_) {
    tooSmall_ = false;
    fullRedraw_ = true;
    erase();
  }
  const int rows = std::min(screen.Rows(), LINES);
  if (fullRedraw_ || shown_.size() != static_cast<std::size_t>(kColumns * rows)) {
    shown_.assign(static_cast<std::size_t>(kColumns * rows), Cell{0, 0xFF});
    erase();
    fullRedraw_ = false;
  }
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const Cell cell = screen.At(c, r);
      Cell& old = shown_[(r - 1) * kColumns + (c - 1)];
      if (old == cell) continue;
      old = cell;
      const int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (richColour_) {
        pair = static_cast<short>(1 + bg * 16 + fg);
      } else if (COLOR_PAIRS >= 65) {
        pair = static_cast<short>(1 + bg * 8 + (fg & 7));
        if (fg & 8) attrs |= A_BOLD;
      } else {
        if (fg & 8) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
      }
      if (cell.attr & 0x80) attrs |= A_BLINK;
      wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, wc, attrs, pair, nullptr);
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  refresh();
}

void Terminal::Pump() {
  const double now = Seconds();
  for (;;) {
    const int ch = getch();
    if (ch == ERR) break;
    if (ch == KEY_RESIZE) {
      fullRedraw_ = true;
      tooSmall_ = false;
      if (last_) Show(*last_);
      continue;
    }
    if (ch >= 0 && ch < 256) parser_.Feed(static_cast<std::uint8_t>(ch), now);
  }
  parser_.Tick(now);
}

bool Terminal::KeyWaiting() {
  Pump();
  return parser_.HasKey();
}

int Terminal::TakeKey() { return parser_.PopKey(); }

void Terminal::Start(int) { beep(); }

}  // namespace kv::platform
