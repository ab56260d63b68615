// LANdecoder trace files: a 98-byte file header, then records of a 30-byte (Ethernet) or
// 28-byte (Token Ring) header and the stored frame bytes. Little-endian lengths. Capture files
// of the pcap family are handed to the capture reader here.
#include "trace/trace_input.h"

#include <algorithm>
#include <cstring>
#include <span>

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

// Where a record header keeps its lengths: the stored length (header included, less the bias)
// in bytes 2-3, the frame length in its last two bytes.
struct RecordShape {
  std::size_t headerLength;
  std::int32_t sliceBias;
};
constexpr RecordShape ShapeOf(LanKind lan) { return lan == LanKind::TokenRing ? RecordShape{28, 22} : RecordShape{30, 24}; }
std::int32_t SliceOf(const std::uint8_t* header, RecordShape r) { return Signed16(header[2], header[3]) - r.sliceBias; }
std::int32_t FrameLengthOf(const std::uint8_t* header, RecordShape r) {
  return Signed16(header[r.headerLength - 2], header[r.headerLength - 1]);
}
// The bytes that follow the header: the slice, and at least one.
std::size_t BytesFollowing(std::int32_t slice) { return slice > 0 ? static_cast<std::size_t>(slice) : 1; }

void ReadFileHeader(TraceInput& in, LanKind& lan, bool debug, TraceObserver& o) {
  platform::ByteReader& r = in.reader;
  bool typed = false;
  int count = 0;
  while (count < kFileHeaderLength && !r.AtEnd()) {
    const std::uint8_t b = r.Next();
    ++count;
    if (debug && count <= 31) o.HeaderByte(b);
    if (count == 12) {
      typed = b == 'e' || b == 't';
      if (b == 'e') lan = LanKind::Ethernet;
      else if (b == 't') lan = LanKind::TokenRing;
      in.format = b == 'e' ? TraceFormat::LandecoderEthernet
                           : (b == 't' ? TraceFormat::LandecoderTokenRing : TraceFormat::Landecoder);
    }
    o.Step();
  }
  // The file is read on as the LAN type of an earlier file says, but it is named as no trace.
  if (!typed) in.problem = "not a trace file (no LAN type letter \"e\" or \"t\" in its header)";
  else if (count < kFileHeaderLength) in.cutShort = true;
}

// One LANdecoder record. The caller has seen a byte left, so every end of trace here is a
// record cut short.
bool ReadRecord(TraceInput& in, FrameRecord& f, LanKind lan, bool slow, TraceObserver& o) {
  const RecordShape shape = ShapeOf(lan);
  const std::size_t headerLength = shape.headerLength;
  if (ReadBytes(in.reader, slow, o, f.RecordHeader.data(), headerLength) < headerLength) return false;
  if (TraceInputAtEnd(in)) return false;
  ++f.FrameNumber;
  f.FrameLength = FrameLengthOf(f.RecordHeader.data(), shape);
  f.SliceLength = SliceOf(f.RecordHeader.data(), shape);
  TextBuffer text;
  if (o.Watching()) o.Stage(FrameLengthText(text, f.FrameLength, f.RecordHeader[2], f.RecordHeader[3]));
  Passing(o, "Reading: Frame Contents");
  // At least one byte is read; bytes past the 2040 the buffer holds are read and dropped.
  const std::size_t want = BytesFollowing(f.SliceLength);
  const std::size_t keep = std::min<std::size_t>(want, kFrameBytesSize);
  std::size_t got = ReadBytes(in.reader, slow, o, f.FrameBytes.data(), keep);
  if (got == keep && want > keep) got += ReadBytes(in.reader, slow, o, nullptr, want - keep);
  return got == want;
}

// ReadRecord for a frame loop that reads without debug mode and shows no passing stage: a record
// that lies whole in the reader's buffer is taken at once, its frame bytes read where they lie
// (lent by the reader until it gives that buffer up). False when it does not.
bool TakeWholeRecord(TraceInput& in, FrameRecord& f, LanKind lan) {
  const RecordShape shape = ShapeOf(lan);
  const std::size_t headerLength = shape.headerLength;
  const std::span<const std::uint8_t> held = in.reader.Held();
  if (held.size() <= headerLength) return false;
  const std::uint8_t* const record = held.data();
  const std::int32_t slice = SliceOf(record, shape);
  const std::size_t want = BytesFollowing(slice);
  if (held.size() - headerLength < want) return false;
  // Fixed lengths: copied without a call.
  if (headerLength == 28)
    std::memcpy(f.RecordHeader.data(), record, 28);
  else
    std::memcpy(f.RecordHeader.data(), record, 30);
  in.reader.Lend(&f.BytesInUse, record + headerLength, std::min<std::size_t>(want, kFrameBytesSize), f.FrameBytes.data());
  in.reader.Skip(headerLength + want);
  // The next record's header and first frame bytes, wanted by the frame after this one.
  in.reader.AskAhead();
  ++f.FrameNumber;
  f.FrameLength = FrameLengthOf(record, shape);
  f.SliceLength = slice;
  return true;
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
  in.frames = 0;
  in.cutShort = false;
  in.problem.clear();
  in.format = TraceFormat::Landecoder;
  in.dataLink = -1;
  in.bytes = 0;
  in.timed = false;
  in.firstTime = in.lastTime = 0;
  in.reader.Open(current.Name);
  // A pcap or pcapng magic number makes a capture file, whatever the file's name.
  if (IsCaptureStart(in.reader.Peek())) OpenCapture(in, f, o);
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

void ReadTraceHeader(TraceInput& in, LanKind& lan, Switch debug, TraceObserver& o) {
  if (IsOn(debug)) o.HeaderStart();
  if (in.capture)
    ReadCaptureHeader(in, lan, o);
  else
    ReadFileHeader(in, lan, IsOn(debug), o);
  if (IsOn(debug)) o.HeaderEnd(lan);
}

bool ReadLanDecoderRecord(TraceInput& in, FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o) {
  bool read = false;
  if (!IsOn(debug) && LayoutOf(lan).known && !o.Watching() && TakeWholeRecord(in, f, lan)) {
    read = true;
  } else {
    // Read into FrameBytes: no byte of the frame before is read where it lay any more.
    f.BytesInUse = f.FrameBytes.data();
    const bool slow = IsOn(debug);
    Passing(o, "Reading: Frame Header");
    if (!LayoutOf(lan).known) {
      // No record layout is known: the rest of the file is read and no frame is counted.
      std::size_t got = ReadBytes(in.reader, slow, o, f.RecordHeader.data(), f.RecordHeader.size());
      while (got > 0) got = ReadBytes(in.reader, slow, o, nullptr, 4096);
      return false;
    }
    read = ReadRecord(in, f, lan, slow, o);
    if (!read) in.cutShort = true;
  }
  if (read) {
    ++in.frames;
    in.bytes += f.FrameLength;
  }
  return read;
}

double TraceInputShare(const TraceInput& in) {
  std::uint64_t position = in.reader.Position();
  if (in.capture && !in.directRecords) {
    // libpcap's stream holds bytes the reader has delivered and libpcap has not taken yet; records
    // read from the reader are where it stands.
    const long at = in.captureFile ? std::ftell(in.captureFile) : 0;
    position = at > 0 ? static_cast<std::uint64_t>(at) : 0;
  }
  const std::uint64_t size = in.reader.Size();
  return size == 0 ? 1.0 : std::min(1.0, static_cast<double>(position) / static_cast<double>(size));
}

}  // namespace kv::trace
