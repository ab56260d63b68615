// LANdecoder and pcap file writing: headers, records, and failure reports naming the file.
#include "trace_file.h"

#include <stdexcept>

#include "bytes.h"

namespace samples {
namespace {

// Writes captured frames to disk in three formats: LANdecoder traces, classic pcap and pcapng. A
// writer's constructor opens the file and writes its leading header, so records can follow at
// once; pcapng also needs its interfaces added before the packets that refer to them. Headers are
// built in memory as little-endian bytes and then go out through shared helpers that turn stream
// failures into exceptions naming the path. Calling close at the end is what brings late write
// errors to light.
constexpr std::size_t kFileHeaderSize = 98;
constexpr std::size_t kLanLetterOffset = 11;
constexpr std::size_t kMaxSlice = 2040;  // what a LANdecoder record is expected to hold at most

void open_or_throw(std::ofstream& out, const std::filesystem::path& path) {
  out.open(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + path.string());
}

// The stream buffers its output, so success here does not prove that the bytes have reached the
// disk.
void write_or_throw(std::ofstream& out, const std::filesystem::path& path, const Bytes& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_or_throw(std::ofstream& out, const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Closing flushes what is still buffered, so a full disk may show up only here; the stream's
// destructor would close the file without reporting it. A file that is already closed is left
// alone, which makes a second call harmless.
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
  header.resize(kFileHeaderSize, 0);
  // Guards the layout: changing the length of the signature above would move the LAN letter away
  // from the offset where readers look for it.
  if (header[kLanLetterOffset] != 'e' && header[kLanLetterOffset] != 't') throw std::logic_error("bad header");
  write_or_throw(out_, path_, header);
}

void LanDecoderWriter::write_record(const std::uint8_t* frame, std::size_t stored, std::size_t frame_length,
                                    std::uint64_t time_us) {
  // Checked before anything is written or counted, so a rejected frame leaves neither a partial
  // record nor a gap in the numbering. The 0x7FFF limit also keeps the length within its 16-bit
  // field.
  if (stored == 0 || stored > kMaxSlice || stored > frame_length || frame_length > 0x7FFF)
    throw std::invalid_argument("record does not fit a LANdecoder trace: " + path_.string());
  const bool ethernet = lan_ == Lan::Ethernet;
  const std::size_t header_size = ethernet ? 30 : 28;
  // The stored length leaves out 6 bytes of the record. An Ethernet slice of 64 bytes gives 64 +
  // 24 = 88, while the record takes 30 + 64 = 94 bytes.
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
  // length. That is 10 zero bytes for Ethernet and 8 for Token Ring.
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
  if (stored > frame_length) throw std::invalid_argument("slice longer than frame: " + path_.string());
  Bytes header;
  // Whole seconds and the remaining microseconds go into separate fields: 2500000 becomes 2 and
  // 500000.
  put32le(header, static_cast<std::uint32_t>(unix_time_us / 1000000));
  put32le(header, static_cast<std::uint32_t>(unix_time_us % 1000000));
  put32le(header, static_cast<std::uint32_t>(stored));
  put32le(header, static_cast<std::uint32_t>(frame_length));
  write_or_throw(out_, path_, header);
  write_or_throw(out_, path_, frame, stored);
}

void PcapWriter::close() { close_or_throw(out_, path_); }

namespace {
// A block: type, total length, the body padded to 32 bits, the total length again.
Bytes pcapng_block(std::uint32_t type, const Bytes& body) {
  // The 12 bytes are the type and the two length fields. A 5-byte body is padded to 8, so the
  // block is 20 bytes long.
  const auto length = static_cast<std::uint32_t>(12 + (body.size() + 3) / 4 * 4);
  Bytes out;
  put32le(out, type);
  put32le(out, length);
  put(out, body);
  // Pads up to where the trailing length starts, here offset 16 for that 5-byte body.
  out.resize(length - 4, 0);
  put32le(out, length);
  return out;
}

// An option: code, length, the value padded to 32 bits.
void put_option(Bytes& out, std::uint16_t code, std::string_view text) {
  put16le(out, code);
  // Records the length without padding, so a reader can tell the text from the zeros after it.
  put16le(out, static_cast<std::uint16_t>(text.size()));
  put_text(out, text);
  // The outer remainder stops a text that already fits from gaining four extra zeros: 5 characters
  // get 3, 8 get none.
  out.resize(out.size() + (4 - text.size() % 4) % 4, 0);
}

void put_end_of_options(Bytes& out) { put32le(out, 0); }
}  // namespace

PcapngWriter::PcapngWriter(const std::filesystem::path& path, std::string_view application) : path_(path) {
  open_or_throw(out_, path);
  Bytes shb;
  put32le(shb, 0x1A2B3C4D);  // byte-order magic
  put16le(shb, 1);           // version 1.0
  put16le(shb, 0);
  put32le(shb, 0xFFFFFFFF);  // section length: not given
  put32le(shb, 0xFFFFFFFF);
  put_option(shb, 4, application);  // shb_userappl
  put_end_of_options(shb);
  // This block type reads the same in either byte order, so a reader can recognise it before the
  // magic tells which order applies.
  write_or_throw(out_, path_, pcapng_block(0x0A0D0D0A, shb));
}

void PcapngWriter::add_interface(std::uint32_t linktype, std::string_view name, std::string_view description) {
  Bytes idb;
  put16le(idb, static_cast<std::uint16_t>(linktype));
  put16le(idb, 0);
  put32le(idb, 65535);  // snapshot length
  put_option(idb, 2, name);         // if_name
  put_option(idb, 3, description);  // if_description
  put_end_of_options(idb);
  // The block holds no interface number; its position among the interface blocks defines the id
  // that packets use.
  write_or_throw(out_, path_, pcapng_block(1, idb));
}

void PcapngWriter::write_packet(std::uint32_t interface_id, const std::uint8_t* frame, std::size_t stored,
                                std::size_t frame_length, std::uint64_t unix_time_us) {
  if (stored > frame_length) throw std::invalid_argument("slice longer than frame: " + path_.string());
  Bytes epb;
  put32le(epb, interface_id);
  put32le(epb, static_cast<std::uint32_t>(unix_time_us >> 32));  // microseconds, the default resolution
  put32le(epb, static_cast<std::uint32_t>(unix_time_us));
  put32le(epb, static_cast<std::uint32_t>(stored));
  put32le(epb, static_cast<std::uint32_t>(frame_length));
  // The frame comes last in the body, after 20 bytes of fields, so the block's own padding also
  // aligns the packet data. Options added after it would need the frame padded first.
  epb.insert(epb.end(), frame, frame + stored);
  write_or_throw(out_, path_, pcapng_block(6, epb));
}

void PcapngWriter::close() { close_or_throw(out_, path_); }

}  // namespace samples
