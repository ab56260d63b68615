// Trace file builder for tests.
#include "support/trace_builder.h"

#include <fstream>

namespace kv::test {

// Assembles a trace file in memory as one byte vector: a 98-byte file header with a signature and
// the LAN letter, then records made of a header and the bytes after it. Frame derives the lengths
// from the slice and passes them to Record, which takes them unchecked, so a record can contradict
// its content. The free functions build frames to put in, and WriteStationTrace joins both halves.
TraceBuilder::TraceBuilder(char lanLetter) : lan_(lanLetter) {
  bytes_.assign(98, 0);
  const char sig[] = "KVTEST";
  for (std::size_t i = 0; i < sizeof sig - 1; ++i) bytes_[i] = static_cast<std::uint8_t>(sig[i]);
  bytes_[11] = static_cast<std::uint8_t>(lanLetter);
}

TraceBuilder& TraceBuilder::Record(int storedLength, int frameLength, const Bytes& following) {
  Bytes header(HeaderLength(), 0);
  // Both lengths are stored low byte first and keep 16 bits: 1454 (0x05AE) becomes AE 05.
  header[2] = static_cast<std::uint8_t>(storedLength & 0xFF);
  header[3] = static_cast<std::uint8_t>((storedLength >> 8) & 0xFF);
  header[HeaderLength() - 2] = static_cast<std::uint8_t>(frameLength & 0xFF);
  header[HeaderLength() - 1] = static_cast<std::uint8_t>((frameLength >> 8) & 0xFF);
  bytes_.insert(bytes_.end(), header.begin(), header.end());
  bytes_.insert(bytes_.end(), following.begin(), following.end());
  return *this;
}

TraceBuilder& TraceBuilder::Frame(const Bytes& slice, int frameLength) {
  // The stored length also counts all but six bytes of the record header: a slice of 60 gives 84
  // on Ethernet, 82 on Token Ring.
  const int stored = static_cast<int>(slice.size()) + (lan_ == 't' ? 22 : 24);
  return Record(stored, frameLength < 0 ? static_cast<int>(slice.size()) : frameLength, slice);
}

TraceBuilder& TraceBuilder::Cut(std::size_t n) {
  // Cutting more than there is empties the file; the unsigned subtraction would wrap around.
  bytes_.resize(n > bytes_.size() ? 0 : bytes_.size() - n);
  return *this;
}

TraceBuilder& TraceBuilder::Raw(const Bytes& b) {
  bytes_.insert(bytes_.end(), b.begin(), b.end());
  return *this;
}

void TraceBuilder::WriteTo(const std::string& path) const {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

Bytes Repeat(std::uint8_t value, std::size_t n) { return Bytes(n, value); }

Bytes EthernetFrame(const Bytes& destination, const Bytes& source, std::uint16_t typeOrLength, const Bytes& payload,
                    bool pad) {
  Bytes f = Concat({destination, source, {static_cast<std::uint8_t>(typeOrLength >> 8),
                                          static_cast<std::uint8_t>(typeOrLength & 0xFF)}, payload});
  // 60 bytes is the smallest Ethernet frame without its checksum.
  if (pad && f.size() < 60) f.resize(60, 0);
  return f;
}

Bytes StationMac(std::uint8_t last) { return {0x02, 0, 0, 0, 0, last}; }

Bytes StationArpFrame(std::uint8_t hw, std::uint8_t ip) {
  const Bytes arp =
      Concat({{0, 1, 8, 0, 6, 4, 0, 1}, StationMac(hw), {10, 0, 0, ip}, Repeat(0, 6), {10, 0, 0, 99}});
  return EthernetFrame(Repeat(0xFF, 6), StationMac(hw), 0x0806, arp);
}

void WriteStationTrace(const std::string& name, int frames, std::uint8_t source) {
  TraceBuilder t('e');
  for (int i = 0; i < frames; ++i) t.Frame(EthernetFrame(StationMac(0xAA), StationMac(source), 0x9000, {}));
  t.WriteTo(name);
}

}  // namespace kv::test
