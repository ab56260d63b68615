// The current frame as read from the trace, with the bounded accessor every decoder reads through.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/values.h"

namespace kv {

inline constexpr int kFrameBytesSize = 2040;

struct FrameRecord {
  std::int32_t FrameNumber = 0;
  std::array<std::uint8_t, 30> RecordHeader{};
  std::int32_t SliceLength = 0;
  std::int32_t FrameLength = 0;
  // Set by the frame source per frame: a pcapng file's interfaces may each have their own.
  LinkLayer Link = LinkLayer::Lan;
  // A capture's time stamp of this frame in nanoseconds since 1970 (UTC); a LANdecoder trace
  // has none (Timed false).
  bool Timed = false;
  std::int64_t Time = 0;
  std::array<std::uint8_t, kFrameBytesSize> FrameBytes{};  // the stored bytes, copied from the trace

  const std::uint8_t* Data() const { return FrameBytes.data(); }
  // Number of bytes of this frame that hold data: the slice, at most the buffer.
  int Stored() const {
    if (SliceLength <= 0) return 0;
    return SliceLength < kFrameBytesSize ? SliceLength : kFrameBytesSize;
  }
  // Whether the slice holds frame offsets [offset, end): compared with the slice and the buffer
  // apart, so that a field at a fixed offset costs one comparison.
  bool Holds(long offset, long end) const { return offset >= 0 && end <= SliceLength && end <= kFrameBytesSize; }
  // Frame offset k; bytes at and beyond the slice read as 0, never an earlier frame's bytes.
  std::uint8_t Byte(long k) const { return Holds(k, k + 1) ? Data()[k] : 0; }
  // Two bytes, high byte first (network order).
  std::uint16_t Word(long k) const { return static_cast<std::uint16_t>(Byte(k) << 8 | Byte(k + 1)); }
  // The first N stored bytes copied to dst, fewer when fewer are stored: a copy of known size for
  // nearly every frame.
  template <int N>
  void CopyFirstBytes(std::uint8_t* dst) const {
    if (Stored() >= N)
      std::memcpy(dst, Data(), N);
    else
      std::memcpy(dst, Data(), static_cast<std::size_t>(Stored()));
  }

  // Bulk read: the bytes at frame offsets [offset, offset + into.size()) that the slice holds,
  // copied to their places in `into`; the places of bytes it does not hold keep what they had.
  // Returns the number of bytes copied.
  int Read(long offset, std::span<std::uint8_t> into) const {
    const long from = std::max(offset, 0L);
    const long to = std::min(offset + static_cast<long>(into.size()), static_cast<long>(Stored()));
    if (from >= to) return 0;
    std::memcpy(into.data() + (from - offset), Data() + from, static_cast<std::size_t>(to - from));
    return static_cast<int>(to - from);
  }
  // A field of N bytes, read as above: a copy of known size when the slice holds it whole.
  template <std::size_t N>
  int Read(long offset, std::array<std::uint8_t, N>& into) const {
    if (!Holds(offset, offset + static_cast<long>(N))) return Read(offset, std::span<std::uint8_t>(into));
    std::memcpy(into.data(), Data() + offset, N);
    return static_cast<int>(N);
  }
};

}  // namespace kv
