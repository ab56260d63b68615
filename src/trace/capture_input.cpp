// Capture files through libpcap: the link type gives the LAN kind, every packet one frame record.
#include "trace/capture_input.h"

#include <pcap/pcap.h>
#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string_view>

#include "platform/dir_search.h"
#include "platform/byte_reader.h"
#include "trace/trace_input.h"

namespace kv {

void CaptureHandle::Reset(pcap_t* h) {
  if (handle_) pcap_close(handle_);
  handle_ = h;
}

}  // namespace kv

namespace kv::trace {
namespace {

// pcap in both byte orders, with microsecond and with nanosecond times; pcapng's section header.
constexpr std::uint32_t kMicrosecondPcap[] = {0xA1B2C3D4, 0xD4C3B2A1}, kNanosecondPcap[] = {0xA1B23C4D, 0x4D3CB2A1};
constexpr std::uint32_t kCaptureMagics[] = {0xA1B2C3D4, 0xD4C3B2A1, 0xA1B23C4D, 0x4D3CB2A1, 0x0A0D0D0A};
// A classic pcap file: a 24-byte file header, then records of a 16-byte header (time stamp
// seconds and fraction, captured length, length on the wire) and the captured bytes.
constexpr std::size_t kPcapFileHeader = 24, kPcapRecordHeader = 16;
// libpcap takes a larger captured length of the link types read here for a damaged file.
constexpr std::uint32_t kLargestPacket = 262144;
constexpr std::uint64_t kWholeFile = std::numeric_limits<std::uint64_t>::max();

// The first four bytes, the first one highest.
std::uint32_t FirstWord(std::span<const std::uint8_t> first) {
  if (first.size() < 4) return 0;
  return static_cast<std::uint32_t>(first[0]) << 24 | first[1] << 16 | first[2] << 8 | first[3];
}

template <std::size_t N>
bool OneOf(std::uint32_t magic, const std::uint32_t (&magics)[N]) {
  return std::find(std::begin(magics), std::end(magics), magic) != std::end(magics);
}

std::int32_t ToInt32(std::uint32_t n) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// A capture that cannot be read: kept for the run's results and told to the observer.
void ShowProblem(TraceInput& in, TraceObserver& o, std::string_view reason) {
  in.problem = reason;
  o.Problem(in.name + ": " + std::string(reason));
}

constexpr std::size_t kStreamBuffer = 64 << 10;

ssize_t ReadForLibpcap(void* input, char* buf, std::size_t n) {
  TraceInput& in = *static_cast<TraceInput*>(input);
  const std::uint64_t at = in.reader.Position();
  if (at >= in.streamEnd) return 0;
  return in.reader.ReadQuietly(reinterpret_cast<std::uint8_t*>(buf), std::min<std::uint64_t>(n, in.streamEnd - at));
}

// Only where the stream stands can be asked (ftell, for the share read); it cannot be moved.
int PositionForLibpcap(void* input, off64_t* offset, int whence) {
  if (whence != SEEK_CUR || *offset != 0) {
    errno = ESPIPE;
    return -1;
  }
  *offset = static_cast<off64_t>(static_cast<TraceInput*>(input)->reader.Position());
  return 0;
}

// A time stamp in nanoseconds since 1970. A damaged or far one is held to what they can count
// (up to the year 2262), so that sums of them cannot overflow.
std::int64_t PacketTime(std::int64_t second, std::int64_t nanosecond) {
  constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max() / 1000000000 - 5;
  return std::clamp<std::int64_t>(second, 0, kLastSecond) * 1000000000 +
         std::clamp<std::int64_t>(nanosecond, 0, 4294967295);
}

// The next packet from libpcap. Reading a file, anything but a packet ends it: -2 at its end,
// -1 for a capture cut short or damaged. (Not inlined, as RecordInPieces: the records taken
// whole from the reader are read without their registers and stack.)
[[gnu::noinline]] bool PacketFromLibpcap(TraceInput& in) {
  pcap_pkthdr* header = nullptr;
  const u_char* bytes = nullptr;
  const int got = pcap_next_ex(in.pcap.get(), &header, &bytes);
  if (got != 1) {
    if (got == -1) in.cutShort = true;
    return false;
  }
  // tv_usec holds nanoseconds: the file was opened with nanosecond precision.
  in.next = {header->caplen, header->len, PacketTime(header->ts.tv_sec, header->ts.tv_usec), bytes, false};
  return true;
}

// A record header's word, in the file's byte order.
std::uint32_t RecordWord(const TraceInput& in, const std::uint8_t* at) {
  std::uint32_t word;
  std::memcpy(&word, at, sizeof word);
  return in.swapped ? __builtin_bswap32(word) : word;
}

// A time stamp field as libpcap gives it: signed in a file of this machine's byte order,
// unsigned in a swapped one.
std::int64_t TimeField(const TraceInput& in, const std::uint8_t* at) {
  const std::uint32_t word = RecordWord(in, at);
  return in.swapped ? std::int64_t{word} : std::int64_t{static_cast<std::int32_t>(word)};
}

void TakePacket(TraceInput& in, const std::uint8_t* header, std::uint32_t captured, const std::uint8_t* bytes,
                bool held) {
  const std::int64_t second = TimeField(in, header), fraction = TimeField(in, header + 4);
  const std::uint32_t onWire = RecordWord(in, header + 12);
  in.next = {captured, onWire, PacketTime(second, in.microseconds ? fraction * 1000 : fraction), bytes, held};
}

// Takes up to n bytes from the reader, the first `keep` of them copied to dst; returns how many
// there were. A failed read ends them as the end of the file does.
std::size_t TakeQuietly(platform::ByteReader& r, std::uint8_t* dst, std::size_t keep, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const std::span<const std::uint8_t> held = r.Peek();
    if (held.empty()) break;
    const std::size_t take = std::min(n - done, held.size());
    if (done < keep) std::memcpy(dst + done, held.data(), std::min(take, keep - done));
    r.Skip(take);
    done += take;
  }
  return done;
}

// A record that the reader does not hold whole, or whose captured length is beyond what is
// kept, read as libpcap reads it: no byte left is the end of the file; a failed read, a header
// or bytes cut short, or a captured length beyond the largest packet are a capture cut short.
[[gnu::noinline]] bool RecordInPieces(TraceInput& in) {
  std::uint8_t header[kPcapRecordHeader];
  const std::size_t got = TakeQuietly(in.reader, header, sizeof header, sizeof header);
  if (got < sizeof header) {
    if (got > 0 || in.reader.Failed()) in.cutShort = true;
    return false;
  }
  const std::uint32_t captured = RecordWord(in, header + 8);
  if (captured > kLargestPacket) {
    in.cutShort = true;
    return false;
  }
  // Past the snapshot length the bytes are read and dropped; the captured length is cut to it.
  const std::uint32_t kept = std::min(captured, in.snapshot);
  if (TakeQuietly(in.reader, in.spanned.data(), std::min<std::size_t>(kept, kFrameBytesSize), captured) < captured) {
    in.cutShort = true;
    return false;
  }
  TakePacket(in, header, kept, in.spanned.data(), false);
  return true;
}

// The next record of a classic pcap file, straight from the reader: most lie whole in its
// buffer and are taken where they are.
bool PacketFromReader(TraceInput& in) {
  const std::span<const std::uint8_t> held = in.reader.Held();
  if (held.size() >= kPcapRecordHeader) {
    const std::uint8_t* const record = held.data();
    const std::uint32_t captured = RecordWord(in, record + 8);
    if (captured <= in.snapshot && held.size() - kPcapRecordHeader >= captured) {
      TakePacket(in, record, captured, record + kPcapRecordHeader, true);
      in.reader.Skip(kPcapRecordHeader + captured);
      in.reader.AskAhead();  // the next record's header and first bytes
      return true;
    }
  }
  return RecordInPieces(in);
}

// The stages of a watched record after its header; apart, so that a record nobody watches is
// read without their buffer.
[[gnu::noinline]] void ShowFrameLength(const FrameRecord& f, std::uint32_t captured, TraceObserver& o) {
  TextBuffer text;
  // In place of a stored length the digits show the captured length's two low bytes, low first.
  if (o.Watching())
    o.Stage(FrameLengthText(text, f.FrameLength, static_cast<std::uint8_t>(captured & 0xFF),
                            static_cast<std::uint8_t>(captured >> 8 & 0xFF)));
  Passing(o, "Reading: Frame Contents");
}

}  // namespace

