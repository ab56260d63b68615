// Classic pcap files (version 2.4, a link type with a LAN kind) read straight from the file.
#pragma once
#include <cstdint>
#include <string>

#include "platform/byte_reader.h"
#include "trace/capture_source.h"

namespace kv::trace {

// What the file header of a classic pcap file says, as libpcap read it.
struct PcapHeader {
  bool swapped = false;       // the file's byte order is not this machine's
  bool microseconds = false;  // the time stamps' fractions are microseconds, else nanoseconds
  std::uint32_t snapshot = 0;  // the snapshot length, as libpcap adjusted it
  int linkType = -1;
};

// The records after the file header: a 16-byte header (time stamp seconds and fraction, captured
// length, length on the wire) and the captured bytes. They are read as libpcap would read them:
// the same packets, lengths and time stamps, and the same end.
class PcapSource final : public CaptureSource {
 public:
  // The file stands just after its file header.
  PcapSource(std::string name, platform::ByteReader& file, const PcapHeader& header);
  std::uint64_t Position() const override { return file_.Position(); }

 private:
  bool ReadPacket(CapturePacket& into) override;
  // A record header's word, in the file's byte order.
  std::uint32_t Word(const std::uint8_t* at) const;
  platform::ByteReader& file_;
  const PcapHeader header_;
};

}  // namespace kv::trace
