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

#include "platform/files.h"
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
constexpr std::uint32_t kCaptureMagics[] = {0xA1B2C3D4, 0xD4C3B2A1, 0xA1B23C4D, 0x4D3CB2A1, 0x0A0D0D0A};

std::int32_t ToInt32(std::uint32_t n) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// A capture that cannot be read: kept for the run's results and told to the observer.
void ShowProblem(TraceInput& in, TraceObserver& o, std::string_view reason) {
  in.problem = reason;
  o.Problem(in.name + ": " + std::string(reason));
}

constexpr std::size_t kStreamBuffer = 64 << 10;

ssize_t ReadForLibpcap(void* reader, char* buf, std::size_t n) {
  return static_cast<platform::ByteReader*>(reader)->ReadQuietly(reinterpret_cast<std::uint8_t*>(buf), n);
}

// Only where the stream stands can be asked (ftell, for the share read); it cannot be moved.
int PositionForLibpcap(void* reader, off64_t* offset, int whence) {
  if (whence != SEEK_CUR || *offset != 0) {
    errno = ESPIPE;
    return -1;
  }
  *offset = static_cast<off64_t>(static_cast<platform::ByteReader*>(reader)->Position());
  return 0;
}

}  // namespace

bool IsCaptureStart(std::span<const std::uint8_t> first) {
  if (first.size() < 4) return false;
  const std::uint32_t magic = static_cast<std::uint32_t>(first[0]) << 24 | first[1] << 16 | first[2] << 8 | first[3];
  return std::find(std::begin(kCaptureMagics), std::end(kCaptureMagics), magic) != std::end(kCaptureMagics);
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
  in.aheadHeader = nullptr;
  in.aheadBytes = nullptr;
  in.captureEnded = false;
  in.linkType = -1;
  in.captureFile = nullptr;
  // A packet has no LANdecoder record header; no earlier file's header bytes are left in it.
  f.RecordHeader.fill(0);
  const std::span<const std::uint8_t> first = in.reader.Peek();
  const bool ng = first.size() >= 4 && first[0] == 0x0A && first[1] == 0x0D && first[2] == 0x0D && first[3] == 0x0A;
  in.format = ng ? TraceFormat::Pcapng : TraceFormat::Pcap;
  // libpcap reads through stdio: here a stream over the reader (whose reads seldom wait for the
  // system), with a buffer that stays in the cache (unbuffered, stdio reads such a stream byte by
  // byte), and without stdio's lock, as only this thread reads it.
  const cookie_io_functions_t io{ReadForLibpcap, nullptr, PositionForLibpcap, nullptr};
  std::FILE* file = fopencookie(&in.reader, "rb", io);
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
  if (!in.pcap.get()) {
    std::fclose(file);
    in.captureEnded = true;
    ShowProblem(in, o, error);
    return;
  }
  in.linkType = pcap_datalink(in.pcap.get());
  in.dataLink = in.linkType;
  in.captureFile = file;
}

void CloseCapture(TraceInput& in) {
  in.pcap.Reset();  // before the reader it reads from
  in.reader.Close();
  in.capture = false;
  in.aheadHeader = nullptr;
  in.aheadBytes = nullptr;
  in.captureEnded = false;
  in.linkType = -1;
  in.captureFile = nullptr;
}

bool CaptureAtEnd(TraceInput& in) {
  if (in.aheadBytes) return false;
  if (in.captureEnded) return true;
  pcap_pkthdr* header = nullptr;
  const u_char* bytes = nullptr;
  // Reading a file, anything but a packet ends it: -2 at its end, -1 for a capture cut short or
  // damaged. libpcap is not asked again after that.
  const int got = pcap_next_ex(in.pcap.get(), &header, &bytes);
  if (got == 1) {
    in.aheadHeader = header;
    in.aheadBytes = bytes;
    return false;
  }
  if (got == -1) in.cutShort = true;
  in.captureEnded = true;
  return true;
}

void ReadCaptureHeader(TraceInput& in, LanKind& lan, TraceObserver& o) {
  if (in.pcap.get()) {
    if (in.linkType == DLT_EN10MB) {
      lan = LanKind::Ethernet;
    } else if (in.linkType == DLT_IEEE802) {
      lan = LanKind::TokenRing;
    } else {
      in.aheadHeader = nullptr;
      in.aheadBytes = nullptr;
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
  const pcap_pkthdr& header = *in.aheadHeader;
  const std::uint32_t captured = header.caplen;
  const std::uint8_t* bytes = in.aheadBytes;
  // tv_usec holds nanoseconds: the file was opened with nanosecond precision. A damaged or far
  // time stamp is held to what nanoseconds since 1970 can count (up to the year 2262), so the
  // sums below cannot overflow.
  constexpr std::int64_t kLastSecond = std::numeric_limits<std::int64_t>::max() / 1000000000 - 5;
  const std::int64_t second = std::clamp<std::int64_t>(header.ts.tv_sec, 0, kLastSecond);
  const std::int64_t nanosecond = std::clamp<std::int64_t>(header.ts.tv_usec, 0, 4294967295);
  const std::int64_t time = second * 1000000000 + nanosecond;
  if (!in.timed) in.firstTime = time;
  in.lastTime = time;
  in.timed = true;
  const std::uint32_t onWire = header.len;
  in.aheadHeader = nullptr;
  in.aheadBytes = nullptr;
  o.Step();
  ++f.FrameNumber;
  f.FrameLength = ToInt32(onWire);
  f.SliceLength = ToInt32(captured);
  if (watched) {
    TextBuffer text;
    // In place of a stored length the digits show the captured length's two low bytes, low first.
    if (o.Watching()) o.Stage(FrameLengthText(text, f.FrameLength, static_cast<std::uint8_t>(captured & 0xFF),
                            static_cast<std::uint8_t>(captured >> 8 & 0xFF)));
    Passing(o, "Reading: Frame Contents");
  }
  // Bytes past the 2040 the buffer holds are dropped; SliceLength keeps the captured length.
  std::copy_n(bytes, std::min<std::size_t>(captured, kFrameBytesSize), f.FrameBytes.data());
  if (IsOn(debug)) {
    for (std::uint32_t i = 0; i < captured; ++i) o.Step();
  }
  return true;
}

}  // namespace kv::trace