bool IsCaptureStart(std::span<const std::uint8_t> first) {
  return first.size() >= 4 && OneOf(FirstWord(first), kCaptureMagics);
}

bool IsCaptureFile(const std::string& name) {
  std::FILE* file = std::fopen(platform::ResolveName(name).c_str(), "rb");
  if (!file) return false;
  std::uint8_t first[4];
  const bool capture = std::fread(first, 1, sizeof first, file) == sizeof first && IsCaptureStart(first);
  std::fclose(file);
  return capture;
}

void OpenCapture(TraceInput& in, FrameRecord& f, TraceObserver& o) {
  in.capture = true;
  in.ahead = false;
  in.captureEnded = false;
  in.linkType = -1;
  in.captureFile = nullptr;
  in.directRecords = false;
  // A packet has no LANdecoder record header; no earlier file's header bytes are left in it.
  f.RecordHeader.fill(0);
  const std::uint32_t magic = FirstWord(in.reader.Peek());
  const bool classic = OneOf(magic, kMicrosecondPcap) || OneOf(magic, kNanosecondPcap);
  in.format = classic ? TraceFormat::Pcap : TraceFormat::Pcapng;
  // libpcap reads a classic pcap file's header alone; the records are left in the reader.
  in.streamEnd = classic && !in.recordsThroughLibpcap ? kPcapFileHeader : kWholeFile;
  // libpcap reads through stdio: here a stream over the reader (whose reads seldom wait for the
  // system), with a buffer that stays in the cache (unbuffered, stdio reads such a stream byte by
  // byte), and without stdio's lock, as only this thread reads it.
  const cookie_io_functions_t io{ReadForLibpcap, nullptr, PositionForLibpcap, nullptr};
  std::FILE* file = fopencookie(&in, "rb", io);
  if (!file) {
    in.captureEnded = true;
    ShowProblem(in, o, std::strerror(errno));
    return;
  }
  std::setvbuf(file, nullptr, _IOFBF, kStreamBuffer);
  __fsetlocking(file, FSETLOCKING_BYCALLER);
  char error[PCAP_ERRBUF_SIZE] = "";
  // Nanosecond time stamps: exact for the captures that have them, and for the others too.
  in.pcap.Reset(pcap_fopen_offline_with_tstamp_precision(file, PCAP_TSTAMP_PRECISION_NANO, error));
  pcap_t* const pcap = in.pcap.get();
  if (!pcap) {
    std::fclose(file);
    in.captureEnded = true;
    ShowProblem(in, o, error);
    return;
  }
  in.linkType = pcap_datalink(pcap);
  in.dataLink = in.linkType;
  in.captureFile = file;
  // Records are read here for version 2.4 (older versions may have the two lengths swapped) and
  // the link types that have a LAN kind; any other file is read on by libpcap.
  in.directRecords = in.streamEnd == kPcapFileHeader && std::ftell(file) == kPcapFileHeader &&
                     pcap_major_version(pcap) == 2 && pcap_minor_version(pcap) == 4 &&
                     (in.linkType == DLT_EN10MB || in.linkType == DLT_IEEE802);
  if (in.directRecords) {
    in.swapped = pcap_is_swapped(pcap) == 1;
    in.microseconds = OneOf(magic, kMicrosecondPcap);
    in.snapshot = std::min(static_cast<std::uint32_t>(pcap_snapshot(pcap)), kLargestPacket);
  } else {
    in.streamEnd = kWholeFile;
  }
}

