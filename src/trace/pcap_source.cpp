// Reading a classic pcap file's records.
#include "trace/pcap_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv::trace {
namespace {

constexpr std::size_t kRecordHeader = 16;
// libpcap takes a larger captured length for a damaged file.
constexpr std::uint32_t kLargestPacket = 262144;

// Up to n bytes of the file, the first `keep` of them copied to dst: how many there were. A failed
// read ends them as the end of the file does (libpcap sees it as a capture cut short).
std::size_t TakeQuietly(platform::ByteReader& file, std::uint8_t* dst, std::size_t keep, std::size_t n) {
  const std::ptrdiff_t kept = file.ReadQuietly(dst, keep);
  if (kept < 0) return 0;
  if (static_cast<std::size_t>(kept) < keep || n == keep) return static_cast<std::size_t>(kept);
  const std::ptrdiff_t dropped = file.ReadQuietly(nullptr, n - keep);
  return keep + static_cast<std::size_t>(std::max<std::ptrdiff_t>(dropped, 0));
}

}  // namespace

PcapSource::PcapSource(std::string name, platform::ByteReader& file, const PcapHeader& header)
    : CaptureSource(std::move(name), TraceFormat::Pcap, header.linkType), file_(file), header_(header) {
  if (header.microseconds) facts_.timeDigits = 6;
}

std::uint32_t PcapSource::Word(const std::uint8_t* at) const {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return header_.swapped ? __builtin_bswap32(word) : word;
}

// No byte left is the end of the file; a failed read, a header or bytes cut short, or a captured
// length beyond the largest packet are a capture cut short.
bool PcapSource::ReadPacket(CapturePacket& into) {
  std::uint8_t header[kRecordHeader];
  const std::size_t got = TakeQuietly(file_, header, sizeof header, sizeof header);
  if (got < sizeof header) {
    if (got > 0 || file_.Failed()) facts_.cutShort = true;
    return false;
  }
  const std::uint32_t captured = Word(header + 8);
  if (captured > kLargestPacket) {
    facts_.cutShort = true;
    return false;
  }
  // Past the snapshot length the bytes are read and dropped; the captured length is cut to it.
  const std::uint32_t kept = std::min(captured, header_.snapshot);
  if (TakeQuietly(file_, kept_.data(), std::min<std::size_t>(kept, kFrameBytesSize), captured) < captured) {
    facts_.cutShort = true;
    return false;
  }
  // The time stamp fields as libpcap gives them: signed in a file of this machine's byte order,
  // unsigned in a swapped one.
  const auto time = [&](const std::uint8_t* at) {
    const std::uint32_t word = Word(at);
    return header_.swapped ? std::int64_t{word} : std::int64_t{static_cast<std::int32_t>(word)};
  };
  const std::int64_t fraction = time(header + 4);
  into = {kept, Word(header + 12), PacketTime(time(header), header_.microseconds ? fraction * 1000 : fraction),
          kept_.data()};
  return true;
}

}  // namespace kv::trace
