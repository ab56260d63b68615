// The run on the screen: the status line, the frame monitor, alarms, halts, debug pauses and ESC,
// as the frame loop tells them.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "pipeline/run_observer.h"
#include "platform/screen.h"
#include "ui/monitor.h"
#include "ui/program.h"

namespace kv::ui {

// Painted lazily (when the run asks for it and no one watches step by step: no debug mode, no
// delay, no target frame), the status line and the frame views are put off until the screen is
// looked at (a refresh, a wait, a read of the cells, the end of the run), and then painted as
// painting every frame would have left them. When nobody can see the screen at all, and nobody
// watches step by step, a frame paints nothing and keeps nothing for painting.
class RunScreen final : public pipeline::RunObserver, private platform::Screen::Deferred {
 public:
  RunScreen(Program& p, bool lazy = false);
  ~RunScreen();
  RunScreen(const RunScreen&) = delete;
  RunScreen& operator=(const RunScreen&) = delete;

  void Stage(std::string_view status, int colour) override;
  void Byte(int position, std::uint8_t byte) override;
  void Step() override;

  void HeaderStart() override;
  void HeaderByte(std::uint8_t byte) override;
  void HeaderEnd(LanKind lan) override;
  void Problem(std::string_view text) override;

  void Marks() override;
  void Alarm() override;
  void Refused(std::string_view storage) override;
  void TableError(std::string_view text) override;
  void ArpTableChanged() override;

  void TraceStart() override;
  void TraceTitle() override;
  void FrameDone() override;
  void FrameEnd(std::int32_t frameNumber) override;
  pipeline::Verdict BetweenFrames() override;
  void TraceDone() override;

 private:
  // A status line put off: its text, colour and frame number, and the duplicate marks after it
  // (FoldStatuses copies each field by name). The text is copied, unless it is one of the frame
  // end's own: the blank text is kept as it is, and the done text as its frame number, made
  // only when it is painted.
  struct Status {
    enum class Kind : std::uint8_t { Copied, Blank, Done };
    bool set = false;
    Kind kind = Kind::Copied;
    std::array<char, 256> text;
    std::size_t size = 0;
    std::int32_t doneFrame = 0;
    int colour = 11;
    std::int32_t frameNumber = 0;
    bool marks = false;
  };
  enum class Painting : std::uint8_t { EveryStep, Lazily, None };
  bool Lazy() const { return painting_ == Painting::Lazily; }
  bool Unseen() const { return painting_ == Painting::None; }
  // Stage, painted lazily: the status put off in place of the latest one, its text not yet set.
  Status& PutOff(int colour);
  // A status begun for the frame being read, in the given colour (the key help with frames 0/1).
  void Begin(Status& st, int colour);
  // View 1's copy of the frame that is done.
  void KeepFrame();
  // The switches change only in windows the run-time keys open: looked at again after them.
  void TakeSwitches();
  // Between frames: the delay or the target-frame halt, the run-time keys and the ESC check, as
  // far as the switches ask for them.
  void Wait();
  void Paint() override;
  void PaintStatus(const Status& st);
  Status& Latest() { return viewPending_ ? after_ : before_; }
  // A newer view paints over the put-off one: the statuses before it fold into one.
  void FoldStatuses();

  Program& p_;
  bool lazy_;
  Painting painting_ = Painting::EveryStep;
  // Debug mode, a delay or a target frame: between frames come waits, which may open windows.
  bool halts_ = false;
  // What is put off, in painting order: the key help (once a status of frame 0 or 1 was put
  // off), the status line before the view, the view, the status line after it.
  bool keyHelp_ = false;
  Status before_, after_;
  bool viewPending_ = false;
  int view_ = 0;
  // View 1: a copy of the frame as it was when it was done, painted in place of the one being read.
  FrameRecord shownFrame_;
  DecodedFrame shownDecoded_;
  LanKind shownLan_ = LanKind::Unknown;
  // Views 2 and 3: the newest lines; older ones have scrolled out of any list window.
  static constexpr int kKeptLines = platform::kMaxRows;
  std::array<ListLine, kKeptLines> lines_;
  int lineCount_ = 0;
};

// n seconds counted down after the cursor, " (  n)" in yellow, until a key; nothing for 0 or
// more than 61.
void Countdown(Program& p, std::uint16_t n);
// Rows 2 to 24: the frame number and every binding of ARP_Tabl in table order.
void ShowArpTable(Program& p);

}  // namespace kv::ui
