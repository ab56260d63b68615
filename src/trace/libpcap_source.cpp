// libpcap over the byte reader, and its packets as frame records.
#include "trace/libpcap_source.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kv::trace {
namespace {

constexpr std::size_t kStreamBuffer = 64 << 10;

}  // namespace

LibpcapStream::LibpcapStream(platform::ByteReader& file, std::uint64_t limit) : file_(file), limit_(limit) {
  const cookie_io_functions_t io{Read, nullptr, Seek, nullptr};
  stream_ = fopencookie(this, "rb", io);
  if (!stream_) {
    error_ = std::strerror(errno);
    return;
  }
  // Fully buffered: libpcap's reads of a record header and its bytes become few reads of the reader.
  std::setvbuf(stream_, nullptr, _IOFBF, kStreamBuffer);
  char error[PCAP_ERRBUF_SIZE] = "";
  // Nanosecond time stamps: exact for the captures that have them, and for the others too.
  pcap_ = pcap_fopen_offline_with_tstamp_precision(stream_, PCAP_TSTAMP_PRECISION_NANO, error);
  if (!pcap_) error_ = error;
}

LibpcapStream::~LibpcapStream() {
  if (pcap_)
    pcap_close(pcap_);  // closes the stream too
  else if (stream_)
    std::fclose(stream_);
}

std::uint64_t LibpcapStream::Position() const {
  const long at = stream_ ? std::ftell(stream_) : 0;
  return at > 0 ? static_cast<std::uint64_t>(at) : 0;
}

ssize_t LibpcapStream::Read(void* self, char* buf, std::size_t n) {
  LibpcapStream& s = *static_cast<LibpcapStream*>(self);
  const std::uint64_t at = s.file_.Position();
  if (at >= s.limit_) return 0;
  return s.file_.ReadQuietly(reinterpret_cast<std::uint8_t*>(buf), std::min<std::uint64_t>(n, s.limit_ - at));
}

// Only where the stream stands can be asked (ftell, for the share read); it cannot be moved.
int LibpcapStream::Seek(void* self, off64_t* offset, int whence) {
  if (whence != SEEK_CUR || *offset != 0) {
    errno = ESPIPE;
    return -1;
  }
  *offset = static_cast<off64_t>(static_cast<LibpcapStream*>(self)->file_.Position());
  return 0;
}

LibpcapSource::LibpcapSource(std::string name, TraceFormat format, std::unique_ptr<LibpcapStream> stream,
                             int timeDigits, TraceObserver& o)
    : CaptureSource(std::move(name), format, stream->handle() ? pcap_datalink(stream->handle()) : -1),
      stream_(std::move(stream)) {
  facts_.timeDigits = timeDigits;
  if (!stream_->handle()) ShowProblem(o, stream_->error());
}

// Reading a file, anything but a packet ends it: -2 at its end, -1 for a capture cut short or
// damaged.
bool LibpcapSource::ReadPacket(CapturePacket& into) {
  pcap_pkthdr* header = nullptr;
  const u_char* bytes = nullptr;
  const int got = pcap_next_ex(stream_->handle(), &header, &bytes);
  if (got != 1) {
    if (got == -1) facts_.cutShort = true;
    return false;
  }
  // tv_usec holds nanoseconds: the file was opened with nanosecond precision.
  into = {header->caplen, header->len, PacketTime(header->ts.tv_sec, header->ts.tv_usec), bytes, facts_.dataLink};
  return true;
}

}  // namespace kv::trace
