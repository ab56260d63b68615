// Report lines written behind the frame loop: a text writer's full buffers go to one background
// thread, which writes them to their files in the order they were handed over.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::platform {

// An open file that is appended to, and where its next byte lands.
struct AppendTarget {
  int fd = -1;
  std::uint64_t offset = 0;
};

// Writes n bytes to the file. The kernel copies a write page by page and may stop between two
// pages when the process is killed, so a write ends at a line end and every 4 KiB page boundary
// inside it lies inside its first line: a write ends the file at a line end, or, cut, exactly at
// a page boundary inside the line that crosses it. About one write per page. Returns the errno
// of a failure, else 0.
int WriteInPages(AppendTarget& file, const char* bytes, std::size_t n);

class WriterThread;

// One file's side of the background writer: the buffers on their way, the ones written and free
// again, and the first failure.
class WriteBehind {
 public:
  WriteBehind() = default;
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  ~WriteBehind() { Wait(); }
  // The file that what is handed over from now on goes to; nothing may be on its way.
  void Start(AppendTarget file);
  // A written buffer to fill again, or an empty one when none is free.
  std::vector<char> Spare();
  // Hands over the buffer to have its first n bytes written. Waits only while this file has
  // kOnTheirWay buffers not yet written.
  void HandOver(std::vector<char>&& buffer, std::size_t n);
  // Returns when everything handed over is written (or dropped after a failure).
  void Wait();
  // Waits as Wait does, then writes n more bytes on the calling thread (unless a write failed):
  // a file's last bytes, which its closer would otherwise wait for the thread to write.
  void WriteHere(const char* bytes, std::size_t n);
  // The errno of a write that failed; 0 while none did. Nothing is written after a failure.
  int Failure() const { return failure_.load(std::memory_order_relaxed); }

 private:
  friend class WriterThread;
  static constexpr int kOnTheirWay = 8;
  AppendTarget file_;  // the writer thread's while buffers are on their way
  std::atomic<int> failure_{0};
  // Under the writer thread's lock:
  int onTheirWay_ = 0;
  std::vector<std::vector<char>> spare_;
};

}  // namespace kv::platform
