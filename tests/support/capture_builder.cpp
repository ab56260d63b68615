// Capture file builder for tests.
#include "support/capture_builder.h"

#include <pcap/pcap.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kv::test {
namespace {

// Turns packets given as bytes into capture files. CaptureBuilder gathers packets and writes them
// to a path in one go, while PcapFile and PcapngWriter build the file in memory, and Gzip can
// compress such bytes. PcapngWriter appends a block per call, so the calls must come in file
// order: a section, its interfaces, then the packets that name them. Its byte order is state set
// by the latest Section and used by the blocks after it.
constexpr int kSnapLength = 262144;

// Low byte first whatever the host's order: 0x1234 becomes 34 12.
void PutU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift & 0xFF));
}

// A pcapng block: type, total length, body padded to four bytes, total length again.
void PutBlock(Bytes& out, std::uint32_t type, Bytes body) {
  // Rounds up to a multiple of four with zeros: 5 bytes become 8, and 8 stay 8. The 12 added below
  // covers the type and the two length fields, so a 5-byte body gives a total of 20.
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
  // A wire length of 0 stands for "as captured", so a packet with bytes cannot be given a wire
  // length of 0.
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
    // The size is unsigned, so a cut larger than the file must not be subtracted; it empties the
    // file instead.
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, cut_ > size ? 0 : size - cut_);
  }
}

void CaptureBuilder::WritePcap(const std::string& path) const {
  // A handle without a capture source; it only supplies the link type and snapshot length for the
  // file header.
  pcap_t* dead = pcap_open_dead(linkType_, kSnapLength);
  if (!dead) throw std::runtime_error("pcap_open_dead failed");
  pcap_dumper_t* dumper = pcap_dump_open(dead, path.c_str());
  if (!dumper) {
    // The message lives inside the handle, so it is copied before pcap_close frees it.
    const std::string error = pcap_geterr(dead);
    pcap_close(dead);
    throw std::runtime_error("pcap_dump_open: " + error);
  }
  long second = 0;
  for (const Captured& c : packets_) {
    pcap_pkthdr header{};
    // Packets are one second apart from a fixed start, so the same packets give the same stamps in
    // each run.
    header.ts.tv_sec = 852076800 + second++;
    header.caplen = static_cast<bpf_u_int32>(c.bytes.size());
    header.len = c.wireLength;
    // pcap_dump has the signature of a pcap_loop callback, hence the dumper passed as u_char*.
    pcap_dump(reinterpret_cast<u_char*>(dumper), &header, c.bytes.data());
  }
  // Closing the dumper flushes the file, which must be complete before WriteTo measures and cuts
  // it.
  pcap_dump_close(dumper);
  pcap_close(dead);
}

