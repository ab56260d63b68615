// Builds small capture files from packets: pcap through libpcap's dump API or field by field,
// pcapng block by block (several sections and interfaces), and gzip files.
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

// A classic pcap file written field by field, little-endian, any link type number, microseconds.
Bytes PcapFile(std::uint32_t linkType, const std::vector<Bytes>& packets);

// A pcapng file block by block, in the byte order of the section being written.
class PcapngWriter {
 public:
  explicit PcapngWriter(bool bigEndian = false) { Section(bigEndian); }
  // A new section: its interfaces are numbered from 0 again.
  PcapngWriter& Section(bool bigEndian);
  // An interface; `resolution` is if_tsresol's byte (none: microseconds), `offset` if_tsoffset.
  PcapngWriter& Interface(std::uint16_t linkType, int resolution = -1, std::int64_t offset = 0,
                          std::uint32_t snapshot = 262144);
  // An enhanced packet block; the wire length defaults to the captured bytes' number.
  PcapngWriter& Enhanced(std::uint32_t interface, std::uint64_t stamp, const Bytes& captured,
                         std::uint32_t wireLength = 0);
  // The obsolete packet block (16-bit interface and drop count).
  PcapngWriter& Obsolete(std::uint16_t interface, std::uint64_t stamp, const Bytes& captured);
  // A simple packet block: interface 0, no time stamp, captured up to the snapshot length.
  PcapngWriter& Simple(const Bytes& captured, std::uint32_t wireLength = 0);
  // Any other block.
  PcapngWriter& Block(std::uint32_t type, const Bytes& body);
  Bytes& bytes() { return bytes_; }

 private:
  void Put(Bytes& out, std::uint64_t v, int size) const;
  void PutBlock(std::uint32_t type, Bytes body);
  bool big_ = false;
  Bytes bytes_;
};

// The bytes compressed as one gzip member.
Bytes Gzip(const Bytes& plain);

}  // namespace kv::test
