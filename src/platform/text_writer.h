// Text files written by the program: the appending CRLF writer and the file replaced whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

// Appends text to a file; bytes are written as given (code page 437). Only whole lines reach the
// file while it is open: a buffered file is written in chunks of whole lines when its buffer is
// full, a file written through gets each line as soon as it is complete. A file that an earlier
// program left inside a line (a kill, a full disk) is cut back to its last whole line when it is
// opened, and the run says so on standard error. Every failure of open, write or close is the
// run-time error, never a silent loss; nothing is written to the file after a failed write. The
// file must be a regular file: a FIFO, socket, device or directory is refused at open, before
// anything could wait for it.
class TextWriter {
 public:
  enum class Mode : std::uint8_t { Buffered, WriteThrough };
  TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter();
  void Open(const std::string& name, Mode mode = Mode::Buffered);  // appends; creates a missing file
  // Writes what is left, a last line without its end included.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  void Write(std::string_view text);
  // Room for n more bytes at the end of the buffer, for a line formatted in place; Commit then
  // takes the bytes up to `end` as Write would have taken them.
  char* Reserve(std::size_t n) {
    if (static_cast<std::size_t>(roomEnd_ - next_) > n) return next_;
    return ReserveMore(n);
  }
  void Commit(const char* end) {
    char* const start = next_;
    next_ = start + (end - start);
    if (end >= commitAt_) Committed(start);
  }
  void EndLine() { Write("\r\n"); }
  void WriteLine(std::string_view text) { Write(text); EndLine(); }
  // Writes every complete line; a line still being written stays in the buffer.
  void Flush();
  const std::string& Name() const { return name_; }

  // A buffered file is written when this much is held: a few hundred write calls for a million
  // frames' chronological lines. A few lines in the fuzz build, so that its small inputs fill chunks.
  static constexpr std::size_t kChunk = KV_SMALL_BUFFERS ? 256 : std::size_t{1} << 18;

 private:
  // The buffer has room for the line that fills it beyond a chunk.
  static constexpr std::size_t kCapacity = kChunk + 4096;
  char* ReserveMore(std::size_t n);
  // What Commit writes: the whole lines of a full buffer, a completed line when writing through.
  void Committed(const char* start);
  // Writes the first n bytes of the buffer to the file and drops them; a failure is the
  // run-time error.
  void WriteOut(std::size_t n);
  // The errno of a write call that failed; a part of it that reached the file is cut off again.
  int WriteAll(const char* bytes, std::size_t n);
  // Cuts a regular file that ends inside a line back to its last whole line.
  void MendTornTail(const std::string& real);
  // The run-time error for the failed write, if there was one.
  void TellFailure() const;
  std::size_t Used() const { return static_cast<std::size_t>(next_ - buf_.data()); }
  std::string_view Held() const { return {buf_.data(), Used()}; }
  // Holds the buffer's first `used` bytes; a closed file has no room, so that Reserve asks why.
  void Hold(std::size_t used);
  int fd_ = -1;
  Mode mode_ = Mode::Buffered;
  int failure_ = 0;  // the errno of the first failed write since Open
  std::string name_;
  // The buffer's bytes before next_ are held; the room goes on to roomEnd_ (the buffer's end). A
  // commit that reaches commitAt_ (a chunk, or any commit when writing through) writes out.
  std::vector<char> buf_;
  char* next_ = nullptr;
  char* roomEnd_ = nullptr;
  const char* commitAt_ = nullptr;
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
// Every failure is the run-time error; a file not committed leaves no temporary file behind. A
// name that is there and not a regular file is refused at open.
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

// The run-time error (access denied) when a name that exists is not a regular file: "is a
// directory", "is not a regular file". A missing name passes.
void RefuseIfNotRegular(const std::string& real, std::string_view name);

// Writes all bytes to a descriptor the program was given (standard output). A pipe that takes
// nothing is waited for with poll in slices of at most a second, each followed by a look at the
// signals, so a signal ends the wait in time; a failed write is the run-time error for `name`.
void WriteToStream(int fd, std::string_view bytes, std::string_view name);

}  // namespace kv::platform
