// The session parameters window: ten switch lines changed with SPACE and BACKSPACE, and EnterValue.
#include "ui/parameters.h"

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "stats/tables.h"
#include "reports/plain_tables.h"
#include "ui/help.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"
#include "core/text.h"

namespace kv::ui {
namespace {

namespace key = platform::key;

// How SPACE changes a line's value.
enum class Step { Toggle, NextColour, Lines, Entry, Separator };

// One line of the window as data. Drawing, changing, defaults and help look it up by line number,
// and SwitchField, TextField, Number and SetNumber find the setting behind it by the same number.
// Moving a row therefore means renumbering those functions and kDisplayLinesLine as well.
struct ParameterLine {
  std::string_view label;  // 41 characters; the value follows in column 42
  Step step;
  std::string_view defaultValue;  // what BACKSPACE sets
  int maximum;                    // for Step::Entry
  int helpPage;
};

constexpr ParameterLine kLines[] = {
    {" display ARP operations ............. -A:", Step::Toggle, "OFF", 0, 7},
    {" display debugging information ...... -G:", Step::Toggle, "OFF", 0, 7},
    {" display frame hex dump ............. -X:", Step::Toggle, "ON", 0, 6},
    {" display mode: background color ..... -C:", Step::NextColour, "0", 0, 5},
    {" display mode: 25/50 lines .......... -M:", Step::Lines, "50", 0, 5},
    {" delay between frames (0-60 sec) .... -D:", Step::Entry, "0", 60, 5},
    {" halt at target frame number n ...... -F:", Step::Entry, "0", 65535, 5},
    {" halt on all alarms & messages ...... -H:", Step::Toggle, "ON", 0, 6},
    {" halt on system error messages ...... -E:", Step::Toggle, "OFF", 0, 6},
    {" CSV separator ...................... -S:", Step::Separator, ";", 0, 6},
};
constexpr int kLineCount = static_cast<int>(std::size(kLines));
// The table capacity is shown below the lines, in the colour of what cannot be changed here: the
// tables of a run keep the capacity they started with.
constexpr std::string_view kCapacityLabel = " table capacity (command line only) . -T:";
// The chronological records and the intervals of the traffic over time: command line only too.
constexpr std::string_view kRecordsLabel = " records, intervals (command line only) .";
static_assert(kRecordsLabel.size() == kCapacityLabel.size());
constexpr int kDisplayLinesLine = 5;
constexpr std::size_t kWindowWidth = 73;  // the window (5, 4)-(77, 21) inside the box

constexpr std::string_view kKeyLines[] = {
    " <SPACE> ............................ change value",
    " <BACKSPACE> ........................ set value to default",
    " <ESC> or <ENTER> ................... accept values / close menu",
};

// The switch of a line, or nullptr for the other lines.
Switch* SwitchField(SessionSettings& s, int line) {
  switch (line) {
    case 1: return &s.ShowArpOps;
    case 2: return &s.ShowDebug;
    case 3: return &s.ShowHexDump;
    case 8: return &s.HaltOnAlarms;
    case 9: return &s.HaltOnSystemErrors;
    default: return nullptr;
  }
}

// The text field of a line (the separator), or nullptr.
std::string* TextField(SessionSettings& s, int line) { return line == 10 ? &s.CsvSeparator : nullptr; }

int Number(const SessionSettings& s, int line) {
  switch (line) {
    case 4: return s.BackgroundColor;
    case 5: return s.DisplayLines;
    case 6: return s.FrameDelay;
    default: return s.TargetFrame;
  }
}

void SetNumber(SessionSettings& s, int line, int value) {
  switch (line) {
    // The casts lose nothing for values set in this window: colours end at 7, lines are 25 or 50,
    // and the delay is at most 60.
    case 4: s.BackgroundColor = static_cast<std::uint8_t>(value); break;
    case 5: s.DisplayLines = static_cast<std::uint8_t>(value); break;
    case 6: s.FrameDelay = static_cast<std::uint8_t>(value); break;
    default: s.TargetFrame = value; break;
  }
}

std::string ValueText(SessionSettings& s, int line) {
  if (const Switch* value = SwitchField(s, line)) return std::string(SwitchText(*value));
  if (const std::string* text = TextField(s, line)) return *text;
  return IntToText(Number(s, line));
}

void ChangeValue(Program& p, int line) {
  SessionSettings& s = p.settings;
  const ParameterLine& l = kLines[line - 1];
  std::string* text = TextField(s, line);
  Switch* value = SwitchField(s, line);
  const int n = text || value ? 0 : Number(s, line);
  switch (l.step) {
    case Step::Toggle: *value = IsOn(*value) ? Switch::Off : Switch::On; break;
    case Step::Separator: text->assign(1, *text == ";" ? ',' : ';'); break;
    case Step::NextColour: SetNumber(s, line, n >= 7 ? 0 : n + 1); break;
    case Step::Lines: SetNumber(s, line, n == 25 ? 50 : 25); break;
    case Step::Entry: SetNumber(s, line, EnterValue(p, n, l.maximum)); break;
  }
}

void SetDefault(SessionSettings& s, int line) {
  const std::string_view value = kLines[line - 1].defaultValue;
  if (Switch* field = SwitchField(s, line))
    *field = SwitchOf(value == "ON");
  else if (std::string* text = TextField(s, line))
    *text = value;
  else
    SetNumber(s, line, TextToInt(value));
}

void DrawLayout(Program& p) {
  platform::Screen& s = p.screen();
  for (int line = 1; line <= kLineCount; ++line) {
    s.GoTo(1, line + 1);
    s.Write(kLines[line - 1].label);
  }
  s.SetForeground(15);
  for (int i = 0; i < 3; ++i) {
    s.GoTo(1, 13 + i);
    s.Write(kKeyLines[i]);
  }
  s.SetForeground(7);
  s.GoTo(1, kLineCount + 2);
  // Without -T each run takes the capacity its files call for.
  if (p.settings.TableCapacityGiven)
    s.Write(std::string(kCapacityLabel) + IntToText(p.settings.TableCapacity) + " (ARP table " +
            IntToText(p.settings.TableCapacity / 2) + ")");
  else
    s.Write(std::string(kCapacityLabel) + IntToText(kDefaultTableCapacity) + ", for captures " +
            IntToText(kCaptureTableCapacity));
  s.GoTo(1, 16);
  // Cut to the row: the longest intervals would wrap.
  s.Write(Cut(std::string(kRecordsLabel) + std::string(SwitchText(p.settings.WriteRecords)) + ", " +
                  reports::SecondsText(p.settings.IntervalNanoseconds) + " s, " +
                  IntToText(p.settings.IntervalFrames) + " frames",
              kWindowWidth));
  s.GoTo(1, 17);
  const std::string files =
      " Trace File: " + p.settings.CurrentTrace.Name + " * Event File: " + p.settings.EventFileName;
  // A long line wraps onto the window's last row; it is cut before it passes that row, which
  // would scroll the whole box up.
  s.Write(Cut(files, 2 * kWindowWidth - 1));
  s.SetForeground(10);
  for (int line = 1; line <= kLineCount; ++line) {
    s.GoTo(42, line + 1);
    s.ClearToEndOfLine();
    s.Write(ValueText(p.settings, line));
  }
}

// A whole decimal number after leading blanks, from 0 to the maximum.
bool AcceptedNumber(std::string_view text, int maximum, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // An empty entry, or one of blanks alone, is refused and not read as 0.
  if (i == text.size()) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    // A sign, a decimal point or a blank after the digits refuses the whole entry.
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
    // Checked after every digit, so n cannot overflow however long the entry is: with a maximum of
    // 60, 61 fails at its second digit.
    if (n > maximum) return false;
  }
  value = static_cast<int>(n);
  return true;
}

}  // namespace

