// The trace input: the file opened, its frame source chosen, and every read passed to it.
#include "trace/trace_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dir_search.h"
#include "platform/runtime_error.h"
#include "trace/capture_input.h"
#include "trace/gzip_stream.h"
#include "trace/landecoder_source.h"

namespace kv::trace {
namespace {

// A file that cannot be read at all: no byte of it is read, no frame comes from it.
class UnreadableSource final : public FrameSource {
 public:
  explicit UnreadableSource(std::string problem) { facts_.problem = std::move(problem); }
  void ReadHeader(LanKind&, Switch, TraceObserver& o) override { o.Step(); }
  bool AtEnd() override { return true; }
  ReadResult Next(FrameRecord&, LanKind, Switch, TraceObserver&) override { return ReadResult::End; }
  const SourceFacts& Facts() const override { return facts_; }
  std::uint64_t Position() const override { return 0; }

 private:
  SourceFacts facts_;
};

std::string SystemReason(std::string_view what, int err) {
  return std::string(what) + " (" + std::strerror(err) + ")";
}

}  // namespace

void NotOpen(const TraceInput& in) { platform::RuntimeError(platform::ioerr::kFileNotOpen, in.name, "file not open"); }

std::string UnreadableReason(const std::string& name) {
  const std::string real = platform::ResolveName(name);
  // The kind of file is asked first, so that a device or a FIFO is never opened; the open does
  // not wait either, should the name have become a FIFO since.
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0)
    return errno == ENOENT ? "File not found" : SystemReason("cannot be opened", errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemReason("cannot be opened", errno);
  std::string reason;
  std::uint8_t first;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    reason = "is not a regular file";
  else if (::pread(fd, &first, 1, 0) < 0)
    reason = SystemReason("cannot be read", errno);
  ::close(fd);
  return reason;
}

void OpenTraceInput(TraceInput& in, TraceFile& current, FrameRecord& f, TraceObserver& o) {
  if (current.Mark != FileState::Off) return;
  in.name = current.Name;
  in.source.reset();
  in.facts = SourceFacts{};
  current.Mark = FileState::On;
  if (std::string reason = UnreadableReason(current.Name); !reason.empty()) {
    o.Problem(in.name + ": " + reason);
    in.source = std::make_unique<UnreadableSource>(std::move(reason));
    return;
  }
  in.facts.format = TraceFormat::Landecoder;
  in.gzip = nullptr;
  in.file.Open(current.Name);
  // A compressed file is read as the bytes it holds, whatever its format.
  if (IsCompressedStart(in.file.Peek())) {
    auto gzip = std::make_unique<GzipStream>();
    in.gzip = gzip.get();
    in.file.Filter(std::move(gzip));
  }
  f.Link = LinkLayer::Lan;  // until a capture's source says otherwise
  if (IsCaptureStart(in.file.Peek()))
    in.source = OpenCaptureSource(in.file, in.name, in.pcapRecords, f, o);
  else
    in.source = std::make_unique<LanDecoderSource>(in.file);
}

void CloseTraceInput(TraceInput& in, TraceFile& current) {
  if (current.Mark != FileState::On) return;
  if (in.source) in.facts = in.source->Facts();
  in.facts.fileBytes = in.file.Size();
  in.facts.dataBytes = in.file.Position();
  in.facts.compressed = in.gzip != nullptr;
  // Damaged or unfinished gzip data is what cut the file short, wherever the frames ended.
  if (in.gzip && !in.gzip->Problem().empty()) {
    in.facts.cutShort = true;
    in.facts.cutReason = in.gzip->Problem();
  }
  in.gzip = nullptr;
  in.source.reset();  // before the file it reads from
  in.file.Close();
  current.Mark = FileState::Off;
}

void ReadTraceHeader(TraceInput& in, LanKind& lan, Switch debug, TraceObserver& o) {
  if (IsOn(debug)) o.HeaderStart();
  SourceOf(in).ReadHeader(lan, debug, o);
  if (IsOn(debug)) o.HeaderEnd(lan);
}

double TraceInputShare(const TraceInput& in) {
  const std::uint64_t position = in.gzip ? in.gzip->Consumed() : in.source ? in.source->Position() : in.file.Position();
  const std::uint64_t size = in.file.Size();
  return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(position) / static_cast<double>(size));
}

}  // namespace kv::trace
