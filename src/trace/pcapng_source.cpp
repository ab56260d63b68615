// Reading a pcapng file's blocks: sections, interfaces and packets.
#include "trace/pcapng_source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "trace/link_types.h"

namespace kv::trace {
namespace {

// Block types (pcapng: section header, interface description, packet (obsolete), simple packet,
// enhanced packet) and the section header's byte-order magic.
constexpr std::uint32_t kSectionHeader = 0x0A0D0D0A, kInterface = 1, kObsoletePacket = 2, kSimplePacket = 3,
                        kEnhancedPacket = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
// Interface options: the time stamps' unit and their offset in seconds.
constexpr std::uint16_t kEndOfOptions = 0, kTimeResolution = 9, kTimeOffset = 14;

constexpr bool IsPacketBlock(std::uint32_t type) {
  return type == kEnhancedPacket || type == kSimplePacket || type == kObsoletePacket;
}

// if_tsresol: 10^-n seconds, or 2^-n with the top bit set; a unit below what 64 bits count is
// held at the smallest they do.
std::uint64_t UnitsPerSecond(std::uint8_t resolution) {
  const int n = resolution & 0x7F;
  if (resolution & 0x80) return std::uint64_t{1} << std::min(n, 63);
  std::uint64_t units = 1;
  for (int i = 0; i < std::min(n, 19); ++i) units *= 10;
  return units;
}

// The decimals of a second that show a time stamp in if_tsresol's unit: n for 10^-n, as many as
// a count of nanoseconds holds (9) for a smaller unit or a binary fraction (2^-n, n above 0).
int DecimalsOf(std::uint8_t resolution) {
  const int n = resolution & 0x7F;
  if (resolution & 0x80) return n == 0 ? 0 : 9;
  return std::min(n, 9);
}

}  // namespace

PcapngSource::PcapngSource(std::string name, platform::ByteReader& file, TraceObserver& o)
    : CaptureSource(std::move(name), TraceFormat::Pcapng, -1), file_(file) {
  if (NextBlock(nullptr) == Block::Ended) {
    // Without a whole first section header nothing in the file can be read.
    const std::string reason = damage_.empty() ? "cut short" : damage_;
    facts_.cutShort = false;
    facts_.cutReason.clear();
    ShowProblem(o, "not a capture file (pcapng section header " + reason + ")");
    return;
  }
  while (NextBlock(nullptr) == Block::Other) {
  }
  // The file's link type: its first interface's that is decoded, else its first interface's.
  const auto decoded = std::find_if(interfaces_.begin(), interfaces_.end(),
                                    [](const Interface& i) { return UseOfLinkType(i.linkType).decoded; });
  if (decoded != interfaces_.end())
    facts_.dataLink = decoded->linkType;
  else if (!interfaces_.empty())
    facts_.dataLink = interfaces_.front().linkType;
}

std::uint16_t PcapngSource::Half(const std::uint8_t* at) const {
  std::uint16_t half;
  std::memcpy(&half, at, sizeof half);
  return swapped_ ? __builtin_bswap16(half) : half;
}

std::uint32_t PcapngSource::Word(const std::uint8_t* at) const {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return swapped_ ? __builtin_bswap32(word) : word;
}

bool PcapngSource::Take(std::uint8_t* dst, std::uint64_t n) {
  if (n == 0) return true;
  const std::ptrdiff_t got = file_.ReadQuietly(dst, n);
  if (got >= 0 && static_cast<std::uint64_t>(got) == n) return true;
  facts_.cutShort = true;
  return false;
}

PcapngSource::Block PcapngSource::Damaged(std::string_view reason) {
  facts_.cutShort = true;
  damage_ = reason;
  facts_.cutReason = "damaged pcapng block at byte " + std::to_string(blockStart_) + " " + damage_;
  return Block::Ended;
}

bool PcapngSource::ReadPacket(CapturePacket& into) {
  for (;;) {
    switch (NextBlock(&into)) {
      case Block::Packet: return true;
      case Block::Ended: return false;
      case Block::Other: break;
    }
  }
}

PcapngSource::Block PcapngSource::NextBlock(CapturePacket* into) {
  // Nothing is read after a damaged block or the end.
  if (facts_.cutShort) return Block::Ended;
  if (!pending_) {
    blockStart_ = file_.Position();
    const std::ptrdiff_t got = file_.ReadQuietly(head_.data(), head_.size());
    if (got == 0 && !file_.Failed()) return Block::Ended;
    if (got != static_cast<std::ptrdiff_t>(head_.size())) {
      facts_.cutShort = true;
      return Block::Ended;
    }
    pending_ = true;
  }
  // A section header block's type reads the same in both byte orders; its length is read in
  // the order its byte-order magic gives.
  const std::uint32_t type = Word(head_.data());
  if (type == kSectionHeader) {
    pending_ = false;
    return SectionHeader();
  }
  length_ = Word(head_.data() + 4);
  if (length_ < 12 || length_ % 4 != 0) return Damaged("of length " + std::to_string(length_));
  const std::uint32_t body = length_ - 12;
  if (IsPacketBlock(type)) {
    if (!into) return Block::Packet;  // left for the first packet read
    pending_ = false;
    return PacketBlock(type, body, *into);
  }
  pending_ = false;
  if (type == kInterface) return InterfaceDescription(body);
  return Finish(body);
}

PcapngSource::Block PcapngSource::SectionHeader() {
  std::uint8_t fixed[16];  // byte-order magic, version, section length
  if (!Take(fixed, 4)) return Block::Ended;
  std::uint32_t magic;
  std::memcpy(&magic, fixed, sizeof magic);
  if (magic == kByteOrderMagic)
    swapped_ = false;
  else if (__builtin_bswap32(magic) == kByteOrderMagic)
    swapped_ = true;
  else
    return Damaged("with an unknown byte-order magic");
  length_ = Word(head_.data() + 4);
  if (length_ < 28 || length_ % 4 != 0) return Damaged("of length " + std::to_string(length_));
  if (!Take(fixed + 4, 12)) return Block::Ended;
  const std::uint16_t major = Half(fixed + 4), minor = Half(fixed + 6);
  if (major != 1) return Damaged("of version " + std::to_string(major) + "." + std::to_string(minor));
  // A new section numbers its interfaces anew.
  interfaces_.clear();
  return Finish(length_ - 28);
}

PcapngSource::Block PcapngSource::InterfaceDescription(std::uint32_t body) {
  std::uint8_t fixed[8];  // link type, reserved, snapshot length
  if (body < sizeof fixed) return Damaged("of length " + std::to_string(length_));
  if (!Take(fixed, sizeof fixed)) return Block::Ended;
  Interface i;
  i.linkType = DltOfLinkType(Half(fixed));
  i.snapshot = Word(fixed + 4);
  std::uint32_t left = body - sizeof fixed;
  while (left >= 4) {
    std::uint8_t option[4];
    if (!Take(option, sizeof option)) return Block::Ended;
    left -= 4;
    const std::uint16_t code = Half(option), length = Half(option + 2);
    const std::uint32_t padded = (length + 3u) & ~3u;
    if (code == kEndOfOptions) break;
    if (padded > left) return Damaged("with an option beyond its end");
    std::uint8_t value[8] = {};
    const std::uint32_t kept = std::min<std::uint32_t>(length, sizeof value);
    if (!Take(value, kept) || !Take(nullptr, padded - kept)) return Block::Ended;
    left -= padded;
    if (code == kTimeResolution && length >= 1) {
      i.unitsPerSecond = UnitsPerSecond(value[0]);
      i.timeDigits = DecimalsOf(value[0]);
    }
    if (code == kTimeOffset && length >= 8) {
      std::uint64_t offset;
      std::memcpy(&offset, value, sizeof offset);
      // Held within what a time stamp counts, so that adding it cannot overflow.
      i.offsetSeconds = std::clamp<std::int64_t>(
          static_cast<std::int64_t>(swapped_ ? __builtin_bswap64(offset) : offset), -(std::int64_t{1} << 40),
          std::int64_t{1} << 40);
    }
  }
  interfaces_.push_back(i);
  return Finish(left);
}

PcapngSource::Block PcapngSource::PacketBlock(std::uint32_t type, std::uint32_t body, CapturePacket& into) {
  // Enhanced: interface, time stamp high and low, captured and original length. Obsolete: a
  // 16-bit interface and drop count, then the same. Simple: the original length alone, of
  // interface 0, captured as far as the block and the snapshot length hold it.
  const std::uint32_t fixed = type == kSimplePacket ? 4 : 20;
  if (body < fixed) return Damaged("of length " + std::to_string(length_));
  std::uint8_t h[20];
  if (!Take(h, fixed)) return Block::Ended;
  std::uint32_t id = 0, captured = 0, onWire = 0;
  std::uint64_t stamp = 0;
  if (type == kSimplePacket) {
    onWire = Word(h);
    captured = std::min(onWire, body - fixed);
  } else {
    id = type == kEnhancedPacket ? Word(h) : Half(h);
    stamp = std::uint64_t{Word(h + 4)} << 32 | Word(h + 8);
    captured = Word(h + 12);
    onWire = Word(h + 16);
  }
  if (id >= interfaces_.size()) return Damaged("of interface " + std::to_string(id) + ", not described");
  const Interface& i = interfaces_[id];
  if (type == kSimplePacket && i.snapshot != 0) captured = std::min(captured, i.snapshot);
  if (captured > body - fixed) return Damaged("with a captured length beyond its end");
  const std::uint32_t kept = std::min<std::uint32_t>(captured, kFrameBytesSize);
  if (!Take(kept_.data(), kept)) return Block::Ended;
  if (Finish(body - fixed - kept) == Block::Ended) return Block::Ended;
  // Whole seconds and the nanoseconds of the rest, cut as libpcap cuts them.
  const std::uint64_t units = i.unitsPerSecond;
  const auto seconds = static_cast<std::int64_t>(std::min<std::uint64_t>(stamp / units, std::uint64_t{1} << 62));
  const auto nanoseconds =
      static_cast<std::int64_t>(static_cast<unsigned __int128>(stamp % units) * 1000000000u / units);
  into = {captured, onWire, PacketTime(seconds + i.offsetSeconds, nanoseconds), kept_.data(), i.linkType,
          type != kSimplePacket};
  // The file's times show in the finest unit of the interfaces whose packets gave one.
  if (into.timed) facts_.timeDigits = facts_.timed ? std::max(facts_.timeDigits, i.timeDigits) : i.timeDigits;
  return Block::Packet;
}

PcapngSource::Block PcapngSource::Finish(std::uint64_t n) {
  std::uint8_t trailer[4];
  if (!Take(nullptr, n) || !Take(trailer, sizeof trailer)) return Block::Ended;
  if (Word(trailer) != length_) return Damaged("whose two lengths differ");
  return Block::Other;
}

}  // namespace kv::trace
