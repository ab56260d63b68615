// Recognising a capture by its magic number, and choosing the source that reads it.
#include "trace/capture_input.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "platform/dir_search.h"
#include "trace/gzip_stream.h"
#include "trace/libpcap_source.h"
#include "trace/link_types.h"
#include "trace/pcap_source.h"
#include "trace/pcapng_source.h"

namespace kv::trace {
namespace {

// pcap in both byte orders, with microsecond and with nanosecond times; pcapng's section header.
constexpr std::uint32_t kMicrosecondPcap[] = {0xA1B2C3D4, 0xD4C3B2A1}, kNanosecondPcap[] = {0xA1B23C4D, 0x4D3CB2A1};
constexpr std::uint32_t kCaptureMagics[] = {0xA1B2C3D4, 0xD4C3B2A1, 0xA1B23C4D, 0x4D3CB2A1, 0x0A0D0D0A};
constexpr std::size_t kPcapFileHeader = 24;
// libpcap's largest snapshot length of the link types read straight from the file.
constexpr std::uint32_t kLargestPacket = 262144;

// The first four bytes, the first one highest.
std::uint32_t FirstWord(std::span<const std::uint8_t> first) {
  if (first.size() < 4) return 0;
  return static_cast<std::uint32_t>(first[0]) << 24 | first[1] << 16 | first[2] << 8 | first[3];
}

template <std::size_t N>
bool OneOf(std::uint32_t magic, const std::uint32_t (&magics)[N]) {
  return std::find(std::begin(magics), std::end(magics), magic) != std::end(magics);
}

}  // namespace

bool IsCaptureStart(std::span<const std::uint8_t> first) {
  return first.size() >= 4 && OneOf(FirstWord(first), kCaptureMagics);
}

bool IsCaptureFile(const std::string& name) {
  std::uint8_t first[4];
  return FirstBytes(name, first) == sizeof first && IsCaptureStart(first);
}

std::string LinkTypeName(int linkType) {
  const char* name = pcap_datalink_val_to_name(linkType);
  return name ? std::string(name) : std::to_string(linkType);
}

std::unique_ptr<FrameSource> OpenCaptureSource(platform::ByteReader& file, const std::string& name, PcapRecords records,
                                               FrameRecord& f, TraceObserver& o) {
  // A packet has no LANdecoder record header; no earlier file's header bytes are left in it.
  f.RecordHeader.fill(0);
  const std::uint32_t magic = FirstWord(file.Peek());
  const bool classic = OneOf(magic, kMicrosecondPcap) || OneOf(magic, kNanosecondPcap);
  // pcapng files are read block by block here: libpcap reads only those whose interfaces all
  // have one link type.
  if (!classic) return std::make_unique<PcapngSource>(name, file, o);
  // libpcap reads a classic pcap file's header alone; the records are left in the file.
  const bool direct = classic && records == PcapRecords::Direct;
  auto libpcap = std::make_unique<LibpcapStream>(file, direct ? kPcapFileHeader : LibpcapStream::kWholeFile);
  pcap_t* const pcap = libpcap->handle();
  // Records are read here for version 2.4 (older versions may have the two lengths swapped) and
  // the link types decoded; any other file is read on by libpcap.
  if (direct && pcap && libpcap->Position() == kPcapFileHeader && pcap_major_version(pcap) == 2 &&
      pcap_minor_version(pcap) == 4 && UseOfLinkType(pcap_datalink(pcap)).decoded) {
    const PcapHeader header{pcap_is_swapped(pcap) == 1, OneOf(magic, kMicrosecondPcap),
                            std::min(static_cast<std::uint32_t>(pcap_snapshot(pcap)), kLargestPacket),
                            pcap_datalink(pcap)};
    return std::make_unique<PcapSource>(name, file, header);
  }
  libpcap->ReadToTheEnd();
  return std::make_unique<LibpcapSource>(name, TraceFormat::Pcap, std::move(libpcap),
                                         OneOf(magic, kMicrosecondPcap) ? 6 : 9, o);
}

}  // namespace kv::trace
