// Reading a LANdecoder trace: its file header and one record at a time.
#include "trace/landecoder_source.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/address_text.h"

namespace kv::trace {
namespace {

constexpr int kFileHeaderLength = 98;

// Debug mode: the ESC check after every byte read.
void StepEach(Probe& probe, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) probe.Step();
}

std::int32_t Signed16(std::uint8_t lo, std::uint8_t hi) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

std::int32_t Unsigned16(std::uint8_t lo, std::uint8_t hi) { return lo | hi << 8; }

// Where a record header keeps its lengths: the stored length (header included, less the bias)
// in bytes 2-3, the frame length in its last two bytes.
struct RecordShape {
  std::size_t headerLength;
  std::int32_t sliceBias;
};
constexpr RecordShape ShapeOf(LanKind lan) { return lan == LanKind::TokenRing ? RecordShape{28, 22} : RecordShape{30, 24}; }

}  // namespace

std::string_view FrameLengthText(TextBuffer& buf, std::int32_t frameLength, std::uint8_t first, std::uint8_t second) {
  std::array<char, 24> number;
  const std::string digits = HexByte(first) + HexByte(second);  // short: no allocation
  return Compose(buf, {"Total Frame Length: ", NumberText(number, frameLength), " (0x", digits, ") "});
}

void LanDecoderSource::ReadHeader(LanKind& lan, Switch debug, TraceObserver& o) {
  std::uint8_t letter = 0;
  int count = 0;
  while (count < kFileHeaderLength && !file_.AtEnd()) {
    const std::uint8_t b = file_.Next();
    ++count;
    if (IsOn(debug) && count <= 31) o.HeaderByte(b);
    if (count == 12) letter = b;
    o.Step();
  }
  // A file without a whole header or without its LAN type letter holds no trace: no frame is
  // read from it, and no earlier file's LAN type is used for it.
  if (count == 0)
    Refuse("is empty", TraceFormat::Unknown, o);
  else if (count < kFileHeaderLength)
    Refuse("is shorter than a trace header (" + std::to_string(count) + " of " +
               std::to_string(kFileHeaderLength) + " bytes)",
           TraceFormat::Unknown, o);
  else if (letter != 'e' && letter != 't')
    Refuse("not a trace file (no LAN type letter \"e\" or \"t\" in its header)", TraceFormat::Landecoder, o);
  else {
    lan = letter == 'e' ? LanKind::Ethernet : LanKind::TokenRing;
    facts_.format = letter == 'e' ? TraceFormat::LandecoderEthernet : TraceFormat::LandecoderTokenRing;
  }
}

void LanDecoderSource::Refuse(std::string reason, TraceFormat format, TraceObserver& o) {
  facts_.format = format;
  facts_.problem = std::move(reason);
  o.Problem(file_.Name() + ": " + facts_.problem);
}

ReadResult LanDecoderSource::CutShort() {
  file_.ThrowIfFailed();
  facts_.cutShort = true;
  return ReadResult::CutShort;
}

// No byte left before a record is the end of the trace; every end of the file after its first
// byte is a record cut short.
ReadResult LanDecoderSource::Next(FrameRecord& f, LanKind lan, Switch debug, TraceObserver& o) {
  if (AtEnd()) return ReadResult::End;
  Probe& probe = o;  // found once: the probe is a virtual base of the observer
  Passing(probe, "Reading: Frame Header");
  if (!LayoutOf(lan).known) return ReadResult::End;
  const RecordShape shape = ShapeOf(lan);
  const std::span<const std::uint8_t> header = file_.Take(shape.headerLength);
  if (IsOn(debug)) StepEach(probe, header.size());
  if (header.size() < shape.headerLength) return CutShort();
  // The header is kept in the record: the end test may read the file on.
  std::copy(header.begin(), header.end(), f.RecordHeader.begin());
  if (file_.AtEnd()) return CutShort();
  const std::uint8_t* const kept = f.RecordHeader.data();
  ++f.FrameNumber;
  f.Timed = false;  // a LANdecoder record's time is not read
  // The frame length is taken unsigned: a damaged record never counts a negative length.
  f.FrameLength = Unsigned16(kept[shape.headerLength - 2], kept[shape.headerLength - 1]);
  f.SliceLength = Signed16(kept[2], kept[3]) - shape.sliceBias;
  if (probe.Watching()) {
    TextBuffer text;
    probe.Stage(FrameLengthText(text, f.FrameLength, kept[2], kept[3]));
    probe.Stage("Reading: Frame Contents");
  }
  // At least one byte follows the header; bytes past the 2040 the record holds are read and dropped.
  const std::size_t want = f.SliceLength > 0 ? static_cast<std::size_t>(f.SliceLength) : 1;
  const std::span<const std::uint8_t> bytes = file_.Take(want);
  if (IsOn(debug)) StepEach(probe, bytes.size());
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), kFrameBytesSize), f.FrameBytes.begin());
  if (bytes.size() < want) return CutShort();
  ++facts_.frames;
  facts_.bytes += f.FrameLength;
  return ReadResult::Frame;
}

}  // namespace kv::trace
