// LANdecoder trace files: a 98-byte file header, then records of a 30-byte (Ethernet) or
// 28-byte (Token Ring) header and the stored frame bytes. Little-endian lengths. Capture files
// of the pcap family are handed to the capture reader here.
#include "trace/trace_input.h"

#include <algorithm>

#include "decode/frame_text.h"
#include "session/program_frame.h"
#include "trace/capture_input.h"
#include "ui/bars.h"
#include "ui/screen_ops.h"
#include "ui/text.h"

namespace kv::trace {
namespace {

constexpr int kFileHeaderLength = 98;

bool Debug(const Program& p) { return p.settings.ShowDebug == "ON"; }

// Reads up to n bytes into dst (nullptr drops them); the debug ESC is polled after every byte.
// Returns the number of bytes read; fewer than n means the file ended.
std::size_t ReadBytes(Program& p, std::uint8_t* dst, std::size_t n) {
  platform::ByteReader& r = p.input.reader;
  if (!Debug(p)) {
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
    PollEscape(p);
  }
  return done;
}

std::int32_t Signed16(std::uint8_t lo, std::uint8_t hi) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
}

void ReadFileHeader(Program& p, bool debug) {
  platform::ByteReader& r = p.input.reader;
  for (int count = 1; count <= kFileHeaderLength && !r.AtEnd(); ++count) {
    const std::uint8_t b = r.Next();
    if (debug && count <= 31) p.screen().WriteChar(b);
    if (count == 12) {
      if (b == 'e') p.LanKind = "ETH";
      else if (b == 't') p.LanKind = "TOK";
    }
    PollEscape(p);
  }
}

}  // namespace

std::string_view FrameLengthText(ui::TextBuffer& buf, std::int32_t frameLength, std::uint8_t first,
                                 std::uint8_t second) {
  std::array<char, 24> number;
  const std::string digits = decode::HexByte(first) + decode::HexByte(second);  // short: no allocation
  return ui::Compose(buf, {"Total Frame Length: ", ui::NumberText(number, frameLength), " (0x", digits, ") "});
}

void OpenTraceInput(Program& p) {
  TraceFile& t = p.settings.CurrentTrace;
  if (t.Mark != "OFF") return;
  // A pcap or pcapng magic number makes a capture file, whatever the file's name.
  if (std::FILE* capture = OpenIfCapture(t.Name))
    OpenCapture(p, capture);
  else
    p.input.reader.Open(t.Name);
  t.Mark = "ON";
  p.reports.files[0].Mark = "ON";
}

void CloseTraceInput(Program& p) {
  TraceFile& t = p.settings.CurrentTrace;
  if (t.Mark != "ON") return;
  if (p.input.capture)
    CloseCapture(p);
  else
    p.input.reader.Close();
  t.Mark = "OFF";
  p.reports.files[0].Mark = "OFF";
}

bool TraceInputAtEnd(Program& p) { return p.input.capture ? CaptureAtEnd(p) : p.input.reader.AtEnd(); }

void ReadTraceHeader(Program& p) {
  platform::Screen& s = p.screen();
  const bool debug = Debug(p);
  if (debug) {
    s.SetWindow(1, 2, 80, 4);
    ui::SetColors(p, 0, 12);
    s.ClearWindow();
    s.LineEnd();
    s.Write(" ");
  }
  if (p.input.capture)
    ReadCaptureHeader(p);
  else
    ReadFileHeader(p, debug);
  if (debug) {
    s.Write("LAN = 1" + p.LanKind);
    s.LineEnd();
    ui::WaitSecondsOrKey(p, 3 * p.settings.FrameDelay);
  }
}

bool ReadFrameRecord(Program& p) {
  if (p.input.capture) return ReadCaptureRecord(p);
  FrameRecord& f = p.frame;
  ui::StatusLine(p, "Reading: Frame Header");
  if (p.LanKind != "ETH" && p.LanKind != "TOK") {
    // No record layout is known: the rest of the file is read and no frame is counted.
    std::size_t got = ReadBytes(p, f.RecordHeader.data(), f.RecordHeader.size());
    while (got > 0) got = ReadBytes(p, nullptr, 4096);
    return false;
  }
  const bool tok = p.LanKind == "TOK";
  const std::size_t headerLength = tok ? 28 : 30;
  if (ReadBytes(p, f.RecordHeader.data(), headerLength) < headerLength) return false;
  if (TraceInputAtEnd(p)) return false;
  ++f.FrameNumber;
  f.FrameLength = Signed16(f.RecordHeader[headerLength - 2], f.RecordHeader[headerLength - 1]);
  f.SliceLength = Signed16(f.RecordHeader[2], f.RecordHeader[3]) - (tok ? 22 : 24);
  ui::TextBuffer text;
  ui::StatusLine(p, FrameLengthText(text, f.FrameLength, f.RecordHeader[2], f.RecordHeader[3]));
  ui::StatusLine(p, "Reading: Frame Contents");
  // At least one byte is read; bytes past the 2040 the buffer holds are read and dropped.
  const std::size_t want = f.SliceLength > 0 ? static_cast<std::size_t>(f.SliceLength) : 1;
  const std::size_t keep = std::min<std::size_t>(want, kFrameBytesSize);
  std::size_t got = ReadBytes(p, f.FrameBytes.data(), keep);
  if (got == keep && want > keep) got += ReadBytes(p, nullptr, want - keep);
  return got == want;
}

}  // namespace kv::trace
