// LANdecoder trace files: a 98-byte file header, then records of a 30-byte (Ethernet) or
// 28-byte (Token Ring) header and the stored frame bytes. Little-endian lengths. Capture files
// of the pcap family are handed to the capture reader here.
#include "trace/trace_input.h"

#include <algorithm>

#include "core/address_text.h"
#include "trace/capture_input.h"

namespace kv::trace {
namespace {

constexpr int kFileHeaderLength = 98;

// Reads up to n bytes into dst (nullptr drops them); the debug ESC is polled after every byte.
// Returns the number of bytes read; fewer than n means the file ended.
std::size_t ReadBytes(platform::ByteReader& r, bool debug, Probe& probe, std::uint8_t* dst, std::size_t n) {
  if (!debug) {
    if (dst) return r.Read(dst, n);
    std::uint8_t sink[512];
    std::size_t done = 0;
    while (done < n) {
      const std::size_t want = std::min(n - done, sizeof sink);
      const std::size_t got = r.Read(sink, want);
      done += got;
      if (got < want) break;
    }
    return done;
  }
  std::size_t done = 0;
  while (done < n && !r.AtEnd()) {
    const std::uint8_t b = r.Next();
    if (dst) dst[done] = b;
    ++done;
    probe.Step();
  }
  return done;
}

std::int32_t Signed16(std::uint8_t lo, std::uint8_t hi) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

void ReadFileHeader(platform::ByteReader& r, LanKind& lan, bool debug, TraceObserver& o) {
  for (int count = 1; count <= kFileHeaderLength && !r.AtEnd(); ++count) {
    const std::uint8_t b = r.Next();
    if (debug && count <= 31) o.HeaderByte(b);
    if (count == 12) {
      if (b == 'e') lan = LanKind::Ethernet;
      else if (b == 't') lan = LanKind::TokenRing;
    }
    o.Step();
  }
}

}  // namespace

std::string_view FrameLengthText(TextBuffer& buf, std::int32_t frameLength, std::uint8_t first, std::uint8_t second) {
  std::array<char, 24> number;
  const std::string digits = HexByte(first) + HexByte(second);  // short: no allocation
  return Compose(buf, {"Total Frame Length: ", NumberText(number, frameLength), " (0x", digits, ") "});
}

void OpenTraceInput(TraceInput& in, TraceFile& current, FrameRecord& f, TraceObserver& o) {
  if (current.Mark != FileState::Off) return;
  in.name = current.Name;
  // A pcap or pcapng magic number makes a capture file, whatever the file's name.
  if (std::FILE* capture = OpenIfCapture(current.Name))
    OpenCapture(in, f, capture, o);
  else
    in.reader.Open(current.Name);
  current.Mark = FileState::On;
}

void CloseTraceInput(TraceInput& in, TraceFile& current) {
  if (current.Mark != FileState::On) return;
  if (in.capture)
    CloseCapture(in);
  else
    in.reader.Close();
  current.Mark = FileState::Off;
}

bool TraceInputAtEnd(TraceInput& in) { return in.capture ? CaptureAtEnd(in) : in.reader.AtEnd(); }

void ReadTraceHeader(TraceInput& in, LanKind& lan, Switch debug, TraceObserver& o) {
  if (IsOn(debug)) o.HeaderStart();
  if (in.capture)
    ReadCaptureHeader(in, lan, o);
  else
    ReadFileHeader(in.reader, lan, IsOn(debug), o);
  if (IsOn(debug)) o.HeaderEnd(lan);
}

bool ReadFrameRecord(TraceInput& in, FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o) {
  if (in.capture) return ReadCaptureRecord(in, f, debug, o);
  const bool slow = IsOn(debug);
  Passing(o, "Reading: Frame Header");
  if (!LayoutOf(lan).known) {
    // No record layout is known: the rest of the file is read and no frame is counted.
    std::size_t got = ReadBytes(in.reader, slow, o, f.RecordHeader.data(), f.RecordHeader.size());
    while (got > 0) got = ReadBytes(in.reader, slow, o, nullptr, 4096);
    return false;
  }
  const bool tok = lan == LanKind::TokenRing;
  const std::size_t headerLength = tok ? 28 : 30;
  if (ReadBytes(in.reader, slow, o, f.RecordHeader.data(), headerLength) < headerLength) return false;
  if (TraceInputAtEnd(in)) return false;
  ++f.FrameNumber;
  f.FrameLength = Signed16(f.RecordHeader[headerLength - 2], f.RecordHeader[headerLength - 1]);
  f.SliceLength = Signed16(f.RecordHeader[2], f.RecordHeader[3]) - (tok ? 22 : 24);
  TextBuffer text;
  if (o.Watching()) o.Stage(FrameLengthText(text, f.FrameLength, f.RecordHeader[2], f.RecordHeader[3]));
  Passing(o, "Reading: Frame Contents");
  // At least one byte is read; bytes past the 2040 the buffer holds are read and dropped.
  const std::size_t want = f.SliceLength > 0 ? static_cast<std::size_t>(f.SliceLength) : 1;
  const std::size_t keep = std::min<std::size_t>(want, kFrameBytesSize);
  std::size_t got = ReadBytes(in.reader, slow, o, f.FrameBytes.data(), keep);
  if (got == keep && want > keep) got += ReadBytes(in.reader, slow, o, nullptr, want - keep);
  return got == want;
}

}  // namespace kv::trace
