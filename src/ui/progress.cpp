// The progress line: "k_vantel: NAME  n frames  p%  r frames/s", written over itself with CR.
#include "ui/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/text.h"
#include "platform/runtime_error.h"
#include "trace/trace_input.h"
#include "ui/program.h"

namespace kv::ui {
namespace {

constexpr std::int64_t kUpdateMs = 250;
constexpr std::size_t kWidth = 79;  // the line never wraps on an 80-column terminal

}  // namespace

void ShowProgress(Program& p) {
  std::FILE* out = p.os.progressStream;
  if (!out) return;
  ProgressLine& g = p.progress;
  const std::int64_t now = p.os.clock().Milliseconds();
  const std::int64_t frames = TraceInputFacts(p.run.input).frames;
  if (g.startMs < 0) {
    g.startMs = g.lastMs = now;
    g.startFrames = frames;
    return;
  }
  if (now - g.lastMs < kUpdateMs) return;
  g.lastMs = now;
  const std::int64_t rate = (frames - g.startFrames) * 1000 / std::max<std::int64_t>(now - g.startMs, 1);
  const int percent = static_cast<int>(trace::TraceInputShare(p.run.input) * 100);
  const std::string figures =
      "  " + IntToText(frames) + " frames  " + IntToText(percent) + "%  " + IntToText(rate) + " frames/s";
  std::string name = p.settings.CurrentTrace.Name;
  const std::string head = "k_vantel: ";
  const std::size_t room = std::max<std::size_t>(12, kWidth - std::min(kWidth, head.size() + figures.size()));
  if (name.size() > room) name = name.substr(0, room - 2) + "..";
  platform::ShowProgressLine(out, head + name + figures);
}

void EraseProgress(Program& p) {
  if (p.os.progressStream) platform::EraseProgressLine();
  // The reset puts startMs back to -1.
  p.progress = ProgressLine{};
}

}  // namespace kv::ui
