// File system layer: DOS-like directory search, a buffered byte reader, an appending CRLF text
// writer, and the run-time I/O error that ends the program.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_ahead.h"
#include "platform/write_behind.h"

namespace kv::platform {


// Ends the program with an exit code; thrown so that open files are flushed on the way out.
struct ProgramExit {
  int code;
};

// DOS run-time error numbers.
namespace ioerr {
inline constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4, kAccessDenied = 5;
inline constexpr int kDiskRead = 100, kDiskWrite = 101, kFileNotOpen = 103;
}  // namespace ioerr

// Where the run-time error message goes (standard error unless a test redirects it).
void SetErrorStream(std::FILE* stream);
// "k_vantel: file: text", one line on the error stream (held back while the terminal shows the
// screen).
void ErrorLine(std::string_view fileName, std::string_view text);
// A line that rewrites itself on a terminal (CR, no line end); an error line or the run-time
// error first erases it, so the two never run into each other.
void ShowProgressLine(std::FILE* stream, std::string_view text);
void EraseProgressLine();
// "Runtime error N" with the file name and reason, then ProgramExit{N}.
[[noreturn]] void RuntimeError(int code, std::string_view fileName, std::string_view reason);
// The DOS number for an errno of an open (reading or creating).
int DosErrorForOpen(int err);

struct DirEntry {
  std::string name;
  std::uint64_t size = 0;
  std::time_t modified = 0;
  std::uint32_t packedTime = 0;  // DOS packed date and time, local time
};

// Ordinary files of the directory whose names match the pattern; '*' and '?' match as in DOS,
// letter case is ignored. A pattern without wildcards that names a file exactly finds that file
// only. Names starting with a dot are hidden and never found. Directory order is kept.
// A pattern may have a directory part ("dir/name").
std::vector<DirEntry> FindFiles(std::string_view pattern);
bool FileExists(std::string_view pattern);
// The current directory, whole.
std::string WorkingDirectory();
// The name to open for a file name written by the user: the name itself when such a file exists,
// else the one file that differs only in letter case, else the name unchanged.
std::string ResolveName(std::string_view name);
bool WildcardMatch(std::string_view pattern, std::string_view name);
std::uint32_t PackDosTime(std::time_t t);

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

// Appends text to a file; bytes are written as given (code page 437). Lines are buffered and
// handed to the system whole, so a file never ends inside a line, whenever the program ends;
// write-through hands each line over as soon as it is complete, on the caller's thread. A full
// buffer is written by the background writer while the caller fills the next one. Every failure
// of open, write or close is the run-time error, never a silent loss: a failed background write
// is told at the next Commit, Flush or Close, and nothing is written to the file after it.
class TextWriter {
 public:
  // Burst: a file written at one go with nothing else to do meanwhile (a summary). Its first full
  // buffers are written on the caller's thread, a failure told at that Commit: waking the writer
  // thread and then waiting for it at Close costs more than writing them. A long one goes on as
  // Buffered, so that its writes overlap the lines being put together.
  enum class Mode : std::uint8_t { Buffered, WriteThrough, Burst };
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();
  void Open(const std::string& name, Mode mode = Mode::Buffered);  // appends; creates a missing file
  // Writes what is left, a last line without its end included, and returns when all is written.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  void Write(std::string_view text);
  // Room for n more bytes at the end of the buffer, for a line formatted in place; Commit then
  // takes the bytes up to `end` as Write would have taken them.
  char* Reserve(std::size_t n) {
    if (fd_ >= 0 && buf_.size() - used_ >= n) return buf_.data() + used_;
    return ReserveMore(n);
  }
  void Commit(const char* end) {
    const std::size_t start = used_;
    used_ = static_cast<std::size_t>(end - buf_.data());
    if (mode_ == Mode::WriteThrough || used_ >= kBuffer || behind_.Failure() != 0) Committed(start);
  }
  void EndLine() { Write("\r\n"); }
  void WriteLine(std::string_view text) { Write(text); EndLine(); }
  // Hands every complete line to the system and returns when they are written; a line still
  // being written stays in the buffer.
  void Flush();
  // Returns when everything handed over so far is written, without handing over more.
  void WaitForWrites();
  const std::string& Name() const { return name_; }

 private:
  // Writes the first n bytes of the buffer on the caller's thread and drops them: write-through
  // straight to the file, a burst after the buffers on their way. The errno of a failure, else 0.
  int HandOver(std::size_t n);
  // Buffered: hands the first n bytes to the background writer and goes on in another buffer
  // with the rest.
  void PassOn(std::size_t n);
  // The run-time error for a failed background write, if there was one.
  void TellFailure();
  // Up to this much is buffered before the complete lines are written; a buffer has room for the
  // line that fills it beyond that.
  static constexpr std::size_t kBuffer = 1 << 16, kCapacity = kBuffer + 4096;
  // What a burst writes on the caller's thread before it hands its buffers over.
  static constexpr std::uint64_t kBurstHere = 4 * kBuffer;
  char* ReserveMore(std::size_t n);
  // What Commit hands over: the buffer when it is full, a completed line when writing through;
  // and a failed background write.
  void Committed(std::size_t start);
  std::string_view Held() const { return {buf_.data(), used_}; }
  int fd_ = -1;
  AppendTarget file_;  // write-through: the file and where its next byte lands
  Mode mode_ = Mode::Buffered;
  std::string name_;
  // The buffer's first used_ bytes are held; the rest is room.
  std::vector<char> buf_;
  std::size_t used_ = 0;
  std::uint64_t writtenHere_ = 0;  // a burst: bytes of full buffers written on the caller's thread
  WriteBehind behind_;  // buffered: the buffers on their way to the file
};

// Closes a file it owns.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// A file written anew as a whole: written under a temporary name in the same folder and renamed
// onto its name at Commit, so that a reader finds the old file or the new one, never half of it.
// Every failure is the run-time error; a file not committed leaves no temporary file behind.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();
  void Open(const std::string& name);
  std::FILE* get() const { return file_; }
  void Commit();

 private:
  std::FILE* file_ = nullptr;
  std::string name_, temporary_;
};

// Flushes a file written through stdio; a failure of any earlier write or of the flush is the
// run-time error for that name.
void FinishWriting(std::FILE* file, std::string_view name);

}  // namespace kv::platform
