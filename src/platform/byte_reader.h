// A file read from its start in one pass through a buffer.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kv::platform {

// Bytes made from a file's own in place of them (a decompressor): it reads the file itself.
class ByteFilter {
 public:
  virtual ~ByteFilter() = default;
  // The file's bytes that were read before the filter took over: its first input.
  virtual void Start(std::span<const std::uint8_t> first) = 0;
  // Up to n bytes into buf: how many, 0 at the end, -1 with errno set when reading fd failed.
  virtual std::ptrdiff_t Fill(int fd, std::uint8_t* buf, std::size_t n) = 0;
};

// Reads a file (or a pipe, or a device) from its start in one pass, in large reads on the calling
// thread. A read that failed is the run-time error when its bytes are due.
class ByteReader {
 public:
  // Bytes asked of the system in one read; a few in the fuzz build, so that its small inputs
  // cross the buffer's boundaries.
  static constexpr std::size_t kBuffer = KV_SMALL_BUFFERS ? 64 : 256 << 10;
  ByteReader() = default;
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  ~ByteReader() { Close(); }
  void Open(const std::string& name);  // run-time error when it cannot be opened
  void Close();
  // From here on the bytes read are the filter's, made from the file's from its start. Only before
  // any byte was taken.
  void Filter(std::unique_ptr<ByteFilter> filter);
  bool IsOpen() const { return fd_ >= 0; }
  bool AtEnd() { return pos_ >= len_ && NoneLeft(); }  // no byte left
  std::uint8_t Next();  // precondition: !AtEnd()
  // Reads up to n bytes into dst (nullptr drops them); returns how many were read, fewer than n
  // only at the end of the file.
  std::size_t Read(std::uint8_t* dst, std::size_t n);
  // As Read, but a failed read gives -1 with errno set (when no byte came before it) instead of
  // the run-time error.
  std::ptrdiff_t ReadQuietly(std::uint8_t* dst, std::size_t n);
  // The next n bytes taken in place (the buffer grows to hold a larger n): a view that stays valid until the next
  // call of the reader; fewer bytes only at the end of the file or before a failed read, which
  // Failed() then tells.
  std::span<const std::uint8_t> Take(std::size_t n) {
    if (len_ - pos_ < n) Gather(n);
    const std::size_t take = std::min(n, len_ - pos_);
    const std::uint8_t* const at = buf_.get() + pos_;
    pos_ += take;
    return {at, take};
  }
  // The next bytes without taking them, read in when none are at hand; empty at the end. A read
  // that fails here is the run-time error at the next read that needs more bytes.
  std::span<const std::uint8_t> Peek();
  // A read failed; the bytes read before it are delivered first, then Peek finds none.
  bool Failed() const { return error_ != 0; }
  // The run-time error of a read that failed, or of a file not open; nothing when neither.
  void ThrowIfFailed() const;
  const std::string& Name() const { return name_; }
  // Bytes delivered so far (a filter's), and the file's size when it was opened.
  std::uint64_t Position() const { return filled_ - (len_ - pos_); }
  std::uint64_t Size() const { return size_; }

 private:
  // No byte at hand: true when none can be read in (the run-time error of a read that failed).
  bool NoneLeft();
  // Brings in the next bytes; false at the end or when a read failed (kept in error_).
  bool Refill();
  // Fills the buffer after the bytes at hand; false when no byte came.
  bool FillUp();
  // The bytes at hand moved to the buffer's start and more read after them, until n are at hand
  // or the file gives no more.
  void Gather(std::size_t n);
  // Up to n bytes copied (or dropped), fewer at the end or when a read failed.
  std::size_t TakeUpTo(std::uint8_t* dst, std::size_t n);
  int fd_ = -1;
  std::string name_;
  std::unique_ptr<ByteFilter> filter_;
  std::unique_ptr<std::uint8_t[]> buf_;
  std::size_t capacity_ = kBuffer;  // buf_'s size: kBuffer, or the largest n taken at once
  std::size_t pos_ = 0, len_ = 0;  // the bytes at hand: buf_[pos_] to buf_[len_ - 1]
  std::uint64_t filled_ = 0, size_ = 0;
  int error_ = 0;       // a failed read, not yet told
  bool ended_ = false;  // the end was read
};

}  // namespace kv::platform
