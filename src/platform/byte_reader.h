// A file read from its start in one pass through a buffer.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include "platform/read_ahead.h"

namespace kv::platform {

// Reads a file from its start in one pass through a buffer. A large regular file is read ahead
// by a thread of its own; a read that failed there is the run-time error when its bytes are due.
class ByteReader {
 public:
  // The buffer a file that is not read ahead is read through.
  static constexpr std::size_t kBuffer = 1 << 16;
  ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;
  ~ByteReader();
  void Open(const std::string& name);  // run-time error when it cannot be opened
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  bool AtEnd() { return pos_ >= len_ && !Fill(); }  // no byte left
  std::uint8_t Next() {  // precondition: !AtEnd()
    if (pos_ >= len_ && !Fill()) PastEnd();
    return data_[pos_++];
  }
  // Reads up to n bytes into dst; returns how many were read.
  std::size_t Read(std::uint8_t* dst, std::size_t n) {
    if (len_ - pos_ < n) return ReadOn(dst, n);
    std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return n;
  }
  // The bytes at hand, not yet delivered (maybe none); Skip takes n of them as read.
  std::span<const std::uint8_t> Held() const { return {data_ + pos_, len_ - pos_}; }
  void Skip(std::size_t n) { pos_ += n; }
  // Asks memory for the first 192 bytes at hand, which the caller reads soon: a reader that takes
  // a few bytes of each record where they lie would otherwise wait for each of them in turn.
  void AskAhead() const {
    const std::uint8_t* const next = data_ + pos_;
    __builtin_prefetch(next);
    __builtin_prefetch(next + 64);
    __builtin_prefetch(next + 128);
  }
  // Lends n bytes at hand, from `at`, to a holder that reads them where they lie: *holder = at.
  // Before the bytes at hand are given up (the next ones read in, the file closed), a holder that
  // still points at them gets them copied to `own` and points there. One loan at a time: a loan
  // to another holder ends the one before. The holder outlives the loan or the reader.
  void Lend(const std::uint8_t** holder, const std::uint8_t* at, std::size_t n, std::uint8_t* own) {
    if (loan_.holder != holder && loan_.holder) EndLoan();
    loan_ = {holder, at, n, own};
    *holder = at;
  }
  void EndLoan();
  // The next bytes without taking them, read in when none are at hand; empty at the end. A read
  // that fails here is the run-time error at the next read that needs more bytes.
  std::span<const std::uint8_t> Peek();
  // As Read, but a failed read gives -1 with errno set instead of the run-time error.
  std::ptrdiff_t ReadQuietly(std::uint8_t* dst, std::size_t n);
  // A read failed; the bytes read before it are delivered first, then Peek finds none.
  bool Failed() const { return error_ != 0; }
  const std::string& Name() const { return name_; }
  // Bytes delivered so far, and the file's size when it was opened.
  std::uint64_t Position() const { return filled_ - (len_ - pos_); }
  std::uint64_t Size() const { return size_; }

 private:
  // Brings in the next bytes; false at the end. A failed read is the run-time error.
  bool Fill();
  // Brings in the next bytes; false at the end or when a read failed (kept in error_).
  bool Refill();
  std::size_t ReadOn(std::uint8_t* dst, std::size_t n);
  // Up to n bytes copied, fewer at the end or when a read failed (kept in error_).
  std::size_t TakeUpTo(std::uint8_t* dst, std::size_t n);
  [[noreturn]] void PastEnd();
  int fd_ = -1;
  std::string name_;
  std::unique_ptr<ReadAhead> ahead_;  // a large regular file; else read here into buf_
  PageBytes buf_;
  static constexpr std::uint8_t kNoBytes[1] = {};
  const std::uint8_t* data_ = kNoBytes;  // the bytes at hand: data_[pos_] to data_[len_ - 1]
  std::size_t pos_ = 0, len_ = 0;
  std::uint64_t filled_ = 0, size_ = 0;
  int error_ = 0;      // a failed read, not yet told
  bool ended_ = false;  // the end was read
  struct Loan {
    const std::uint8_t** holder = nullptr;  // none lent
    const std::uint8_t* at = nullptr;
    std::size_t size = 0;
    std::uint8_t* own = nullptr;
  } loan_;
};

}  // namespace kv::platform
