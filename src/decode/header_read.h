// How a decoder reads a header: its fields, each taken once through the frame record's bounded
// bulk read, and apart from them the walk that debug mode shows byte by byte.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "core/frame_record.h"
#include "core/probe.h"

namespace kv::decode {

// A field of a header: its offset from the header's first byte and where its bytes go.
struct Field {
  int offset;
  std::span<std::uint8_t> into;
};

// The bytes of every field that the slice holds, put in place; a header cut by the slice leaves
// the bytes beyond it as they were (reset, or kept from an earlier frame).
inline void ReadFields(const FrameRecord& f, int start, std::initializer_list<Field> fields) {
  for (const Field& field : fields) f.Read(start + field.offset, field.into);
}

// A one-byte field, when the slice holds it.
inline std::optional<std::uint8_t> ReadByteField(const FrameRecord& f, int start, int offset) {
  std::uint8_t byte = 0;
  if (f.Read(start + offset, {&byte, 1}) == 0) return std::nullopt;
  return byte;
}

// The walk debug mode shows: frame positions first, first + 1, ... (position = offset + 1) while
// the position is below SliceLength and below `end`, the first always. Each byte is shown when
// `show`, and followed by the ESC check.
inline void ShowWalk(const FrameRecord& f, Probe& probe, int first, int end, bool show) {
  for (int position = first;; ++position) {
    if (show) probe.Byte(position, f.Byte(position - 1));
    probe.Step();
    if (!(position < f.SliceLength && position < end)) break;
  }
}

}  // namespace kv::decode
