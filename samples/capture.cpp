// Time ordering and slicing of a generated capture.
#include "capture.h"

#include <algorithm>

namespace samples {

namespace {
constexpr std::size_t kLongestStored = 2040;
}  // namespace

void Capture::add(Micros time_us, Bytes frame, std::string note) {
  CapturedFrame captured;
  captured.time_us = time_us;
  // The size must be read before the next line moves the frame away. Until finish_capture runs,
  // stored equals the full length, so nothing counts as cut.
  captured.stored = frame.size();
  captured.bytes = std::move(frame);
  captured.note = std::move(note);
  frames.push_back(std::move(captured));
}

void Capture::add_whole(Micros time_us, Bytes frame) {
  // add appends at the end, so back() is the frame just added; this holds only while the frames
  // are still unsorted.
  add(time_us, std::move(frame));
  frames.back().keep_whole = true;
}

void finish_capture(Capture& capture, Prng& prng, unsigned slice_percent, const std::vector<std::size_t>& slices) {
  std::stable_sort(capture.frames.begin(), capture.frames.end(),
                   [](const CapturedFrame& a, const CapturedFrame& b) { return a.time_us < b.time_us; });

  // slices must not be empty, because the iterator to its maximum is dereferenced.
  const std::size_t longest_slice = *std::max_element(slices.begin(), slices.end());
  std::size_t long_frames = 0;
  for (const CapturedFrame& f : capture.frames)
    if (f.bytes.size() > longest_slice && !f.keep_whole) ++long_frames;
  // Also keeps the division below from dividing by zero.
  if (long_frames == 0) return;
  // The chance for a long frame that makes the share of all frames come out at slice_percent.
  const std::uint64_t per_mille =
      std::min<std::uint64_t>(1000, capture.frames.size() * slice_percent * 10 / long_frames);

  for (CapturedFrame& f : capture.frames) {
    const std::size_t size = f.bytes.size();
    if (size > kLongestStored) {
      f.stored = longest_slice;
      continue;
    }
    if (size <= longest_slice || f.keep_whole) continue;
    // With 200 frames, 50 of them long and none above kLongestStored, 10 percent gives 200 * 10 *
    // 10 / 50 = 400, so about 20 frames are cut. Only stored changes; bytes keeps the whole frame.
    if (prng.below(1000) < per_mille) f.stored = slices[prng.below(static_cast<std::uint32_t>(slices.size()))];
  }
}

std::size_t sliced_count(const Capture& capture) {
  return static_cast<std::size_t>(std::count_if(capture.frames.begin(), capture.frames.end(),
                                                [](const CapturedFrame& f) { return f.stored < f.bytes.size(); }));
}

}  // namespace samples
