// Builds LANdecoder trace files (ENF Ethernet, TRF Token Ring) from frames, broken ones included.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

using Bytes = std::vector<std::uint8_t>;

class TraceBuilder {
 public:
  // lanLetter: 'e' (Ethernet), 't' (Token Ring) or any other byte for an unknown type.
  explicit TraceBuilder(char lanLetter);
  // A record whose slice is the given bytes; frameLength defaults to the number of bytes.
  TraceBuilder& Frame(const Bytes& slice, int frameLength = -1);
  // A record with an explicit stored length L (slice = L - 24 or L - 22 bytes follow as given).
  TraceBuilder& Record(int storedLength, int frameLength, const Bytes& followingBytes);
  // Drops the last n bytes of the file (a record cut short).
  TraceBuilder& Cut(std::size_t n);
  // Raw bytes appended as they are.
  TraceBuilder& Raw(const Bytes& bytes);
  const Bytes& bytes() const { return bytes_; }
  void WriteTo(const std::string& path) const;
  std::size_t HeaderLength() const { return lan_ == 't' ? 28 : 30; }

 private:
  char lan_;
  Bytes bytes_;
};

// Frame helpers: a MAC address from six bytes, an Ethernet frame padded to 60 bytes.
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Repeat(std::uint8_t value, std::size_t n);
Bytes EthernetFrame(const Bytes& destination, const Bytes& source, std::uint16_t typeOrLength, const Bytes& payload,
                    bool pad = true);

// Small runs: station n's MAC address 02-00-00-00-00-nn; an ARP request (RFC 826) from station hw
// with IP address 10.0.0.ip; an Ethernet trace of `frames` frames from a station to station AA.
Bytes StationMac(std::uint8_t last);
Bytes StationArpFrame(std::uint8_t hw, std::uint8_t ip);
void WriteStationTrace(const std::string& name, int frames, std::uint8_t source = 1);

}  // namespace kv::test
