// The read-ahead thread and its ring of blocks.
#include "platform/read_ahead.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "platform/worker_thread.h"

namespace kv::platform {

PageBytes AllocatePageBytes(std::size_t n) {
  void* p = std::aligned_alloc(kPageSize, (n + kPageSize - 1) / kPageSize * kPageSize);
  if (!p) throw std::bad_alloc();
  return PageBytes(static_cast<std::uint8_t*>(p));
}

ReadAhead::ReadAhead(int fd) : fd_(fd), memory_(AllocatePageBytes(kBlockSize * kBlocks)) {
  thread_ = StartWorkerThread([this] { Run(); });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard hold(lock_);
    stop_ = true;
  }
  freed_.notify_one();
  thread_.join();
}

void ReadAhead::Run() {
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock hold(lock_);
      if (read_ - given_ == kBlocks) {
        // The ring is full: the thread sleeps until half of it is free again, so that it is woken
        // once for several blocks and has them read well before the reader needs them.
        threadWaits_ = true;
        freed_.wait(hold, [this] { return stop_ || read_ - given_ <= kBlocks / 2; });
        threadWaits_ = false;
      }
      if (stop_) return;
      index = read_ % kBlocks;
    }
    // A block is read whole: a regular file gives fewer bytes only at its end.
    std::uint8_t* const block = memory_.get() + index * kBlockSize;
    Slot slot;
    while (slot.size < kBlockSize) {
      const ssize_t got = ::read(fd_, block + slot.size, kBlockSize - slot.size);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        slot.error = got < 0 ? errno : 0;
        slot.last = true;
        break;
      }
      slot.size += static_cast<std::size_t>(got);
    }
    bool wake = false;
    {
      const std::lock_guard hold(lock_);
      slots_[index] = slot;
      ++read_;
      wake = readerWaits_;
    }
    if (wake) filled_.notify_one();
    if (slot.last) return;
  }
}

ReadAhead::Block ReadAhead::Next() {
  std::unique_lock hold(lock_);
  if (holding_) {
    ++given_;
    holding_ = false;
    if (threadWaits_ && read_ - given_ <= kBlocks / 2) freed_.notify_one();
  }
  if (ended_) return {nullptr, 0, 0};
  if (read_ == given_) {
    readerWaits_ = true;
    filled_.wait(hold, [this] { return read_ > given_; });
    readerWaits_ = false;
  }
  const std::size_t index = given_ % kBlocks;
  holding_ = true;
  ended_ = slots_[index].last;
  return {memory_.get() + index * kBlockSize, slots_[index].size, slots_[index].error};
}

}  // namespace kv::platform
