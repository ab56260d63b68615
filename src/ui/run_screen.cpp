// The run on the screen: what each stage of the frame loop shows, and the waits between frames.
#include "ui/run_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/text.h"
#include "platform/runtime_error.h"
#include "stats/stats.h"
#include "ui/alarm.h"
#include "ui/bars.h"
#include "ui/monitor.h"
#include "ui/progress.h"
#include "ui/screen_ops.h"

namespace kv::ui {
namespace {

int SecondOfDay(Program& p) {
  const platform::DateTime t = p.os.Now();
  return (t.hour * 60 + t.minute) * 60 + t.second;
}

// After each frame: the delay, or at the target frame a line typed and discarded.
void DelayOrTargetHalt(Program& p) {
  const SessionSettings& s = p.settings;
  if (s.TargetFrame == 0) {
    Countdown(p, s.FrameDelay);
  } else if (p.run.frame.FrameNumber == s.TargetFrame) {
    ReadLine(p);
  }
}

}  // namespace

RunScreen::~RunScreen() {
  // The end of a run shows what was put off.
  if (before_.set || after_.set || viewPending_ || keyHelp_) p_.screen().Settle();
}

RunScreen::RunScreen(Program& p, bool lazy) : p_(p), lazy_(lazy) { TakeSwitches(); }

void RunScreen::TakeSwitches() {
  const SessionSettings& s = p_.settings;
  halts_ = IsOn(s.ShowDebug) || s.FrameDelay != 0 || s.TargetFrame != 0;
  if (halts_)
    painting_ = Painting::EveryStep;
  else if (!p_.os.screenSeen)
    painting_ = Painting::None;
  else
    painting_ = lazy_ ? Painting::Lazily : Painting::EveryStep;
  // Painted lazily, a passing text is seen only when a wait follows it: with -E:ON a refused
  // entry's message box stands over the step's message. Every other wait follows a text sent
  // regardless.
  Wants(IsOn(s.ShowDebug), painting_ == Painting::EveryStep || (Lazy() && IsOn(s.HaltOnSystemErrors)));
  HearRefusals(IsOn(s.HaltOnSystemErrors));  // a refusal is shown only as -E:ON's message box
}

RunScreen::Status& RunScreen::PutOff(int colour) {
  Status& st = Latest();
  Begin(st, colour);
  p_.screen().Defer(this);
  return st;
}

void RunScreen::Begin(Status& st, int colour) {
  st.set = true;
  st.colour = colour;
  st.frameNumber = p_.run.frame.FrameNumber;
  st.marks = false;
  if (st.frameNumber < 2) keyHelp_ = true;
}

void RunScreen::Stage(std::string_view status, int colour) {
  if (Unseen()) return;
  if (!Lazy()) {
    StatusLine(p_, status, colour);
    return;
  }
  Status& st = PutOff(colour);
  st.kind = Status::Kind::Copied;
  st.size = std::min(status.size(), st.text.size());
  std::copy_n(status.data(), st.size, st.text.data());
}

void RunScreen::Byte(int position, std::uint8_t byte) { ShowByte(p_, position, byte); }
void RunScreen::Step() { PollEscape(p_); }

void RunScreen::FoldStatuses() {
  if (after_.set) {
    before_.set = true;
    before_.kind = after_.kind;
    // Only the used part of the text is copied: a status line is short, its buffer is not.
    if (after_.kind == Status::Kind::Copied) std::copy_n(after_.text.data(), after_.size, before_.text.data());
    before_.size = after_.size;
    before_.doneFrame = after_.doneFrame;
    before_.colour = after_.colour;
    before_.frameNumber = after_.frameNumber;
    before_.marks = after_.marks;
  }
  after_.set = false;
}

void RunScreen::PaintStatus(const Status& st) {
  if (!st.set) return;
  TextBuffer done;
  std::string_view text = " ";
  if (st.kind == Status::Kind::Copied)
    text = {st.text.data(), st.size};
  else if (st.kind == Status::Kind::Done)
    text = pipeline::FrameDoneText(done, st.doneFrame);
  platform::Screen& s = p_.screen();
  PaintStatusLine(s, text, st.colour, st.frameNumber);
  if (st.marks) {
    s.GoTo(75, s.CursorRow());
    s.SetForeground(142);
    s.Write("!!");
  }
}

void RunScreen::Paint() {
  platform::Screen& s = p_.screen();
  const SessionSettings& settings = p_.settings;
  if (keyHelp_) ShowKeyHelp(s, 4);
  PaintStatus(before_);
  if (viewPending_ && view_ == 1) {
    // Painted lazily nobody pauses in debug mode, so the view is its fields and its hex dump.
    DrawDecodedFields(s, settings.BackgroundColor, shownFrame_, shownDecoded_, shownLan_);
    DrawHexDump(s, IsOn(settings.ShowHexDump), shownFrame_, shownDecoded_);
  } else if (viewPending_) {
    const int kept = std::min(lineCount_, kKeptLines);
    for (int i = lineCount_ - kept; i < lineCount_; ++i)
      PaintListLine(s, settings.BackgroundColor, p_.monitor.ListRow, view_, lines_[static_cast<std::size_t>(i % kKeptLines)]);
  }
  PaintStatus(after_);
  keyHelp_ = viewPending_ = false;
  before_.set = after_.set = false;
  lineCount_ = 0;
}

void RunScreen::HeaderStart() {
  platform::Screen& s = p_.screen();
  s.SetWindow(1, 2, 80, 4);
  SetColors(p_.screen(), 0, 12);
  s.ClearWindow();
  s.LineEnd();
  s.Write(" ");
}

void RunScreen::HeaderByte(std::uint8_t byte) { p_.screen().WriteChar(byte); }

void RunScreen::HeaderEnd(LanKind lan) {
  platform::Screen& s = p_.screen();
  s.Write(std::string("LAN = 1") + std::string(LanKindText(lan)));
  s.LineEnd();
  WaitSecondsOrKey(p_, 3 * p_.settings.FrameDelay);
}

// In batch mode nothing waits for a key: the run's results name the file at its end.
void RunScreen::Problem(std::string_view text) {
  if (!IsOn(p_.settings.BatchMode)) ShowMessageBox(p_, text);
}

// The blinking mark at column 75 of the status line, which StatusLine left as the window.
void RunScreen::Marks() {
  if (Unseen()) return;
  if (Lazy() && Latest().set) {
    Latest().marks = true;
    return;
  }
  platform::Screen& s = p_.screen();
  s.GoTo(75, s.CursorRow());
  p_.screen().SetForeground(142);
  s.Write("!!");
}

void RunScreen::Alarm() {
  AlarmWait(p_);  // its key may open the parameters window
  TakeSwitches();
}

void RunScreen::Refused(std::string_view storage) {
  if (!IsOn(p_.settings.HaltOnSystemErrors)) return;
  std::string text = "memory low (";
  text.append(storage);
  text += ": 8byte(s) needed)";
  ShowMessageBox(p_, text);
}

void RunScreen::TableError(std::string_view text) {
  if (IsOn(p_.settings.HaltOnSystemErrors)) ShowMessageBox(p_, text);
}

void RunScreen::ArpTableChanged() {
  if (IsOn(p_.settings.ShowArpOps) && !Unseen()) ShowArpTable(p_);
}

void RunScreen::TraceStart() {
  TakeSwitches();
  SetTextMode(p_, p_.settings.DisplayLines);
}
void RunScreen::TraceTitle() { DrawTitleBar(p_, TitleForm::Run); }
void RunScreen::FrameDone() {
  if (Unseen()) return;
  const int view = p_.monitor.CurrentView;
  if (!Lazy() || (view != 1 && view != 2 && view != 3)) {
    // The top talkers rank the tables as they are now: drawn at once, as every other view when
    // someone watches step by step.
    ShowFrameView(p_);
    return;
  }
  if (viewPending_ && view_ != view) p_.screen().Settle();
  if (view == 1) {
    if (viewPending_) FoldStatuses();
    KeepFrame();
  } else {
    ListLine& line = lines_[static_cast<std::size_t>(lineCount_ % kKeptLines)];
    if (!TakeListLine(p_.run.frame, p_.run.decoded, view, line)) return;
    if (viewPending_) FoldStatuses();
    ++lineCount_;
  }
  viewPending_ = true;
  view_ = view;
  p_.screen().Defer(this);
}

void RunScreen::KeepFrame() {
  const FrameRecord& f = p_.run.frame;
  // What view 1 reads of the frame: its numbers and the bytes of the hex dump, its first 96
  // stored bytes (bytes past the slice are never read).
  shownFrame_.FrameNumber = f.FrameNumber;
  shownFrame_.SliceLength = f.SliceLength;
  shownFrame_.FrameLength = f.FrameLength;
  f.CopyFirstBytes<96>(shownFrame_.FrameBytes.data());
  shownDecoded_ = p_.run.decoded;
  shownLan_ = p_.run.LanKind;
}

// The end of a frame painted lazily: the blank status, the view, and the done text kept as the
// frame number.
void RunScreen::FrameEnd(std::int32_t frameNumber) {
  if (Unseen()) return;
  if (!Lazy()) {
    RunObserver::FrameEnd(frameNumber);
    return;
  }
  PutOff(11).kind = Status::Kind::Blank;
  FrameDone();
  Status& st = PutOff(11);
  st.kind = Status::Kind::Done;
  st.doneFrame = frameNumber;
}

pipeline::Verdict RunScreen::BetweenFrames() {
  // Without waits between frames the keyboard is looked at once; only its keys change the
  // switches.
  if (halts_ || p_.os.KeyWaiting()) Wait();
  if (p_.os.progressStream) ShowProgress(p_);
  return IsOn(p_.run.StopRequest) ? pipeline::Verdict::Stop : pipeline::Verdict::GoOn;
}

void RunScreen::Wait() {
  if (halts_) {
    DelayOrTargetHalt(p_);
    RunKeys(p_);
    PollEscape(p_);
  } else {
    RunKeys(p_);
  }
  TakeSwitches();
}

void RunScreen::TraceDone() {
  EraseProgress(p_);
  // A batch run names on standard error what the file's reading found.
  if (IsOn(p_.settings.BatchMode) && !p_.run.summary.traces.empty()) {
    const pipeline::TraceResult& t = p_.run.summary.traces.back();
    for (const std::string& line : pipeline::TraceErrorLines(t)) platform::ErrorLine(t.name, line);
  }
  if (!IsOn(p_.run.StopRequest) && IsOn(p_.settings.HaltOnAlarms)) Countdown(p_, 10);
  FlushKeyboard(p_);
}

void Countdown(Program& p, std::uint16_t n) {
  if (n == 0 || n > 61) return;
  platform::Screen& s = p.screen();
  const int column = s.CursorColumn();
  s.SetForeground(14);
  do {
    s.GoTo(column, s.CursorRow());
    std::string count = IntToText(n);
    while (count.size() < 3) count = " " + count;
    s.Write(" (" + count + ")");
    --n;
    const int start = SecondOfDay(p);
    while (SecondOfDay(p) == start && !KeyOrClosed(p)) {
      PollEscape(p);
      p.os.Idle();
    }
    PollEscape(p);
  } while (n != 0 && !KeyOrClosed(p));
}

void ShowArpTable(Program& p) {
  platform::Screen& s = p.screen();
  s.SetWindow(1, 2, 80, 24);
  SetColors(s, 0, 7);
  s.ClearWindow();
  s.Write(" Frame # " + IntToText(p.run.frame.FrameNumber) + " * ARP Table:");
  s.LineEnd();
  s.LineEnd();
  for (int i = 1; i <= p.run.tables.ARP_Tabl.TableCount(); ++i) {
    std::string number = IntToText(i);
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    s.Write(number + " " + stats::AddressText(p.run.tables, "ARP", 6, i) + " " +
            stats::AddressText(p.run.tables, "ARP", 4, i));
    s.LineEnd();
    PollEscape(p);
  }
}

}  // namespace kv::ui
