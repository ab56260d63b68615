// The byte reader.
#include "platform/byte_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dir_search.h"
#include "platform/runtime_error.h"
#include "platform/signals.h"

namespace kv::platform {

void ByteReader::Open(const std::string& name) {
  // Clears the position, error, end mark and filter of an earlier file, so that one reader can
  // serve several files in turn.
  Close();
  name_ = name;
  const std::string real = ResolveName(name);
  fd_ = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RuntimeError(DosErrorForOpen(errno), name, std::strerror(errno));
  struct stat st {};
  size_ = fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  // The buffer outlives Close and is reused, along with any size it has grown to.
  if (!buf_) buf_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity_);
}

void ByteReader::Filter(std::unique_ptr<ByteFilter> filter) {
  // The view points into buf_, which later fills overwrite, so the filter must use or copy these
  // bytes during Start.
  filter->Start({buf_.get() + pos_, len_ - pos_});
  filter_ = std::move(filter);
  pos_ = len_ = 0;
  filled_ = 0;
  // A small file may already have been read to its end while the filter still has bytes to give.
  ended_ = false;
}

void ByteReader::Close() {
  filter_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = len_ = 0;
  filled_ = size_ = 0;
  error_ = 0;
  ended_ = false;
}

bool ByteReader::Refill() {
  pos_ = len_ = 0;
  return FillUp();
}

bool ByteReader::FillUp() {
  if (ended_ || error_ != 0 || fd_ < 0) return false;
  // The buffer is filled whole (a pipe gives its bytes in smaller pieces); fewer bytes only at the
  // end or before a failed read.
  const std::size_t before = len_;
  while (len_ < capacity_) {
    const ssize_t got = filter_ ? filter_->Fill(fd_, buf_.get() + len_, capacity_ - len_)
                                : ::read(fd_, buf_.get() + len_, capacity_ - len_);
    if (got < 0 && errno == EINTR) {
      EndAtOnceIfAsked();
      continue;
    }
    // The error is only kept here; bytes that came before it in this fill are still delivered.
    if (got < 0) error_ = errno;
    if (got <= 0) break;
    len_ += static_cast<std::size_t>(got);
  }
  // A fill that falls short does not mark the end; only one that brings nothing does.
  if (len_ == before && error_ == 0) ended_ = true;
  filled_ += len_ - before;
  return len_ > before;
}

void ByteReader::Gather(std::size_t n) {
  if (n > capacity_) {
    // A record larger than the buffer: the buffer grows to hold it whole.
    auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    std::memcpy(larger.get(), buf_.get() + pos_, len_ - pos_);
    buf_ = std::move(larger);
    capacity_ = n;
    len_ -= pos_;
    pos_ = 0;
  }
  // With pos_ 60, len_ 64 and n 10, the 4 bytes at hand move to the start and reading goes on
  // after them. The two ranges may overlap, hence memmove.
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  while (len_ < n && FillUp()) {
  }
}

void ByteReader::ThrowIfFailed() const {
  if (fd_ < 0) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
  if (error_ != 0) RuntimeError(ioerr::kDiskRead, name_, std::strerror(error_));
}

bool ByteReader::NoneLeft() {
  if (Refill()) return false;
  ThrowIfFailed();
  return true;
}

std::uint8_t ByteReader::Next() {
  if (AtEnd()) RuntimeError(ioerr::kDiskRead, name_, "read past end of file");
  return buf_[pos_++];
}

std::span<const std::uint8_t> ByteReader::Peek() {
  if (pos_ >= len_) Refill();
  return {buf_.get() + pos_, len_ - pos_};
}

// Copies what is at hand and refills in between, so n may exceed the buffer without making it
// grow.
std::size_t ByteReader::TakeUpTo(std::uint8_t* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (pos_ >= len_ && !Refill()) break;
    const std::size_t take = std::min(n - done, len_ - pos_);
    if (dst) std::memcpy(dst + done, buf_.get() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

std::size_t ByteReader::Read(std::uint8_t* dst, std::size_t n) {
  const std::size_t done = TakeUpTo(dst, n);
  // A failed read raises the error even if some bytes were copied; a plain end of file just
  // returns the smaller count.
  if (done < n) ThrowIfFailed();
  return done;
}

std::ptrdiff_t ByteReader::ReadQuietly(std::uint8_t* dst, std::size_t n) {
  const std::size_t done = TakeUpTo(dst, n);
  // Bytes read before the failure are returned first. The error stays set, so the next call gets
  // nothing and gives -1.
  if (done == 0 && n > 0 && error_ != 0) {
    errno = error_;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(done);
}

}  // namespace kv::platform
