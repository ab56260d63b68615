// Builds small capture files from packets: pcap through libpcap's dump API, pcapng block by block.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/trace_builder.h"

namespace kv::test {

// Link types as written in a capture file; for these libpcap's DLT_ values are the same. IEEE
// 802.11 is a link type that is not decoded.
inline constexpr int kLinkEthernet = 1, kLinkTokenRing = 6, kLinkLinuxCooked = 113, kLinkNotDecoded = 105;

enum class CaptureFormat { Pcap, Pcapng };

class CaptureBuilder {
 public:
  explicit CaptureBuilder(int linkType, CaptureFormat format = CaptureFormat::Pcap);
  // A packet of these captured bytes; its length on the wire defaults to their number.
  CaptureBuilder& Packet(const Bytes& captured, std::uint32_t wireLength = 0);
  // Drops the last n bytes of the file (a capture cut short).
  CaptureBuilder& Cut(std::size_t n);
  void WriteTo(const std::string& path) const;

 private:
  struct Captured {
    Bytes bytes;
    std::uint32_t wireLength;
  };
  void WritePcap(const std::string& path) const;
  void WritePcapng(const std::string& path) const;

  int linkType_;
  CaptureFormat format_;
  std::vector<Captured> packets_;
  std::size_t cut_ = 0;
};

}  // namespace kv::test
