// Reading a classic pcap file's records.
#include "trace/pcap_source.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

namespace kv::trace {
namespace {

constexpr std::size_t kRecordHeader = 16;
// libpcap takes a larger captured length for a damaged file.
constexpr std::uint32_t kLargestPacket = 262144;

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
  // The header is copied: taking the packet's bytes may move it.
  std::uint8_t header[kRecordHeader];
  const std::span<const std::uint8_t> taken = file_.Take(sizeof header);
  if (taken.size() < sizeof header) {
    if (!taken.empty() || file_.Failed()) facts_.cutShort = true;
    return false;
  }
  std::memcpy(header, taken.data(), sizeof header);
  const std::uint32_t captured = Word(header + 8);
  if (captured > kLargestPacket) {
    facts_.cutShort = true;
    return false;
  }
  // The packet's bytes stay in the file's buffer until the next read. Past the snapshot length
  // they are read and dropped; the captured length is cut to it.
  const std::span<const std::uint8_t> bytes = file_.Take(captured);
  if (bytes.size() < captured) {
    facts_.cutShort = true;
    return false;
  }
  const std::uint32_t kept = std::min(captured, header_.snapshot);
  // The time stamp fields as libpcap gives them: signed in a file of this machine's byte order,
  // unsigned in a swapped one.
  const auto time = [&](const std::uint8_t* at) {
    const std::uint32_t word = Word(at);
    return header_.swapped ? std::int64_t{word} : std::int64_t{static_cast<std::int32_t>(word)};
  };
  const std::int64_t fraction = time(header + 4);
  into = {kept, Word(header + 12), PacketTime(time(header), header_.microseconds ? fraction * 1000 : fraction),
          bytes.data(), header_.linkType};
  return true;
}

}  // namespace kv::trace
