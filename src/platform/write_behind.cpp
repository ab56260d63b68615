// The background writer: one thread for the process, started with the first buffer handed over
// and stopped when the program ends, after it has written everything handed over.
#include "platform/write_behind.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/worker_thread.h"

namespace kv::platform {

namespace {
constexpr std::size_t kPage = 4096;
}  // namespace

int WriteInPages(AppendTarget& file, const char* bytes, std::size_t n) {
  const std::string_view held(bytes, n);
  std::size_t done = 0;
  while (done < n) {
    std::size_t length = n - done;
    const std::size_t room = kPage - file.offset % kPage;
    if (length > room) {
      const std::size_t end = held.rfind('\n', done + room - 1);
      if (end != std::string_view::npos && end >= done) {
        length = end + 1 - done;
      } else {
        // The line across the page boundary goes first, and the next page's whole lines go with
        // it: a kill between the two pages can cut only that line, at the boundary, as it could
        // if it went alone. A line longer than the next page goes alone.
        const std::size_t boundary = done + room;
        const std::size_t last = held.rfind('\n', std::min(n, boundary + kPage) - 1);
        if (last != std::string_view::npos && last >= boundary) {
          length = last + 1 - done;
        } else {
          const std::size_t next = held.find('\n', boundary);
          if (next != std::string_view::npos) length = next + 1 - done;
        }
      }
    }
    const ssize_t w = ::write(file.fd, bytes + done, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(w);
    file.offset += static_cast<std::uint64_t>(w);
  }
  return 0;
}

class WriterThread {
 public:
  // The one writer thread, started on first use. Never destroyed: a writer that closes after the
  // thread has stopped still finds it, and writes on its own thread.
  static WriterThread& Get() {
    static WriterThread* const thread = Start();
    return *thread;
  }
  // The writer thread when it was started, else nullptr (then nothing is on its way).
  static WriterThread* IfStarted() { return started_.load(std::memory_order_acquire); }

  std::mutex lock;
  std::condition_variable written;  // a buffer was written

  // With the lock held: false once the program is ending.
  bool Running() const { return !stopping_; }
  // With the lock held.
  void Push(WriteBehind& file, std::vector<char>&& bytes, std::size_t n) {
    jobs_.push_back(Job{&file, std::move(bytes), n});
    if (idle_) work_.notify_one();
  }

 private:
  struct Job {
    WriteBehind* file;
    std::vector<char> bytes;
    std::size_t size;
  };

  static WriterThread* Start() {
    auto* t = new WriterThread;
    t->thread_ = StartWorkerThread([t] { t->Run(); });
    started_.store(t, std::memory_order_release);
    std::atexit([] { Get().Stop(); });
    return t;
  }

  void Run() {
    std::unique_lock hold(lock);
    for (;;) {
      idle_ = true;
      work_.wait(hold, [this] { return !jobs_.empty() || stopping_; });
      idle_ = false;
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      WriteBehind& file = *job.file;
      const bool failed = file.Failure() != 0;
      hold.unlock();
      const int err = failed ? 0 : WriteInPages(file.file_, job.bytes.data(), job.size);
      hold.lock();
      if (err != 0) file.failure_.store(err, std::memory_order_relaxed);
      --file.onTheirWay_;
      file.spare_.push_back(std::move(job.bytes));
      written.notify_all();
    }
  }

  // Writes what is left, then ends the thread.
  void Stop() {
    {
      const std::lock_guard hold(lock);
      stopping_ = true;
      work_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

  static inline std::atomic<WriterThread*> started_{nullptr};
  std::condition_variable work_;
  std::deque<Job> jobs_;
  bool idle_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

void WriteBehind::Start(AppendTarget file) {
  file_ = file;
  failure_.store(0, std::memory_order_relaxed);
}

std::vector<char> WriteBehind::Spare() {
  WriterThread* t = WriterThread::IfStarted();
  if (!t) return {};
  const std::lock_guard hold(t->lock);
  if (spare_.empty()) return {};
  std::vector<char> b = std::move(spare_.back());
  spare_.pop_back();
  return b;
}

void WriteBehind::HandOver(std::vector<char>&& buffer, std::size_t n) {
  WriterThread& t = WriterThread::Get();
  std::unique_lock hold(t.lock);
  t.written.wait(hold, [this] { return onTheirWay_ < kOnTheirWay; });
  if (n == 0 || Failure() != 0) {
    spare_.push_back(std::move(buffer));
    return;
  }
  if (!t.Running()) {
    // The program is ending and the thread has written (or is writing) what it had: the rest is
    // written here, after this file's earlier buffers.
    hold.unlock();
    WriteHere(buffer.data(), n);
    hold.lock();
    spare_.push_back(std::move(buffer));
    return;
  }
  ++onTheirWay_;
  t.Push(*this, std::move(buffer), n);
}

void WriteBehind::Wait() {
  WriterThread* t = WriterThread::IfStarted();
  if (!t) return;
  std::unique_lock hold(t->lock);
  t->written.wait(hold, [this] { return onTheirWay_ == 0; });
}

void WriteBehind::WriteHere(const char* bytes, std::size_t n) {
  // With nothing on its way the thread no longer touches the file.
  Wait();
  if (Failure() != 0) return;
  if (const int err = WriteInPages(file_, bytes, n)) failure_.store(err, std::memory_order_relaxed);
}

}  // namespace kv::platform
