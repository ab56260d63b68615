// The text writer and the replacing file.
#include "platform/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dir_search.h"
#include "platform/runtime_error.h"

namespace kv::platform {

TextWriter::~TextWriter() {
  if (fd_ < 0) return;
  // Destroyed while open (a program end by ESC or an error): the complete lines are kept; an
  // error can no longer be reported.
  const std::size_t end = Held().rfind('\n');
  if (mode_ == Mode::WriteThrough) {
    if (end != std::string_view::npos) HandOver(end + 1);
  } else {
    behind_.WriteHere(buf_.data(), end != std::string_view::npos ? end + 1 : 0);
  }
  ::close(fd_);
}

void TextWriter::Open(const std::string& name, Mode mode) {
  if (fd_ >= 0) Close();
  name_ = name;
  const std::string real = ResolveName(name);
  fd_ = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int err = errno;
    RuntimeError(err == ENOENT ? ioerr::kPathNotFound : DosErrorForOpen(err), name, std::strerror(err));
  }
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  file_ = AppendTarget{fd_, end > 0 ? static_cast<std::uint64_t>(end) : 0};
  behind_.Start(file_);
  mode_ = mode;
  used_ = 0;
  writtenHere_ = 0;
  if (buf_.size() < kCapacity) buf_ = behind_.Spare();
  if (buf_.size() < kCapacity) buf_.resize(kCapacity);
}

char* TextWriter::ReserveMore(std::size_t n) {
  if (fd_ < 0) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
  if (buf_.size() - used_ < n) buf_.resize(std::max(buf_.size() * 2, used_ + n));
  return buf_.data() + used_;
}

void TextWriter::TellFailure() {
  if (const int err = behind_.Failure()) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
}

void TextWriter::Committed(std::size_t start) {
  TellFailure();
  if (mode_ == Mode::WriteThrough) {
    if (std::memchr(buf_.data() + start, '\n', used_ - start) != nullptr || used_ >= kBuffer) Flush();
    return;
  }
  const std::size_t end = Held().rfind('\n');
  if (end == std::string_view::npos) return;
  if (mode_ != Mode::Burst || writtenHere_ >= kBurstHere) return PassOn(end + 1);
  writtenHere_ += end + 1;
  if (const int err = HandOver(end + 1)) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
}

void TextWriter::PassOn(std::size_t n) {
  std::vector<char> next = behind_.Spare();
  const std::size_t rest = used_ - n;
  if (next.size() < std::max(kCapacity, rest)) next.resize(std::max(kCapacity, rest));
  std::memcpy(next.data(), buf_.data() + n, rest);
  behind_.HandOver(std::move(buf_), n);
  buf_ = std::move(next);
  used_ = rest;
}

void TextWriter::Write(std::string_view text) {
  char* at = Reserve(text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  Commit(at + text.size());
}

void TextWriter::Flush() {
  if (fd_ < 0) return;
  const std::size_t end = Held().rfind('\n');
  if (mode_ == Mode::WriteThrough) {
    if (end == std::string_view::npos) return;
    if (const int err = HandOver(end + 1)) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
    return;
  }
  if (end != std::string_view::npos && behind_.Failure() == 0) PassOn(end + 1);
  behind_.Wait();
  TellFailure();
}

void TextWriter::WaitForWrites() { behind_.Wait(); }

int TextWriter::HandOver(std::size_t n) {
  int err = 0;
  if (mode_ == Mode::WriteThrough) {
    err = WriteInPages(file_, buf_.data(), n);
  } else {
    behind_.WriteHere(buf_.data(), n);
    err = behind_.Failure();
  }
  std::memmove(buf_.data(), buf_.data() + n, used_ - n);
  used_ -= n;
  return err;
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  int err = 0;
  if (mode_ == Mode::WriteThrough) {
    err = HandOver(used_);
  } else {
    behind_.WriteHere(buf_.data(), used_);
    used_ = 0;
    err = behind_.Failure();
  }
  fd_ = -1;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
}

void FinishWriting(std::FILE* file, std::string_view name) {
  if (std::fflush(file) != 0 || std::ferror(file)) RuntimeError(ioerr::kDiskWrite, name, std::strerror(errno));
}

ReplacingFile::~ReplacingFile() {
  if (!file_) return;
  std::fclose(file_);
  std::remove(temporary_.c_str());
}

void ReplacingFile::Open(const std::string& name) {
  name_ = name;
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // A hidden name beside the file: directory searches do not find it.
  std::string pattern = folder + "." + base + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    const int err = errno;
    RuntimeError(err == ENOENT ? ioerr::kPathNotFound : DosErrorForOpen(err), name, std::strerror(err));
  }
  // mkstemp makes the file private; the document gets the permissions of any file created.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  temporary_ = pattern;
  file_ = fdopen(fd, "wb");
  if (!file_) {
    const int err = errno;
    close(fd);
    std::remove(temporary_.c_str());
    RuntimeError(DosErrorForOpen(err), name, std::strerror(err));
  }
}

void ReplacingFile::Commit() {
  if (!file_) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
  FinishWriting(file_, name_);
  std::FILE* f = file_;
  file_ = nullptr;
  if (std::fclose(f) != 0) {
    const int err = errno;
    std::remove(temporary_.c_str());
    RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
  }
  if (std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    const int err = errno;
    std::remove(temporary_.c_str());
    RuntimeError(err == EISDIR ? ioerr::kAccessDenied : DosErrorForOpen(err), name_, std::strerror(err));
  }
}

}  // namespace kv::platform
