// Capture file builder for tests.
#include "support/capture_builder.h"

#include <pcap/pcap.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kv::test {
namespace {

// Gathers packets in memory and writes them as a capture file in one of two formats. Packet and
// Cut return the builder so that calls chain, and no file is touched until WriteTo, which is const
// and can write the same packets again. WriteTo writes the whole file first and then shortens it.
// Both writers give packets rising time stamps, one second apart in pcap and one microsecond apart
// in pcapng.
constexpr int kSnapLength = 262144;

void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift & 0xFF));
}

// A pcapng block: type, total length, body padded to four bytes, total length again.
void PutBlock(Bytes& out, std::uint32_t type, Bytes body) {
  // Rounds up to a multiple of four: 5 bytes become 8, and with 12 bytes for the type and both
  // lengths the total is 20. The body is a copy, so the caller's bytes stay unpadded.
  body.resize((body.size() + 3) / 4 * 4, 0);
  const auto total = static_cast<std::uint32_t>(body.size() + 12);
  PutU32(out, type);
  PutU32(out, total);
  out.insert(out.end(), body.begin(), body.end());
  PutU32(out, total);
}

}  // namespace

CaptureBuilder::CaptureBuilder(int linkType, CaptureFormat format) : linkType_(linkType), format_(format) {}

CaptureBuilder& CaptureBuilder::Packet(const Bytes& captured, std::uint32_t wireLength) {
  // Zero means the captured size; a larger value describes a packet captured only in part.
  packets_.push_back({captured, wireLength != 0 ? wireLength : static_cast<std::uint32_t>(captured.size())});
  return *this;
}

CaptureBuilder& CaptureBuilder::Cut(std::size_t n) {
  cut_ = n;
  return *this;
}

void CaptureBuilder::WriteTo(const std::string& path) const {
  if (format_ == CaptureFormat::Pcap)
    WritePcap(path);
  else
    WritePcapng(path);
  if (cut_ > 0) {
    const auto size = std::filesystem::file_size(path);
    // The writer has closed the file by now, so its size is final. A 100-byte file cut by 30 keeps
    // 70 bytes; cut by 200 it ends empty, where the unsigned subtraction would wrap.
    std::filesystem::resize_file(path, cut_ > size ? 0 : size - cut_);
  }
}

void CaptureBuilder::WritePcap(const std::string& path) const {
  pcap_t* dead = pcap_open_dead(linkType_, kSnapLength);
  if (!dead) throw std::runtime_error("pcap_open_dead failed");
  pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
  if (!dumper) {
    // The message lives in the handle, so it is copied before the close.
    const std::string error = pcap_geterr(dead);
    pcap_close(dead);
    throw std::runtime_error("pcap_dump_open: " + error);
  }
  long second = 0;
  for (const Captured& c : packets_) {
    pcap_pkthdr header{};
    header.ts.tv_sec = 852076800 + second++;
    header.caplen = static_cast<bpf_u_int32>(c.bytes.size());
    header.len = c.wireLength;
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, c.bytes.data());
  }
  pcap_dump_close(dumper);
  pcap_close(dead);
}

void CaptureBuilder::WritePcapng(const std::string& path) const {
  Bytes out;
  Bytes section;
  PutU32(section, 0x1A2B3C4D);  // byte-order magic
  PutU16(section, 1);
  PutU16(section, 0);
  PutU32(section, 0xFFFFFFFF);  // section length not given
  PutU32(section, 0xFFFFFFFF);
  PutBlock(out, 0x0A0D0D0A, section);
  Bytes interface;
  PutU16(interface, static_cast<std::uint16_t>(linkType_));
  PutU16(interface, 0);
  PutU32(interface, kSnapLength);
  PutBlock(out, 1, interface);
  std::uint32_t microsecond = 0;
  for (const Captured& c : packets_) {
    Bytes packet;
    PutU32(packet, 0);  // interface
    PutU32(packet, 0);
    PutU32(packet, microsecond++);
    // The length without padding tells a reader where the packet ends inside the padded block.
    PutU32(packet, static_cast<std::uint32_t>(c.bytes.size()));
    PutU32(packet, c.wireLength);
    packet.insert(packet.end(), c.bytes.begin(), c.bytes.end());
    PutBlock(out, 6, packet);  // enhanced packet block
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace kv::test
