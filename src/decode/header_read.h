// How a decoder reads a header: its fields, each taken once through the frame record's bounded
// bulk read, and apart from them the walk that debug mode shows byte by byte.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/frame_record.h"
#include "core/probe.h"

namespace kv::decode {

// A field of a header: its offset from the header's first byte and where its bytes go.
template <std::size_t N>
struct Field {
  int offset;
  std::array<std::uint8_t, N>& into;
};
// Field{offset, octets} takes N from the octets (compilers without aggregate deduction need it).
template <std::size_t N>
Field(int, std::array<std::uint8_t, N>&) -> Field<N>;

// The bytes of every field that the slice holds, put in place; a header cut by the slice leaves
// the bytes beyond it as they were (reset, or kept from an earlier frame).
template <std::size_t... N>
void ReadFields(const FrameRecord& f, int start, const Field<N>&... fields) {
  (f.Read(start + fields.offset, fields.into), ...);
}

// A one-byte field, when the slice holds it.
inline std::optional<std::uint8_t> ReadByteField(const FrameRecord& f, int start, int offset) {
  std::array<std::uint8_t, 1> byte{};
  if (f.Read(start + offset, byte) == 0) return std::nullopt;
  return byte[0];
}

// Whether anyone looks at a stage: its passing texts, or its bytes one by one.
inline bool Watched(const Probe& probe) { return probe.Watching() || probe.EveryByte(); }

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
