// A regular file read ahead of its reader: a thread fills a small ring of large blocks while the
// frame loop takes the bytes of the blocks before.
#pragma once
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace kv::platform {

// Memory for the system to read into, aligned to a page: read(2) copies several times slower to a
// destination that is not aligned to a cache line.
inline constexpr std::size_t kPageSize = 4096;
struct FreeBytes {
  void operator()(std::uint8_t* p) const { std::free(p); }
};
using PageBytes = std::unique_ptr<std::uint8_t[], FreeBytes>;
PageBytes AllocatePageBytes(std::size_t n);

class ReadAhead {
 public:
  // Half a megabyte: the thread's first burst (filling the ring) is short, so it costs the frame
  // loop little when both start on one processor, and the ring stays in the processor's cache.
  static constexpr std::size_t kBlockSize = 128 << 10, kBlocks = 4;

  // Starts reading the open file from where it stands; the file stays the caller's.
  explicit ReadAhead(int fd);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next bytes of the file, and the errno of a read that failed after them (0 when none did).
  // No bytes and no error: the end of the file.
  struct Block {
    const std::uint8_t* bytes;
    std::size_t size;
    int error;
  };
  // Gives back the block taken before and takes the next one, waiting until it is read.
  Block Next();

 private:
  struct Slot {
    std::size_t size = 0;
    int error = 0;
    bool last = false;  // nothing is read after it: the end of the file, or a failure
  };
  void Run();

  const int fd_;
  const PageBytes memory_;
  std::array<Slot, kBlocks> slots_{};
  std::mutex lock_;
  std::condition_variable filled_, freed_;
  // Under the lock: blocks read, blocks given back; whether the reader holds the next one to give
  // back, whether it has taken the last one, and who waits for whom.
  std::uint64_t read_ = 0, given_ = 0;
  bool holding_ = false, ended_ = false, stop_ = false, readerWaits_ = false, threadWaits_ = false;
  std::thread thread_;
};

}  // namespace kv::platform
