// Classic pcap files read by libpcap (those not read straight from the file) as a frame source.
#pragma once
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "platform/byte_reader.h"
#include "trace/capture_source.h"

// libpcap's own declaration, repeated so that this header does not need pcap.h.
typedef struct pcap pcap_t;

namespace kv::trace {

// libpcap reading the open file from where it stands, through a stdio stream over the byte reader
// that takes no byte past a limit (so that the bytes after a classic pcap file header can be left
// in the reader). Not moved: the stream points at it.
class LibpcapStream {
 public:
  static constexpr std::uint64_t kWholeFile = std::numeric_limits<std::uint64_t>::max();
  // Opens libpcap; when it cannot, handle() is null and error() says why.
  LibpcapStream(platform::ByteReader& file, std::uint64_t limit);
  LibpcapStream(const LibpcapStream&) = delete;
  LibpcapStream& operator=(const LibpcapStream&) = delete;
  ~LibpcapStream();
  pcap_t* handle() const { return pcap_; }
  const std::string& error() const { return error_; }
  // libpcap reads on to the end of the file.
  void ReadToTheEnd() { limit_ = kWholeFile; }
  // The bytes libpcap has taken from the stream (the reader has delivered more into its buffer).
  std::uint64_t Position() const;

 private:
  static ssize_t Read(void* self, char* buf, std::size_t n);
  static int Seek(void* self, off64_t* offset, int whence);
  platform::ByteReader& file_;
  std::uint64_t limit_;
  std::FILE* stream_ = nullptr;
  pcap_t* pcap_ = nullptr;
  std::string error_;
};

class LibpcapSource final : public CaptureSource {
 public:
  // A stream whose libpcap could not open the file is a problem told to the observer.
  // `timeDigits`: the decimals of a second the file's magic says its time stamps hold.
  LibpcapSource(std::string name, TraceFormat format, std::unique_ptr<LibpcapStream> stream, int timeDigits,
                TraceObserver& o);
  std::uint64_t Position() const override { return stream_->Position(); }

 private:
  bool ReadPacket(CapturePacket& into) override;
  std::unique_ptr<LibpcapStream> stream_;
};

}  // namespace kv::trace
