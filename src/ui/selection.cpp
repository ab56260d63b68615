// The trace file selection window: scan, sorted list with size and date, cursor and marks.
#include "ui/selection.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/address_text.h"
#include "platform/dir_search.h"
#include "platform/keyboard.h"
#include "ui/screen_ops.h"
#include "ui/bars.h"
#include "ui/screen_ops.h"
#include "core/text.h"

namespace kv::ui {
namespace {

namespace key = platform::key;

// Extensions of the trace files listed, compared in upper case.
constexpr std::string_view kTraceExtensions[] = {".ENF", ".TRF", ".PCAP", ".PCAPNG", ".CAP", ".GZ"};
// Equals the height of the window DrawLayout opens for the list, rows 4 to 20; the two must change
// together.
constexpr int kListRows = 17;
// One less than the list height, so a page step keeps one row of the previous page in view.
constexpr int kPageStep = 16;

// Must follow each change of marks, since MarkedCount and the shown name are derived here and not
// kept up to date elsewhere in the list code. `last` is used only when exactly one file is marked.
void UpdateMarkSummary(SessionSettings& s) {
  int marked = 0, last = 0;
  for (int i = 1; i <= s.TraceCount; ++i)
    if (s.TraceList[i].Mark == FileState::On) {
      ++marked;
      last = i;
    }
  s.MarkedCount = marked;
  if (marked == 0)
    s.CurrentTrace.Name = "<none>";
  else if (marked == 1)
    s.CurrentTrace.Name = s.TraceList[last].Name;
  else
    s.CurrentTrace.Name = "<multiple>";
}

// Files stay in TraceList in the order found; only the indexes in TraceOrder are sorted, by
// insertion. Both arrays count from 1.
void ScanTraceFiles(Program& p) {
  SessionSettings& s = p.settings;
  auto& order = p.monitor.TraceOrder;
  // Before the first scan the list holds the trace files named on the command line; those the
  // directory has stay marked.
  std::vector<std::string> named;
  // The names are copied first because the scan below overwrites the same entries from index 1.
  for (int i = 1; i <= s.TraceCount; ++i) named.push_back(UpperCase(s.TraceList[i].Name));
  s.TraceCount = 0;
  for (const platform::DirEntry& found : platform::FindFiles("*")) {
    if (s.TraceCount >= kTraceListSize) break;
    if (!IsTraceFileName(found.name)) continue;
    // A name longer than a Name holds would be cut to one that no file has: the run could not open it.
    if (found.name.size() > kNameLength) continue;
    const int n = ++s.TraceCount;
    TraceFile& e = s.TraceList[n];
    e.Name = found.name;
    e.Mark = FileState::Off;
    e.FileTime = found.packedTime;
    e.FileSize = found.size;
    if (std::find(named.begin(), named.end(), UpperCase(e.Name)) != named.end()) e.Mark = FileState::On;
    int k = 1;
    // Finds the first position whose name sorts after the new one. With B, C and then A found, k
    // stays 1 and the order 1, 2 becomes 3, 1, 2.
    while (k < n && !TextBefore(e.Name, s.TraceList[order[k]].Name)) {
      PollEscape(p);
      ++k;
    }
    // Shifts from the end downwards, so that each index is copied before its place is overwritten.
    for (int j = n; j > k; --j) {
      order[j] = order[j - 1];
      PollEscape(p);
    }
    order[k] = n;
  }
  // Set even if nothing was found, so a later opening does not search the directory again.
  p.monitor.TraceListScanned = true;
  UpdateMarkSummary(s);
}

std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Unpacks the DOS date and time: the year since 1980, month and day in the high half, and hours,
// minutes and two-second units in the low half. 0x5A2F6C3A gives 2025-01-15 13:33:52.
std::string DateTimeText(std::uint32_t packed) {
  const std::uint32_t date = packed >> 16, time = packed & 0xFFFF;
  return IntToText(1980 + (date >> 9)) + "-" + TwoDigits((date >> 5) & 15) + "-" + TwoDigits(date & 31) + "  " +
         TwoDigits(time >> 11) + ":" + TwoDigits((time >> 5) & 63) + ":" + TwoDigits((time & 31) * 2);
}

struct Cursor {
  int top = 0;  // sorted positions above the list window
  int row = 1;  // 1 to 17
  int Current() const { return top + row; }
};

// The trace file at a position of the list sorted by name.
const TraceFile& Listed(const Program& p, int position) { return p.settings.TraceList[p.monitor.TraceOrder[position]]; }

void WriteListRow(platform::Screen& s, const TraceFile& e, int row, bool highlight) {
  if (highlight)
    SetColors(s, 1, 14);
  else
    SetColors(s, 6, 7);
  s.GoTo(1, row);
  s.ClearToEndOfLine();
  s.Write(e.Mark == FileState::On ? " \xFB " : "   ");
  // The name has columns 4 to 19; a longer one would run into the size.
  s.Write(Cut(e.Name, 16));
  s.GoTo(20, row);
  s.Write(RightAligned(IntToText(static_cast<std::int64_t>(e.FileSize)), 15) + " byte(s)");
  s.GoTo(48, row);
  s.Write(DateTimeText(e.FileTime));
}

// Needs no check of c.top against the count: MoveCursor keeps top at 0 for lists shorter than the
// window and at most n - 17 otherwise.
void WriteWholeList(Program& p, const Cursor& c) {
  const int n = p.settings.TraceCount;
  for (int row = 1; row <= std::min(kListRows, n); ++row) WriteListRow(p.screen(), Listed(p, c.top + row), row, row == c.row);
}

// Repaints the marks in the normal colours, on the cursor row too; the caller must then draw that
// row again to restore its highlight.
void WriteMarkColumns(Program& p, const Cursor& c) {
  platform::Screen& s = p.screen();
  SetColors(s, 6, 7);
  for (int row = 1; row <= std::min(kListRows, p.settings.TraceCount - c.top); ++row) {
    s.GoTo(1, row);
    s.Write(p.settings.TraceList[p.monitor.TraceOrder[c.top + row]].Mark == FileState::On ? " \xFB " : "   ");
  }
}

void SetAllMarks(SessionSettings& s, FileState mark) {
  for (int i = 1; i <= s.TraceCount; ++i) s.TraceList[i].Mark = mark;
}

// Moves the cursor for a cursor key; other keys leave it.
void MoveCursor(Cursor& c, int k, int n) {
  const int current = c.Current();
  switch (k) {
    case key::kUp:
      // Up on the first file wraps to the last: with 40 files top becomes 23 and row 17, position
      // 40.
      if (current == 1) {
        c.top = n > kListRows ? n - kListRows : 0;
        c.row = n > kListRows ? kListRows : n;
      } else if (c.row == 1) {
        --c.top;
      } else {
        --c.row;
      }
      break;
    case key::kDown:
      if (current == n) {
        c.top = 0;
        c.row = 1;
      } else if (c.row == kListRows) {
        ++c.top;
      } else {
        ++c.row;
      }
      break;
    case key::kPgUp:
      if (current == 1) break;
      // The first press goes to the top row of the window, and only the next one scrolls.
      if (c.row > 1)
        c.row = 1;
      else
        c.top = c.top <= kPageStep ? 0 : c.top - kPageStep;
      break;
    case key::kPgDn:
      if (current == n) break;
      // With 40 files, repeated presses from the first go to positions 17, 33 and 40. The check
      // for the last file above keeps n - kListRows from going negative in a short list.
      if (c.row < kListRows)
        c.row = n >= kListRows ? kListRows : n;
      else if (current + kPageStep > n)
        c.top = n - kListRows;
      else
        c.top += kPageStep;
      break;
    case key::kCtrlPgUp:
      c.top = 0;
      c.row = 1;
      break;
    case key::kCtrlPgDn:
      c.top = std::max(0, n - kListRows);
      c.row = std::min(n, kListRows);
      break;
  }
}

void DrawLayout(Program& p) {
  platform::Screen& s = p.screen();
  DrawTitleBar(p, TitleForm::Configuration);
  s.SetWindow(1, 23, 80, 25);
  SetColors(s, p.settings.BackgroundColor, 12);
  s.ClearWindow();
  s.Write(" Mark one or multiple trace file(s) * Use arrow keys to move UP+DOWN           ");
  s.LineEnd();
  s.Write(" SPACE=Clear/Mark single trace file                                            ");
  s.LineEnd();
  s.Write(" LEFT/RIGHT=Clear/Mark all                        ENTER/ESC=Accept+Close Window");
  const std::string title =
      "LANdecoder Trace Files (" + IntToText(p.settings.TraceCount) + ") (max:" + IntToText(kTraceListSize) + ")";
  DrawFramedBox(s, 3, 3, 78, 21, title, 6, 14);
  // Comes last because the row writers use coordinates relative to this window, inside the frame.
  s.SetWindow(5, 4, 76, 20);
}

}  // namespace

// Only the part from the last dot counts, so "a.pcap.gz" is judged by ".GZ".
bool IsTraceFileName(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = UpperCase(name.substr(dot));
  return std::find(std::begin(kTraceExtensions), std::end(kTraceExtensions), extension) !=
         std::end(kTraceExtensions);
}

void TraceFileSelection(Program& p) {
  SessionSettings& st = p.settings;
  if (!p.monitor.TraceListScanned) ScanTraceFiles(p);
  if (st.TraceCount == 0) {
    ShowMessageBox(p, "No LANdecoder trace files found in current direcory - exit.");
    ShowMessageBox(p, "Current directory: " + st.CurrentDirectory);
    return;
  }
  platform::Screen& s = p.screen();
  const int n = st.TraceCount;
  DrawLayout(p);
  Cursor c;
  WriteWholeList(p, c);
  s.GoTo(1, c.row);
  FlushKeyboard(p);
  int k = 0;
  do {
    k = ReadKeyCode(p);
    // Kept so that the row the cursor leaves can be redrawn without its highlight.
    const Cursor before = c;
    bool marksChanged = true;
    if (k == 'C' || k == 'c' || k == key::kLeft)
      SetAllMarks(st, FileState::Off);
    else if (k == 'M' || k == 'm' || k == key::kRight)
      SetAllMarks(st, FileState::On);
    else if (k == key::kSpace) {
      // The cursor is a sorted position, so it must go through TraceOrder to reach the entry.
      TraceFile& e = st.TraceList[p.monitor.TraceOrder[c.Current()]];
      e.Mark = e.Mark == FileState::Off ? FileState::On : FileState::Off;
    } else {
      marksChanged = false;
      MoveCursor(c, k, n);
    }
    if (marksChanged) {
      UpdateMarkSummary(st);
      WriteMarkColumns(p, c);
    }
    // The list scrolls only with the cursor ending on the first or last window row, so elsewhere
    // two rows are enough. The old row is drawn first: if the cursor has not moved, the highlight
    // is written last and stays.
    if (c.row == 1 || c.row == kListRows) {
      WriteWholeList(p, c);
    } else {
      WriteListRow(s, Listed(p, before.Current()), before.row, false);
      WriteListRow(s, Listed(p, c.Current()), c.row, true);
    }
    s.GoTo(1, c.row);
    PollEscape(p);
  } while (k != key::kEnter && k != key::kEsc);
}

}  // namespace kv::ui