void CaptureBuilder::WritePcapng(const std::string& path) const {
  Bytes out;
  Bytes section;
  PutU32(section, 0x1A2B3C4D);  // byte-order magic
  // Major version 1, then minor version 0.
  PutU16(section, 1);
  PutU16(section, 0);
  PutU32(section, 0xFFFFFFFF);  // section length not given
  PutU32(section, 0xFFFFFFFF);
  PutBlock(out, 0x0A0D0D0A, section);
  Bytes interface;
  PutU16(interface, static_cast<std::uint16_t>(linkType_));
  PutU16(interface, 0);
  // No options follow, so the time stamps below count in microseconds, the pcapng default.
  PutU32(interface, kSnapLength);
  PutBlock(out, 1, interface);
  std::uint32_t microsecond = 0;
  for (const Captured& c : packets_) {
    Bytes packet;
    PutU32(packet, 0);  // interface
    // The upper half of the 64-bit time stamp; the lower half follows and grows by one per packet.
    PutU32(packet, 0);
    PutU32(packet, microsecond++);
    // The length before padding, by which a reader tells the packet's bytes from the zeros
    // PutBlock adds.
    PutU32(packet, static_cast<std::uint32_t>(c.bytes.size()));
    PutU32(packet, c.wireLength);
    packet.insert(packet.end(), c.bytes.begin(), c.bytes.end());
    PutBlock(out, 6, packet);  // enhanced packet block
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

Bytes PcapFile(std::uint32_t linkType, const std::vector<Bytes>& packets) {
  Bytes out;
  // 0x00040002 holds two 16-bit fields in one: written low byte first it gives 02 00 04 00, major
  // version 2 and minor version 4. The two zeros after it are the time zone and accuracy fields.
  for (std::uint32_t v : {0xA1B2C3D4u, 0x00040002u, 0u, 0u, 262144u, linkType}) PutU32(out, v);
  std::uint32_t second = 852076800;
  for (const Bytes& p : packets) {
    // The record header: seconds, microseconds, captured length and wire length, the last two
    // equal. Records are not padded, unlike pcapng blocks.
    for (std::uint32_t v : {second++, 0u, static_cast<std::uint32_t>(p.size()), static_cast<std::uint32_t>(p.size())})
      PutU32(out, v);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

void PcapngWriter::Put(Bytes& out, std::uint64_t v, int size) const {
  // Each byte is picked by a shift: for size 4 the shifts run 24, 16, 8, 0 in a big-endian section
  // and 0, 8, 16, 24 otherwise. So 0x1234 in two bytes is 12 34 or 34 12.
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> 8 * (big_ ? size - 1 - i : i)));
}

void PcapngWriter::PutBlock(std::uint32_t type, Bytes body) {
  body.resize((body.size() + 3) / 4 * 4, 0);
  const auto total = static_cast<std::uint32_t>(body.size() + 12);
  Put(bytes_, type, 4);
  Put(bytes_, total, 4);
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  Put(bytes_, total, 4);
}

PcapngWriter& PcapngWriter::Section(bool bigEndian) {
  // Set before anything is written, because the section header itself is already in the new order
  // and its magic tells readers which one that is.
  big_ = bigEndian;
  Bytes body;
  Put(body, 0x1A2B3C4D, 4);
  Put(body, 1, 2);
  Put(body, 0, 2);
  Put(body, ~std::uint64_t{0}, 8);  // section length not given
  // This type reads the same in both byte orders, so a reader can recognize the block before it
  // knows the order.
  PutBlock(0x0A0D0D0A, body);
  return *this;
}

PcapngWriter& PcapngWriter::Interface(std::uint16_t linkType, int resolution, std::int64_t offset,
                                      std::uint32_t snapshot) {
  Bytes body;
  Put(body, linkType, 2);
  Put(body, 0, 2);
  Put(body, snapshot, 4);
  // Negative leaves the option out, while 0 is written as a value. The option states length 1, and
  // three zeros pad its value to four bytes.
  if (resolution >= 0) {
    Put(body, 9, 2);
    Put(body, 1, 2);
    body.insert(body.end(), {static_cast<std::uint8_t>(resolution), 0, 0, 0});
  }
  // An offset of 0 is the default and is left out; the 8-byte value needs no padding.
  if (offset != 0) {
    Put(body, 14, 2);
    Put(body, 8, 2);
    Put(body, static_cast<std::uint64_t>(offset), 8);
  }
  Put(body, 0, 4);  // end of options
  PutBlock(1, body);
  return *this;
}

PcapngWriter& PcapngWriter::Enhanced(std::uint32_t interface, std::uint64_t stamp, const Bytes& captured,
                                     std::uint32_t wireLength) {
  Bytes body;
  // The stamp goes out as two 32-bit words, upper first in either byte order, not as one 64-bit
  // number: 0x100000002 becomes 1, then 2.
  for (std::uint64_t v : {std::uint64_t{interface}, stamp >> 32, stamp & 0xFFFFFFFF, std::uint64_t{captured.size()},
                          std::uint64_t{wireLength != 0 ? wireLength : captured.size()}})
    Put(body, v, 4);
  body.insert(body.end(), captured.begin(), captured.end());
  PutBlock(6, body);
  return *this;
}

PcapngWriter& PcapngWriter::Obsolete(std::uint16_t interface, std::uint64_t stamp, const Bytes& captured) {
  Bytes body;
  Put(body, interface, 2);
  Put(body, 0, 2);
  for (std::uint64_t v : {stamp >> 32, stamp & 0xFFFFFFFF, std::uint64_t{captured.size()}, std::uint64_t{captured.size()}})
    Put(body, v, 4);
  body.insert(body.end(), captured.begin(), captured.end());
  PutBlock(2, body);
  return *this;
}

PcapngWriter& PcapngWriter::Simple(const Bytes& captured, std::uint32_t wireLength) {
  Bytes body;
  // This block has no field for the captured length; a reader takes the smaller of wire length and
  // snapshot length. With a wire length of 1500 and a snapshot of 96, `captured` must therefore
  // hold 96 bytes.
  Put(body, wireLength != 0 ? wireLength : captured.size(), 4);
  body.insert(body.end(), captured.begin(), captured.end());
  PutBlock(3, body);
  return *this;
}

// Only the type and lengths follow the section's byte order; the body is copied as given, so the
// caller must already have it in that order.
PcapngWriter& PcapngWriter::Block(std::uint32_t type, const Bytes& body) {
  PutBlock(type, body);
  return *this;
}

Bytes Gzip(const Bytes& plain) {
  z_stream z{};
  // 15 is the largest window; adding 16 asks zlib for a gzip header and trailer instead of its
  // own.
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // Room for the worst case, so that a single deflate call with Z_FINISH can complete.
  Bytes out(deflateBound(&z, static_cast<uLong>(plain.size())) + 64);
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&z, Z_FINISH);
  // Trimmed to the bytes produced. The result is checked only after deflateEnd, so the throw does
  // not leak zlib's state.
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

}  // namespace kv::test
