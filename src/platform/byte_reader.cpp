// The byte reader.
#include "platform/byte_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/read_ahead.h"
#include "platform/dir_search.h"
#include "platform/runtime_error.h"

namespace kv::platform {

ByteReader::ByteReader() = default;
ByteReader::~ByteReader() {
  loan_ = {};  // the holder may be gone before the reader
  Close();
}

void ByteReader::Open(const std::string& name) {
  Close();
  name_ = name;
  const std::string real = ResolveName(name);
  fd_ = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RuntimeError(DosErrorForOpen(errno), name, std::strerror(errno));
  struct stat st {};
  const bool stated = fstat(fd_, &st) == 0;
  size_ = stated ? static_cast<std::uint64_t>(st.st_size) : 0;
  // A file that fills the ring is read ahead; a small one, a pipe or a device is read here.
  if (stated && S_ISREG(st.st_mode) && size_ > ReadAhead::kBlockSize * ReadAhead::kBlocks)
    ahead_ = std::make_unique<ReadAhead>(fd_);
  else if (!buf_)
    buf_ = AllocatePageBytes(kBuffer);
}

void ByteReader::EndLoan() {
  if (loan_.holder && *loan_.holder == loan_.at) {
    std::memcpy(loan_.own, loan_.at, loan_.size);
    *loan_.holder = loan_.own;
  }
  loan_ = {};
}

void ByteReader::Close() {
  EndLoan();
  ahead_.reset();  // before its file is closed
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  data_ = kNoBytes;
  pos_ = len_ = 0;
  filled_ = size_ = 0;
  error_ = 0;
  ended_ = false;
}

bool ByteReader::Refill() {
  // The bytes at hand are given up: nobody may read them where they lay any more.
  if (loan_.holder) EndLoan();
  pos_ = len_ = 0;
  if (ended_ || error_ != 0 || fd_ < 0) return false;
  if (ahead_) {
    const ReadAhead::Block b = ahead_->Next();
    data_ = b.bytes ? b.bytes : kNoBytes;
    len_ = b.size;
    error_ = b.error;
  } else {
    data_ = buf_.get();
    while (len_ < kBuffer) {
      const ssize_t got = ::read(fd_, buf_.get() + len_, kBuffer - len_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = errno;
      if (got <= 0) break;
      len_ += static_cast<std::size_t>(got);
    }
  }
  if (len_ == 0 && error_ == 0) ended_ = true;
  filled_ += len_;
  return len_ > 0;
}

bool ByteReader::Fill() {
  if (fd_ < 0) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
  if (Refill()) return true;
  if (error_ != 0) RuntimeError(ioerr::kDiskRead, name_, std::strerror(error_));
  return false;
}

void ByteReader::PastEnd() { RuntimeError(ioerr::kDiskRead, name_, "read past end of file"); }

std::span<const std::uint8_t> ByteReader::Peek() {
  if (pos_ >= len_) Refill();
  return Held();
}

std::size_t ByteReader::TakeUpTo(std::uint8_t* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (pos_ >= len_ && !Refill()) break;
    const std::size_t take = std::min(n - done, len_ - pos_);
    std::memcpy(dst + done, data_ + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

std::size_t ByteReader::ReadOn(std::uint8_t* dst, std::size_t n) {
  const std::size_t done = TakeUpTo(dst, n);
  if (done < n) {
    if (fd_ < 0) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
    if (error_ != 0) RuntimeError(ioerr::kDiskRead, name_, std::strerror(error_));
  }
  return done;
}

std::ptrdiff_t ByteReader::ReadQuietly(std::uint8_t* dst, std::size_t n) {
  const std::size_t done = TakeUpTo(dst, n);
  if (done == 0 && n > 0 && error_ != 0) {
    errno = error_;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(done);
}

}  // namespace kv::platform
