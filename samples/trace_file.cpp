// LANdecoder and pcap file writing: headers, records, and failure reports naming the file.
#include "trace_file.h"

#include <stdexcept>

#include "bytes.h"

namespace samples {
namespace {

// Writes frames to disk in two binary trace formats, with one writer class for each. A constructor
// creates or truncates its file and writes the file header; each record is then a header assembled
// in memory, followed by the stored frame bytes. Stream operations go through shared helpers that
// turn a failed stream into an exception naming the path. Calling close() matters because it is
// the step that reports a failed final flush.
constexpr std::size_t kFileHeaderSize = 98;
constexpr std::size_t kLanLetterOffset = 11;
constexpr std::size_t kMaxSlice = 2040;  // what a LANdecoder record is expected to hold at most

void open_or_throw(std::ofstream& out, const std::filesystem::path& path) {
  out.open(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path.string());
}

void write_or_throw(std::ofstream& out, const std::filesystem::path& path, const Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_or_throw(std::ofstream& out, const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Closing flushes what the stream still buffers, so a full disk may show up only here. A repeated
// call finds the file closed and returns.
void close_or_throw(std::ofstream& out, const std::filesystem::path& path) {
  if (!out.is_open()) return;
  out.close();
  if (!out) throw std::runtime_error("cannot close " + path.string());
}

}  // namespace

LanDecoderWriter::LanDecoderWriter(const std::filesystem::path& path, Lan lan, std::string_view title,
                                   std::string_view started)
    : path_(path), lan_(lan) {
  open_or_throw(out_, path);
  // Our own signature, not a copy of any product's bytes: "KORVSAMPLE/" puts the LAN letter at 11.
  Bytes header;
  put_text(header, "KORVSAMPLE/");
  put8(header, lan == Lan::Ethernet ? 'e' : 't');
  put_fixed_text(header, lan == Lan::Ethernet ? "ETHERNET" : "TOKENRING", 12);
  put_fixed_text(header, title, 40);
  put_fixed_text(header, started, 20);
  // The fields before this take 11 + 1 + 12 + 40 + 20 = 84 bytes, so 14 zero bytes complete the
  // header.
  header.resize(kFileHeaderSize, 0);
  if (header[kLanLetterOffset] != 'e' && header[kLanLetterOffset] != 't') throw std::logic_error("bad header");
  write_or_throw(out_, path_, header);
}

void LanDecoderWriter::write_record(const std::uint8_t* frame, std::size_t stored, std::size_t frame_length,
                                    std::uint64_t time_us) {
  // The checks run before anything is written or counted, so a rejected frame leaves the file and
  // the numbering as they were.
  if (stored == 0 || stored > kMaxSlice || stored > frame_length || frame_length > 0x7FFF)
    throw std::invalid_argument("record does not fit a LANdecoder trace: " + path_.string());
  const bool ethernet = lan_ == Lan::Ethernet;
  const std::size_t header_size = ethernet ? 30 : 28;
  // The length field counts part of the record header too: a 60-byte Ethernet slice gives 84,
  // while the whole record takes 30 + 60 = 90 bytes.
  const std::size_t stored_length = stored + (ethernet ? 24 : 22);
  // Incremented before use, so the first record carries number 1.
  ++records_;

  Bytes header;
  put16le(header, 0x0001);  // record kind: frame
  put16le(header, static_cast<std::uint16_t>(stored_length));
  put64le(header, time_us);
  put32le(header, records_);
  put16le(header, stored < frame_length ? 0x0001 : 0x0000);  // sliced
  // The fields so far take 18 bytes; zeros fill up to the last two, which must hold the full frame
  // length.
  header.resize(header_size - 2, 0);
  put16le(header, static_cast<std::uint16_t>(frame_length));
  write_or_throw(out_, path_, header);
  write_or_throw(out_, path_, frame, stored);
}

void LanDecoderWriter::close() { close_or_throw(out_, path_); }

PcapWriter::PcapWriter(const std::filesystem::path& path, std::uint32_t linktype) : path_(path) {
  open_or_throw(out_, path);
  Bytes header;
  put32le(header, 0xA1B2C3D4);  // magic: microsecond resolution
  put16le(header, 2);           // version 2.4
  put16le(header, 4);
  put32le(header, 0);       // thiszone: time stamps are UTC
  put32le(header, 0);       // sigfigs
  put32le(header, 65535);   // snaplen
  put32le(header, linktype);
  write_or_throw(out_, path_, header);
}

void PcapWriter::write_record(const std::uint8_t* frame, std::size_t stored, std::size_t frame_length,
                              std::uint64_t unix_time_us) {
  // Unlike the LANdecoder writer, this one accepts a record with no stored bytes.
  if (stored > frame_length) throw std::invalid_argument("slice longer than frame: " + path_.string());
  Bytes header;
  // Seconds and the remaining microseconds go into separate fields: 1500000 becomes 1 and 500000.
  put32le(header, static_cast<std::uint32_t>(unix_time_us / 1000000));
  put32le(header, static_cast<std::uint32_t>(unix_time_us % 1000000));
  put32le(header, static_cast<std::uint32_t>(stored));
  put32le(header, static_cast<std::uint32_t>(frame_length));
  write_or_throw(out_, path_, header);
  write_or_throw(out_, path_, frame, stored);
}

void PcapWriter::close() { close_or_throw(out_, path_); }

}  // namespace samples
