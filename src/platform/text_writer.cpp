// The appending text writer (chunks of whole lines, a torn tail mended at open) and the replacing file.
#include "platform/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dir_search.h"
#include "platform/runtime_error.h"
#include "platform/signals.h"

namespace kv::platform {
namespace {

// Cuts the last n bytes off the file that fd appends to, where it can: the failure that made
// them a part is the one told.
void CutOffLast(int fd, std::size_t n) {
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  if (end >= static_cast<off_t>(n)) std::ignore = ::ftruncate(fd, end - static_cast<off_t>(n));
}

[[noreturn]] void RefuseKind(mode_t mode, std::string_view name) {
  RuntimeError(ioerr::kAccessDenied, name, S_ISDIR(mode) ? "is a directory" : "is not a regular file");
}

// Opens a regular file for appending. The open does not wait (a FIFO without a reader would
// block it) and is checked again on the opened file, since the name may change in between.
int OpenAppending(const std::string& real, std::string_view name) {
  RefuseIfNotRegular(real, name);
  const int fd = ::open(real.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int err = errno;
    if (err == EISDIR) RefuseKind(S_IFDIR, name);
    if (err == ENXIO) RefuseKind(S_IFIFO, name);
    RuntimeError(err == ENOENT ? ioerr::kPathNotFound : DosErrorForOpen(err), name, std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    RefuseKind(st.st_mode, name);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void RefuseIfNotRegular(const std::string& real, std::string_view name) {
  struct stat st {};
  if (::stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) RefuseKind(st.st_mode, name);
}

void WriteToStream(int fd, std::string_view bytes, std::string_view name) {
  struct stat st {};
  // A pipe with room for one piece of PIPE_BUF bytes takes it without blocking.
  const std::size_t piece = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? bytes.size() : PIPE_BUF;
  while (!bytes.empty()) {
    EndAtOnceIfAsked();
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 1000);
    if (ready < 0 && errno != EINTR) RuntimeError(ioerr::kDiskWrite, name, std::strerror(errno));
    if (ready <= 0) continue;
    const ssize_t w = ::write(fd, bytes.data(), std::min(bytes.size(), piece));
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (w <= 0) RuntimeError(ioerr::kDiskWrite, name, std::strerror(w < 0 ? errno : ENOSPC));
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
}

TextWriter::~TextWriter() {
  if (fd_ < 0) return;
  // Destroyed while open (a program end by ESC or an error): the complete lines are kept; an
  // error can no longer be reported.
  const std::size_t end = Held().rfind('\n');
  if (failure_ == 0 && end != std::string_view::npos) WriteAll(buf_.data(), end + 1);
  ::close(fd_);
}

void TextWriter::Open(const std::string& name, Mode mode) {
  if (fd_ >= 0) Close();
  name_ = name;
  const std::string real = ResolveName(name);
  fd_ = OpenAppending(real, name);
  MendTornTail(real);
  mode_ = mode;
  failure_ = 0;
  if (buf_.size() < kCapacity) buf_.resize(kCapacity);
  Hold(0);
}

void TextWriter::MendTornTail(const std::string& real) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  // A file that cannot be read is appended to as it is.
  const int in = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  // The last line end, read backwards from the end a block at a time; a line ends with LF (ours
  // with CR LF), so a file cut between CR and LF loses that line too.
  off_t keep = -1;
  char block[4096];
  for (off_t to = st.st_size; to > 0 && keep < 0;) {
    const off_t from = std::max<off_t>(0, to - static_cast<off_t>(sizeof block));
    const auto n = static_cast<std::size_t>(to - from);
    if (::pread(in, block, n, from) != static_cast<ssize_t>(n)) break;
    const void* lf = memrchr(block, '\n', n);
    if (lf) keep = from + (static_cast<const char*>(lf) - block) + 1;
    to = from;
    if (to == 0 && keep < 0) keep = 0;
  }
  ::close(in);
  if (keep < 0 || keep == st.st_size) return;
  if (::ftruncate(fd_, keep) != 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
  }
  const std::uint64_t dropped = static_cast<std::uint64_t>(st.st_size - keep);
  ErrorLine(name_, "ended inside a line; cut back to its last whole line (" + std::to_string(dropped) +
                       (dropped == 1 ? " byte" : " bytes") + " dropped)");
}

char* TextWriter::ReserveMore(std::size_t n) {
  if (fd_ < 0) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
  const std::size_t used = Used();
  if (buf_.size() - used < n) {
    buf_.resize(std::max(buf_.size() * 2, used + n));
    Hold(used);
  }
  return next_;
}

void TextWriter::Hold(std::size_t used) {
  if (fd_ < 0) {
    next_ = roomEnd_ = nullptr;
    commitAt_ = nullptr;
    return;
  }
  next_ = buf_.data() + used;
  roomEnd_ = buf_.data() + buf_.size();
  commitAt_ = mode_ == Mode::WriteThrough ? buf_.data() : buf_.data() + kChunk;
}

void TextWriter::TellFailure() const {
  if (failure_ != 0) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(failure_));
}

void TextWriter::Committed(const char* start) {
  TellFailure();
  const bool lineEnded =
      mode_ == Mode::WriteThrough && std::memchr(start, '\n', static_cast<std::size_t>(next_ - start)) != nullptr;
  if (lineEnded || Used() >= kChunk) Flush();
}

void TextWriter::Write(std::string_view text) {
  char* at = Reserve(text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  Commit(at + text.size());
}

void TextWriter::Flush() {
  if (fd_ < 0) return;
  TellFailure();
  const std::size_t end = Held().rfind('\n');
  if (end != std::string_view::npos) WriteOut(end + 1);
}

void TextWriter::WriteOut(std::size_t n) {
  failure_ = WriteAll(buf_.data(), n);
  TellFailure();
  const std::size_t used = Used();
  std::memmove(buf_.data(), buf_.data() + n, used - n);
  Hold(used - n);
}

int TextWriter::WriteAll(const char* bytes, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd_, bytes + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) {
      // A signal: one that ends the program does so now; a stop request is taken after the frame.
      EndAtOnceIfAsked();
      continue;
    }
    const int err = w < 0 ? errno : ENOSPC;
    // A full disk took only a part: it is cut off again, so that the file ends with a whole line.
    if (done > 0) CutOffLast(fd_, done);
    return err;
  }
  return 0;
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  if (failure_ == 0) failure_ = WriteAll(buf_.data(), Used());
  fd_ = -1;
  Hold(0);
  if (::close(fd) != 0 && failure_ == 0) failure_ = errno;
  TellFailure();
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
  RefuseIfNotRegular(name, name);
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
