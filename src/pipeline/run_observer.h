// Everything a run tells whoever watches it, stage by stage; the screen implements it.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "stats/table_observer.h"
#include "trace/trace_observer.h"

namespace kv::pipeline {

enum class Verdict { GoOn, Stop };

// The status text of a frame whose every stage is done: "Frame # n .. done ".
std::string_view FrameDoneText(TextBuffer& buffer, std::int32_t frameNumber);

class RunObserver : public trace::TraceObserver, public stats::TableObserver {
 public:
  // A trace file is about to be opened: the display of a run.
  virtual void TraceStart() = 0;
  // The title bar: after the files are opened and again after the file header.
  virtual void TraceTitle() = 0;
  // Every stage of a frame is done: the frame monitor shows it.
  virtual void FrameDone() = 0;
  // The end of frame n: a blank status text, FrameDone, and the frame's done text. A watcher that
  // puts its painting off may keep the number and make the text only when it is shown.
  virtual void FrameEnd(std::int32_t frameNumber) {
    Stage(" ");
    FrameDone();
    TextBuffer text;
    Stage(FrameDoneText(text, frameNumber));
  }
  // Between two frames: the delay or the target-frame halt, the run-time keys, the ESC check.
  virtual Verdict BetweenFrames() = 0;
  // The trace file and its report files are closed.
  virtual void TraceDone() = 0;

 protected:
  ~RunObserver() = default;
};

}  // namespace kv::pipeline
