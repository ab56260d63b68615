// ncursesw terminal: cell screen to wide characters and colour pairs, raw bytes to key codes.
#include "platform/terminal.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <ncurses.h>
#include <time.h>

#include "platform/cp437.h"
#include "platform/runtime_error.h"
#include "platform/signals.h"

namespace kv::platform {
namespace {

// PC colour number to curses colour number.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool g_cursesActive = false;

// A signal that ends the program at once gives the terminal back on the way (called by the
// program, not by the signal handler).
void RestoreOnSignal() {
  if (g_cursesActive) endwin();
  g_cursesActive = false;
}

// The time between two looks at the terminal while the program works: well below the display's
// refresh interval (1/30 s) and the escape timeout. A key is seen that much later at most.
constexpr std::int64_t kLookMilliseconds = 10;

// The coarse monotonic clock: read without a system call, good to a few milliseconds.
std::int64_t CoarseMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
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

// A text in rows of at most width characters, broken at blanks; '~' is a blank that does not break.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> rows;
  std::string row, word;
  auto place = [&](std::string w) {
    while (static_cast<int>(w.size()) > width) {  // a word wider than the terminal is cut
      if (!row.empty()) rows.push_back(row);
      rows.push_back(w.substr(0, static_cast<std::size_t>(width)));
      row.clear();
      w.erase(0, static_cast<std::size_t>(width));
    }
    if (w.empty()) return;
    if (row.empty())
      row = w;
    else if (static_cast<int>(row.size() + 1 + w.size()) <= width)
      row += " " + w;
    else {
      rows.push_back(row);
      row = w;
    }
  };
  for (char c : text) {
    if (c == ' ') {
      place(word);
      word.clear();
    } else {
      word.push_back(c == '~' ? ' ' : c);
    }
  }
  place(word);
  if (!row.empty()) rows.push_back(row);
  return rows;
}

}  // namespace

ColourDepth ChooseColourDepth(bool hasColours, int colours, int pairs) {
  if (!hasColours) return ColourDepth::kNone;
  if (colours >= 16 && pairs >= PairsUsed(ColourDepth::kSixteen)) return ColourDepth::kSixteen;
  if (colours >= 8 && pairs >= PairsUsed(ColourDepth::kEight)) return ColourDepth::kEight;
  return ColourDepth::kNone;
}

int PairsUsed(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen: return 8 * 16;
    case ColourDepth::kEight: return 8 * 8;
    default: return 1;
  }
}

// Pair number = background * (foregrounds of the depth) + foreground. Pair 0 cannot be set up (it
// is the terminal's own colours), so black on black, the one attribute that would need it, is
// drawn with pair 7 (light grey on black): as a blank, or, for dark grey on 8 colours, dimmed.
PairColours ColoursOfPair(ColourDepth depth, int pair) {
  switch (depth) {
    case ColourDepth::kSixteen: return {pair % 16, pair / 16};
    case ColourDepth::kEight: return {pair % 8, pair / 8};
    default: return {7, 0};
  }
}

CellLook LookOf(std::uint8_t attr, ColourDepth depth) {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  switch (depth) {
    case ColourDepth::kSixteen:
      look.pair = bg * 16 + fg;
      if (look.pair == 0) {
        look.pair = 7;
        look.blank = true;
      }
      break;
    case ColourDepth::kEight:
      look.pair = bg * 8 + (fg & 7);
      look.bold = (fg & 8) != 0;
      if (look.pair == 0) {
        look.pair = 7;
        look.dim = look.bold;
        look.blank = !look.bold;
        look.bold = false;
      }
      break;
    case ColourDepth::kNone:
      look.bold = (fg & 8) != 0;
      look.reverse = bg != 0;
      look.blank = fg == 0 && bg == 0;
      break;
  }
  return look;
}

std::vector<std::string> TooSmallMessage(int columns, int rows) {
  const int width = columns < 1 ? 1 : columns;
  std::vector<std::string> out =
      Wrap("Korvantel needs a terminal window of at least 80~x~25 characters.", width);
  for (std::string& row :
       Wrap("This one has " + std::to_string(columns) + "~x~" + std::to_string(rows) + ". Please make the window larger.",
            width))
    out.push_back(row);
  return out;
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, Cp437ToUnicode(c));
  return out;
}

std::vector<std::string> KeptLines(const Screen& screen) {
  const WindowState& st = screen.State();
  int lastRow = st.y1 + st.cursorY - 1;
  if (st.cursorX == 1) --lastRow;
  return ScreenLines(screen, lastRow);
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
  // The frame and block characters need Unicode; a locale without UTF-8 (often one left unset)
  // would drop them, so the characters are taken as UTF-8 where the system has that locale.
  if (std::string(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  if (!getenv("ESCDELAY")) set_escdelay(25);
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // raw bytes: our own parser decodes the sequences
  nodelay(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) start_color();
  depth_ = ChooseColourDepth(has_colors(), COLORS, COLOR_PAIRS);
  for (int pair = 1; pair < PairsUsed(depth_); ++pair) {
    const PairColours c = ColoursOfPair(depth_, pair);
    init_pair(static_cast<short>(pair), static_cast<short>(kCursesColour[c.foreground & 7] + (c.foreground & 8)),
              kCursesColour[c.background]);
  }
  heldErrors_ = std::tmpfile();
  if (heldErrors_) SetErrorStream(heldErrors_);
  g_cursesActive = active_ = true;
  SetSignalRestore(RestoreOnSignal);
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
  SetErrorStream(nullptr);
  if (heldErrors_) {
    std::rewind(heldErrors_);
    char buf[1024];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, heldErrors_)) std::fwrite(buf, 1, n, stderr);
    std::fflush(stderr);
    std::fclose(heldErrors_);
    heldErrors_ = nullptr;
  }
}

int Terminal::Rows() const { return LINES; }

void Terminal::DrawTooSmall() {
  erase();
  attrset(A_NORMAL);
  const std::vector<std::string> rows = TooSmallMessage(COLS, LINES);
  for (int r = 0; r < static_cast<int>(rows.size()) && r < LINES; ++r) mvaddnstr(r, 0, rows[r].c_str(), COLS);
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
      const CellLook look = LookOf(cell.attr, depth_);
      attr_t attrs = A_NORMAL;
      if (look.bold) attrs |= A_BOLD;
      if (look.dim) attrs |= A_DIM;
      if (look.blink) attrs |= A_BLINK;
      if (look.reverse) attrs |= A_REVERSE;
      wchar_t wc[2] = {look.blank ? L' ' : static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, wc, attrs, static_cast<short>(look.pair), nullptr);
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  refresh();
}

bool Terminal::Quiet() const { return looked_ && CoarseMilliseconds() - lastLookMs_ < kLookMilliseconds; }

void Terminal::Pump() {
  lastLookMs_ = CoarseMilliseconds();
  looked_ = true;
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
  if (!Quiet()) Pump();
  return parser_.HasKey();
}

int Terminal::TakeKey() { return parser_.PopKey(); }

void Terminal::Start(int) { beep(); }

}  // namespace kv::platform
