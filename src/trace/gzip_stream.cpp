// Inflating gzip files with zlib.
#include "trace/gzip_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dir_search.h"

namespace kv::trace {
namespace {

// Turns gzip data into the bytes it holds, one caller's buffer at a time. Start must come before
// Fill: it makes the input buffer and puts in the bytes already taken from the file. Fill then
// inflates and has TakeMore refill that buffer whenever it runs empty. What is left of the input
// stays in stream_ between calls, and once finished_ is set Fill gives no more bytes.
constexpr std::size_t kInput = 64 << 10;
// Window bits for gzip data alone (a zlib or raw deflate stream is no gzip file).
constexpr int kGzipOnly = 15 + 16;

}  // namespace

bool IsCompressedStart(std::span<const std::uint8_t> first) {
  return first.size() >= 2 && first[0] == 0x1F && first[1] == 0x8B;
}

bool IsCompressedFile(const std::string& name) {
  std::uint8_t first[2];
  // A file of fewer than two bytes fails the size test, so the unset part of the array is never
  // looked at.
  return platform::ReadFileStart(platform::ResolveName(name), first) == sizeof first && IsCompressedStart(first);
}

std::size_t FirstBytes(const std::string& name, std::span<std::uint8_t> into) {
  // zlib reads a file that is not compressed as it is.
  const std::string resolved = platform::ResolveName(name);
  if (!platform::IsRegularFile(resolved)) return 0;
  const gzFile file = gzopen(resolved.c_str(), "rb");
  if (!file) return 0;
  const int got = gzread(file, into.data(), static_cast<unsigned>(into.size()));
  gzclose(file);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

GzipStream::GzipStream() {
  inflateInit2(&stream_, kGzipOnly);
}

GzipStream::~GzipStream() { inflateEnd(&stream_); }

void GzipStream::Start(std::span<const std::uint8_t> first) {
  // The buffer grows to hold a longer start: 100000 bytes given make it 100000, 10 bytes leave it
  // at 65536.
  inputSize_ = std::max(kInput, first.size());
  input_ = std::make_unique_for_overwrite<std::uint8_t[]>(inputSize_);
  std::copy(first.begin(), first.end(), input_.get());
  stream_.next_in = input_.get();
  stream_.avail_in = static_cast<uInt>(first.size());
  taken_ = first.size();
}

bool GzipStream::TakeMore(int fd) {
  if (fileEnded_ || error_ != 0) return false;
  ssize_t got;
  do {
    got = ::read(fd, input_.get(), inputSize_);
  } while (got < 0 && errno == EINTR);
  if (got < 0) error_ = errno;
  // Only a read of 0 bytes is the end of the file; a failed one leaves fileEnded_ false and its
  // errno in error_.
  if (got <= 0) {
    fileEnded_ = got == 0;
    return false;
  }
  stream_.next_in = input_.get();
  stream_.avail_in = static_cast<uInt>(got);
  taken_ += static_cast<std::uint64_t>(got);
  return true;
}

std::ptrdiff_t GzipStream::Fill(int fd, std::uint8_t* buf, std::size_t n) {
  stream_.next_out = buf;
  stream_.avail_out = static_cast<uInt>(n);
  while (stream_.avail_out > 0 && !finished_) {
    if (stream_.avail_in == 0 && !TakeMore(fd)) {
      if (error_ != 0) break;
      // The file ended inside a member.
      problem_ = "gzip stream ends early";
      finished_ = true;
      break;
    }
    const int z = inflate(&stream_, Z_NO_FLUSH);
    if (z == Z_STREAM_END) {
      // Another member may follow; anything else after the last one is not read.
      if (stream_.avail_in == 0) TakeMore(fd);
      if (stream_.avail_in >= 2 && IsCompressedStart({stream_.next_in, 2}))
        inflateReset(&stream_);
      else
        finished_ = true;
    } else if (z != Z_OK && z != Z_BUF_ERROR) {
      problem_ = std::string("damaged gzip stream (") + (stream_.msg ? stream_.msg : zError(z)) + ")";
      finished_ = true;
    }
  }
  const std::size_t made = n - stream_.avail_out;
  // When a read fails inside a member after 300 bytes were made, this call returns 300 and the
  // next one, making none, returns -1 with the kept errno.
  if (made == 0 && error_ != 0 && !finished_) {
    errno = error_;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(made);
}

}  // namespace kv::trace