int EnterValue(Program& p, int current, int maximum) {
  platform::Screen& s = p.screen();
  PushWindow(p, 2, 9, 79, 13);
  DrawFramedBox(s, 3, 10, 78, 12, "", 12, 14);
  s.SetForeground(14);
  s.Write("Enter value (max: " + IntToText(maximum) + "): ");
  FlushKeyboard(p);
  const std::string typed = ReadLine(p);
  s.LineEnd();
  int result = current;
  if (!AcceptedNumber(typed, maximum, result)) {
    result = current;
    ShowMessageBox(p, "Value not supported");
  }
  PopWindow(p);
  return result;
}

void SessionParametersWindow(Program& p, TitleForm form) {
  platform::Screen& s = p.screen();
  const bool run = form == TitleForm::Run;
  if (run) {
    PushWindow(p, 1, 1, 80, p.settings.DisplayLines);
    SetTextMode(p, 25);
    DrawTitleBar(p, TitleForm::Configuration);
  }
  ShowKeyHelp(s, 1);
  DrawFramedBox(s, 3, 3, 78, 22, "Korvantel Session Parameters", 5, 14);
  s.SetForeground(14);
  s.SetBackground(5);
  s.ClearWindow();
  DrawLayout(p);
  int current = 1, previous = 1, k = 0;
  do {
    SetColors(s, 5, 10);
    s.GoTo(50, previous + 1);
    s.ClearToEndOfLine();
    s.GoTo(50, current + 1);
    s.Write("<");
    k = ReadKeyCode(p);
    if (k == key::kUp) {
      previous = current;
      current = current == 1 ? kLineCount : current - 1;
    } else if (k == key::kDown) {
      previous = current;
      current = current == kLineCount ? 1 : current + 1;
    }
    s.GoTo(42, current + 1);
    if (k == key::kF1) {
      PushWindow(p, 1, 1, 80, 25);
      HelpPages(p, TitleForm::Configuration, kLines[current - 1].helpPage);
      PopWindow(p);
    } else if (k == key::kSpace || k == key::kBackspace) {
      s.GoTo(42, current + 1);
      s.ClearToEndOfLine();
      if (k == key::kSpace)
        ChangeValue(p, current);
      else
        SetDefault(p.settings, current);
      if (current == kDisplayLinesLine) {
        // The window goes at once: the mode switch clears the screen anyway.
        if (run) PopWindow(p);
        SetTextMode(p, p.settings.DisplayLines);
        if (run) FrameViewHeader(p);
        return;
      }
      s.Write(ValueText(p.settings, current));
    }
  } while (k != key::kEsc && k != key::kEnter);
  FlushKeyboard(p);
  if (run) {
    SetTextMode(p, p.settings.DisplayLines);
    PopWindow(p);
  }
}

}  // namespace kv::ui