void CloseCapture(TraceInput& in) {
  in.pcap.Reset();  // before the reader it reads from
  in.reader.Close();
  in.capture = false;
  in.ahead = false;
  in.captureEnded = false;
  in.linkType = -1;
  in.captureFile = nullptr;
  in.directRecords = false;
}

bool TakeNextPacket(TraceInput& in) {
  // libpcap, or the reader, is not asked again after the end.
  in.ahead = in.directRecords ? PacketFromReader(in) : PacketFromLibpcap(in);
  in.captureEnded = !in.ahead;
  return in.ahead;
}

void ReadCaptureHeader(TraceInput& in, LanKind& lan, TraceObserver& o) {
  if (in.pcap.get()) {
    if (in.linkType == DLT_EN10MB) {
      lan = LanKind::Ethernet;
    } else if (in.linkType == DLT_IEEE802) {
      lan = LanKind::TokenRing;
    } else {
      in.ahead = false;
      in.captureEnded = true;
      ShowProblem(in, o, "link type " + LinkTypeName(in.linkType) + " not supported");
    }
  }
  o.Step();
}

std::string LinkTypeName(int linkType) {
  const char* name = pcap_datalink_val_to_name(linkType);
  return name ? std::string(name) : std::to_string(linkType);
}

bool ReadCaptureRecord(TraceInput& in, FrameRecord& f, Switch debug, TraceObserver& o) {
  // Without debug mode and with nobody watching the passing stages, they are not asked about.
  const bool watched = IsOn(debug) || o.Watching();
  if (watched) Passing(o, "Reading: Frame Header");
  if (CaptureAtEnd(in)) return false;
  const CapturePacket& packet = in.next;
  const std::uint32_t captured = packet.captured;
  const std::int64_t time = packet.time;
  if (!in.timed) in.firstTime = time;
  in.lastTime = time;
  in.timed = true;
  const std::uint32_t onWire = packet.onWire;
  const std::uint8_t* bytes = packet.bytes;
  const bool held = packet.held;
  in.ahead = false;
  o.Step();
  ++f.FrameNumber;
  f.FrameLength = ToInt32(onWire);
  f.SliceLength = ToInt32(captured);
  if (watched) ShowFrameLength(f, captured, o);
  // Bytes past the 2040 the buffer holds are dropped; SliceLength keeps the captured length. Bytes
  // in the reader's buffer are read where they lie (lent until it gives that buffer up); bytes
  // that libpcap holds or that were gathered from pieces, and every packet in debug mode, are copied.
  const std::size_t kept = std::min<std::size_t>(captured, kFrameBytesSize);
  if (held && !IsOn(debug)) {
    in.reader.Lend(&f.BytesInUse, bytes, kept, f.FrameBytes.data());
  } else {
    f.BytesInUse = f.FrameBytes.data();
    std::copy_n(bytes, kept, f.FrameBytes.data());
  }
  if (IsOn(debug)) {
    for (std::uint32_t i = 0; i < captured; ++i) o.Step();
  }
  ++in.frames;
  in.bytes += f.FrameLength;
  return true;
}

}  // namespace kv::trace
