// Directory search, byte reader, text writer and the run-time I/O error.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/read_ahead.h"

namespace kv::platform {
namespace {

std::FILE* g_errorStream = stderr;
// The progress line shown now: its stream and width.
std::FILE* g_progressStream = nullptr;
// The length of the last text without its padding, which is what the next line or the erasing has
// to cover.
std::size_t g_progressWidth = 0;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The directory keeps its slash so that Join can simply put the two together: "logs/a.trc" gives
// "logs/" and "a.trc". A bare name gets ".", which Join drops again, so names come back in the
// form the user wrote them.
void SplitPath(std::string_view pattern, std::string& dir, std::string& base) {
  const auto slash = pattern.rfind('/');
  if (slash == std::string_view::npos) {
    dir.assign(1, '.');
    base = std::string(pattern);
  } else {
    dir = std::string(pattern.substr(0, slash + 1));
    base = std::string(pattern.substr(slash + 1));
  }
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "." ? name : dir + name;
}

}  // namespace

// Null puts standard error back.
void SetErrorStream(std::FILE* stream) { g_errorStream = stream ? stream : stderr; }

void ShowProgressLine(std::FILE* stream, std::string_view text) {
  if (g_progressStream && g_progressStream != stream) EraseProgressLine();
  std::string line(text);
  // CR does not clear the line, so blanks must cover the rest of a longer one: after 20
  // characters, a text of 12 gets 8 blanks.
  if (line.size() < g_progressWidth) line.append(g_progressWidth - line.size(), ' ');
  std::fprintf(stream, "\r%s", line.c_str());
  std::fflush(stream);
  g_progressStream = stream;
  g_progressWidth = text.size();
}

void EraseProgressLine() {
  if (!g_progressStream) return;
  std::fprintf(g_progressStream, "\r%s\r", std::string(g_progressWidth, ' ').c_str());
  std::fflush(g_progressStream);
  g_progressStream = nullptr;
  g_progressWidth = 0;
}

void ErrorLine(std::string_view fileName, std::string_view text) {
  EraseProgressLine();
  std::fprintf(g_errorStream, "k_vantel: %.*s: %.*s\n", static_cast<int>(fileName.size()), fileName.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(g_errorStream);
}

void RuntimeError(int code, std::string_view fileName, std::string_view reason) {
  EraseProgressLine();
  std::fprintf(g_errorStream, "Runtime error %d: %.*s: %.*s\n", code, static_cast<int>(fileName.size()),
               fileName.data(), static_cast<int>(reason.size()), reason.data());
  std::fflush(g_errorStream);
  throw ProgramExit{code};
}

int DosErrorForOpen(int err) {
  switch (err) {
    case ENOENT: return ioerr::kFileNotFound;
    case ENOTDIR: return ioerr::kPathNotFound;
    case EMFILE:
    case ENFILE: return ioerr::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ioerr::kAccessDenied;
    // An errno without a number of its own counts as file not found; the callers here pass its own
    // text as the reason, so the real cause is still shown.
    default: return ioerr::kFileNotFound;
  }
}

bool WildcardMatch(std::string_view p, std::string_view n) {
  // As in DOS, "NAME.*" also finds a name without an extension ("*.*" finds every file).
  if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos &&
      WildcardMatch(p.substr(0, p.size() - 2), n))
    return true;
  // Iterative '*' matching with backtracking to the last star; case-insensitive.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  // On a mismatch the last star takes one more character and the pattern resumes just after it.
  // With "a*bc" and "abbc", the star first takes nothing, 'c' fails against the second 'b', the
  // star then takes the first 'b' and the rest matches. Earlier stars need no second try.
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || Upper(p[pi]) == Upper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::uint32_t PackDosTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // The packed year counts from 1980 and cannot be negative, so earlier times are given the year
  // 1980.
  int year = tm.tm_year + 1900 - 1980;
  if (year < 0) year = 0;
  // Seven bits of year, four of month, five of day; the time below has five of hour, six of minute
  // and five of seconds halved. 5 March 1997, 14:07:09 gives 8805 and 28900; the odd second is
  // lost.
  const std::uint32_t date = (static_cast<std::uint32_t>(year & 0x7F) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  const std::uint32_t time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  // With the date in the upper half, packed values compare in order of time.
  return (date << 16) | time;
}

std::vector<DirEntry> FindFiles(std::string_view pattern) {
  std::vector<DirEntry> out;
  std::string dir, base;
  SplitPath(pattern, dir, base);
  if (base.empty()) return out;
  const bool wild = HasWildcards(base);
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  std::vector<DirEntry> caseMatches;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (!WildcardMatch(base, name)) continue;
    struct stat st{};
    // stat follows symbolic links, so a link to an ordinary file is found too. An entry that can
    // no longer be examined is passed over.
    if (stat(Join(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    DirEntry entry{name, static_cast<std::uint64_t>(st.st_size), st.st_mtime, PackDosTime(st.st_mtime)};
    // Without wildcards the match still ignores letter case, so a name that differs is set aside
    // until the scan shows whether the exact one exists.
    if (!wild && name != base)
      caseMatches.push_back(entry);
    else
      out.push_back(entry);
  }
  closedir(d);
  // An exact name finds itself first; only without it does a name in another letter case count.
  if (!wild && out.empty() && !caseMatches.empty()) out.push_back(caseMatches.front());
  return out;
}

bool FileExists(std::string_view pattern) {
  // An exact name that is there needs no directory scan (a command line may name thousands).
  std::string dir, base;
  SplitPath(pattern, dir, base);
  struct stat st{};
  // The shortcut may only say yes where FindFiles would. Dot names are therefore kept out, as stat
  // would find a hidden file that the search does not; whatever fails here gets the full scan.
  if (!base.empty() && base[0] != '.' && !HasWildcards(base) && stat(std::string(pattern).c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    return true;
  return !FindFiles(pattern).empty();
}

std::string WorkingDirectory() {
  std::vector<char> buf(4096);
  // ERANGE means the buffer is too short, so it is doubled and tried again; another failure gives
  // ".".
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string ResolveName(std::string_view name) {
  if (HasWildcards(name)) {
    // A wildcard name opens the first file that it matches, as DOS does.
    auto found = FindFiles(name);
    if (!found.empty()) {
      std::string dir, base;
      SplitPath(name, dir, base);
      return Join(dir, found.front().name);
    }
    return std::string(name);
  }
  struct stat st{};
  // Any existing entry of that exact name counts here, a directory included, so the open that
  // follows reports on the name the user gave.
  if (stat(std::string(name).c_str(), &st) == 0) return std::string(name);
  auto found = FindFiles(name);
  if (found.empty()) return std::string(name);
  std::string dir, base;
  SplitPath(name, dir, base);
  return Join(dir, found.front().name);
}

ByteReader::ByteReader() = default;
ByteReader::~ByteReader() {
  loan_ = {};  // the holder may be gone before the reader
  Close();
}

void ByteReader::Open(const std::string& name) {
  Close();
  name_ = name;
  // The resolved name is only for the open; name_ keeps the name as given, and the error messages
  // show that one.
  const std::string real = ResolveName(name);
  fd_ = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) RuntimeError(DosErrorForOpen(errno), name, std::strerror(errno));
  struct stat st {};
  const bool stated = fstat(fd_, &st) == 0;
  // With size 0 a file that cannot be examined takes the plain buffered path below.
  size_ = stated ? static_cast<std::uint64_t>(st.st_size) : 0;
  // A file that fills the ring is read ahead; a small one, a pipe or a device is read here.
  if (stated && S_ISREG(st.st_mode) && size_ > ReadAhead::kBlockSize * ReadAhead::kBlocks)
    ahead_ = std::make_unique<ReadAhead>(fd_);
  else if (!buf_)
    buf_ = AllocatePageBytes(kBuffer);
}

void ByteReader::EndLoan() {
  // A holder that has since been pointed elsewhere is left alone; copying then would overwrite its
  // newer pointer.
  if (loan_.holder && *loan_.holder == loan_.at) {
    std::memcpy(loan_.own, loan_.at, loan_.size);
    *loan_.holder = loan_.own;
  }
  loan_ = {};
}

void ByteReader::Close() {
  // The copy must be made while the lent bytes still lie in place, before the read-ahead is taken
  // down.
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
  // The end and a failure are both final: without a new Open, no further read is tried and error_
  // stays set for whoever asks next.
  if (ended_ || error_ != 0 || fd_ < 0) return false;
  if (ahead_) {
    const ReadAhead::Block b = ahead_->Next();
    data_ = b.bytes ? b.bytes : kNoBytes;
    len_ = b.size;
    error_ = b.error;
  } else {
    data_ = buf_.get();
    // A pipe may deliver less than asked, so reading goes on until the buffer is full or the input
    // ends. A failure partway keeps the bytes before it: they are delivered first, and the next
    // Refill returns false with error_ set.
    while (len_ < kBuffer) {
      const ssize_t got = ::read(fd_, buf_.get() + len_, kBuffer - len_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error_ = errno;
      if (got <= 0) break;
      len_ += static_cast<std::size_t>(got);
    }
  }
  // Only an empty read marks the end. A short last block still returns true, and the call after it
  // finds nothing.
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
  // The result of Refill is not needed: at the end or after a failure no bytes are at hand, and
  // Held gives an empty span.
  if (pos_ >= len_) Refill();
  return Held();
}

std::size_t ByteReader::TakeUpTo(std::uint8_t* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // A request may span several blocks: with 10 bytes at hand and 30 wanted, 10 are copied, the
    // next block is brought in and 20 come from there.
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
  // Too few bytes at the end of the file is a normal result; only a closed reader or a failed read
  // is an error.
  if (done < n) {
    if (fd_ < 0) RuntimeError(ioerr::kFileNotOpen, name_, "file not open");
    if (error_ != 0) RuntimeError(ioerr::kDiskRead, name_, std::strerror(error_));
  }
  return done;
}

std::ptrdiff_t ByteReader::ReadQuietly(std::uint8_t* dst, std::size_t n) {
  const std::size_t done = TakeUpTo(dst, n);
  // Bytes read before a failure are returned as a count; since error_ stays set, the next call
  // gives -1.
  if (done == 0 && n > 0 && error_ != 0) {
    errno = error_;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(done);
}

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
    // Kept at once, since later calls may change errno. O_CREAT would have made a missing file, so
    // ENOENT here means a missing folder and gets the path number.
    const int err = errno;
    RuntimeError(err == ENOENT ? ioerr::kPathNotFound : DosErrorForOpen(err), name, std::strerror(err));
  }
  // The end is where the first byte will land; a target without a position makes lseek fail and
  // counts from 0.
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
  // At least doubling keeps repeated growth cheap. The resize can move the buffer, so a pointer
  // from an earlier Reserve is no longer valid after this.
  if (buf_.size() - used_ < n) buf_.resize(std::max(buf_.size() * 2, used_ + n));
  return buf_.data() + used_;
}

void TextWriter::TellFailure() {
  if (const int err = behind_.Failure()) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
}

void TextWriter::Committed(std::size_t start) {
  TellFailure();
  if (mode_ == Mode::WriteThrough) {
    // Only the new bytes are searched, as earlier ones were searched at their own Commit. Flush
    // writes up to the last line end, so an overlong line without one stays and the buffer grows.
    if (std::memchr(buf_.data() + start, '\n', used_ - start) != nullptr || used_ >= kBuffer) Flush();
    return;
  }
  const std::size_t end = Held().rfind('\n');
  if (end == std::string_view::npos) return;
  // A burst writes here until its count reaches 4 times 65,536, that is 262,144 bytes; from then
  // on its buffers go to the background writer as well.
  if (mode_ != Mode::Burst || writtenHere_ >= kBurstHere) return PassOn(end + 1);
  writtenHere_ += end + 1;
  if (const int err = HandOver(end + 1)) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
}

void TextWriter::PassOn(std::size_t n) {
  std::vector<char> next = behind_.Spare();
  const std::size_t rest = used_ - n;
  if (next.size() < std::max(kCapacity, rest)) next.resize(std::max(kCapacity, rest));
  // The unfinished line is copied out before the old buffer is handed over, because that buffer
  // then belongs to the background writer. With 65,600 bytes held and the last line end at 65,580,
  // the 20 bytes after it start the next buffer.
  std::memcpy(next.data(), buf_.data() + n, rest);
  behind_.HandOver(std::move(buf_), n);
  buf_ = std::move(next);
  used_ = rest;
}

void TextWriter::Write(std::string_view text) {
  // Reserve may move the buffer, so the copy and the Commit must both use the pointer it returns.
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
  // After a failure nothing more is handed over. The wait comes before TellFailure so that a
  // failure of the buffer just passed on is told by this call.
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
  // The bytes are dropped even when the write failed, so a later call does not write them a second
  // time.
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
  // Marked closed before an error can be raised, or the destructor would write and close again
  // while the exception passes.
  fd_ = -1;
  // The first failure is the one reported; that of close counts only when the writes went well.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
}

void FinishWriting(std::FILE* file, std::string_view name) {
  // The stream's error mark stays set after a failed write, so ferror finds one that happened long
  // before this flush.
  if (std::fflush(file) != 0 || std::ferror(file)) RuntimeError(ioerr::kDiskWrite, name, std::strerror(errno));
}

// Commit clears file_, so only a file that was never committed is closed and removed here.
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
  // mkstemp fills in the six X's in place, so `pattern` holds the real temporary name afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    const int err = errno;
    RuntimeError(err == ENOENT ? ioerr::kPathNotFound : DosErrorForOpen(err), name, std::strerror(err));
  }
  // mkstemp makes the file private; the document gets the permissions of any file created.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // file below gets 0644.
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
  // If this raises the error, file_ is still set and the destructor removes the temporary file.
  FinishWriting(file_, name_);
  std::FILE* f = file_;
  // Cleared before fclose, which ends the stream even when it fails; the destructor must not close
  // it again. From here on the failure paths therefore remove the temporary file themselves.
  file_ = nullptr;
  if (std::fclose(f) != 0) {
    const int err = errno;
    std::remove(temporary_.c_str());
    RuntimeError(ioerr::kDiskWrite, name_, std::strerror(err));
  }
  // The rename comes after the close has succeeded, so the old file is replaced only once the new
  // one has been written out whole.
  if (std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    const int err = errno;
    std::remove(temporary_.c_str());
    RuntimeError(err == EISDIR ? ioerr::kAccessDenied : DosErrorForOpen(err), name_, std::strerror(err));
  }
}

}  // namespace kv::platform
