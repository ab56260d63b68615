// The progress line of a run without a screen: file, frames, share read and rate on one line of
// the progress stream (standard error on a terminal), rewritten at most four times a second.
#pragma once
#include <cstdint>

namespace kv {
struct Program;
}

namespace kv::ui {

struct ProgressLine {
  std::int64_t startMs = -1;  // the clock when the file's first frame was read; -1 before it
  std::int64_t lastMs = 0;    // the clock at the last update
  std::int64_t startFrames = 0;
};

// After every frame: a new line at most every 250 ms of the program's clock.
void ShowProgress(Program& p);
// Erases the line; the next frame starts a new one.
void EraseProgress(Program& p);

}  // namespace kv::ui
