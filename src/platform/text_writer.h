// Text files written by the program: the appending CRLF writer and the file replaced whole.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "platform/write_behind.h"

namespace kv::platform {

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
