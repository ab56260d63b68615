// pcapng files read block by block, every interface with its own link type and time unit.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_reader.h"
#include "trace/capture_source.h"

namespace kv::trace {

// A pcapng file: sections (a section header block each, in either byte order), their interface
// description blocks and the packets of enhanced, simple and obsolete packet blocks; every other
// block is stepped over by its length. The interfaces of one file may have different link types;
// the file's is that of its first interface (of a link type decoded, when there is one).
class PcapngSource final : public CaptureSource {
 public:
  // The file stands at its start. The blocks before the first packet are read here; a file
  // without a whole section header is a problem told to the observer.
  PcapngSource(std::string name, platform::ByteReader& file, TraceObserver& o);
  std::uint64_t Position() const override { return file_.Position(); }

 private:
  struct Interface {
    int linkType = -1;          // libpcap's DLT number
    std::uint32_t snapshot = 0;  // 0: no limit
    std::uint64_t unitsPerSecond = 1000000;  // if_tsresol
    int timeDigits = 6;                       // the decimals of a second its unit shows
    std::int64_t offsetSeconds = 0;          // if_tsoffset
  };
  // What reading a block gave: a packet, a block of another kind, or the end of the reading.
  enum class Block : std::uint8_t { Packet, Other, Ended };
  bool ReadPacket(CapturePacket& into) override;
  // The next block, its header read unless one is pending.
  Block NextBlock(CapturePacket* into);
  Block SectionHeader();
  Block InterfaceDescription(std::uint32_t body);
  Block PacketBlock(std::uint32_t type, std::uint32_t body, CapturePacket& into);
  // The rest of a block: `n` bytes dropped, then the trailing length that must repeat the first.
  Block Finish(std::uint64_t n);
  // Exactly n bytes (nullptr drops them), or the reading ends: at the end of the file or a failed
  // read as a capture cut short.
  bool Take(std::uint8_t* dst, std::uint64_t n);
  // A block that cannot be read, and the file not after it: a capture cut short, with the reason.
  Block Damaged(std::string_view reason);
  std::uint16_t Half(const std::uint8_t* at) const;
  std::uint32_t Word(const std::uint8_t* at) const;
  platform::ByteReader& file_;
  bool swapped_ = false;   // the section's byte order is not this machine's
  bool pending_ = false;   // a block's first eight bytes are read: head_
  std::array<std::uint8_t, 8> head_{};
  std::uint32_t length_ = 0;      // the block's total length
  std::uint64_t blockStart_ = 0;  // its place in the file (the uncompressed bytes)
  std::vector<Interface> interfaces_;  // of the current section
  std::string damage_;                 // what was wrong with the damaged block
  std::array<std::uint8_t, kFrameBytesSize> kept_{};  // the packet read ahead
};

}  // namespace kv::trace
