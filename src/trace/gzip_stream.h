// gzip files read as the bytes they hold: zlib inflating the file under any frame source.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/byte_reader.h"

namespace kv::trace {

// The start of a gzip file (1F 8B).
bool IsCompressedStart(std::span<const std::uint8_t> first);
bool IsCompressedFile(const std::string& name);
// Up to into.size() first bytes of the file, inflated when it is compressed: how many there were
// (0 for a file that cannot be read).
std::size_t FirstBytes(const std::string& name, std::span<std::uint8_t> into);

// Inflates the file's gzip members one after the other (as gzip -d does); bytes after the last
// member that start no other are not read. A damaged or unfinished member ends the bytes, and
// Problem says why.
class GzipStream final : public platform::ByteFilter {
 public:
  GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;
  ~GzipStream() override;
  void Start(std::span<const std::uint8_t> first) override;
  std::ptrdiff_t Fill(int fd, std::uint8_t* buf, std::size_t n) override;
  // The file's bytes inflated so far, for the share read.
  std::uint64_t Consumed() const { return taken_ - stream_.avail_in; }
  // Empty, or why the bytes ended before the end of the gzip data: zlib's reason.
  const std::string& Problem() const { return problem_; }

 private:
  // More of the file's bytes; false at its end (or after a failed read, kept in error_).
  bool TakeMore(int fd);
  z_stream stream_{};
  std::unique_ptr<std::uint8_t[]> input_;
  std::size_t inputSize_ = 0;
  std::uint64_t taken_ = 0;  // the file's bytes taken in
  bool fileEnded_ = false;
  bool finished_ = false;    // no more bytes: the last member ended, or the data is damaged
  int error_ = 0;            // a failed read, told after the bytes before it
  std::string problem_;
};

}  // namespace kv::trace
