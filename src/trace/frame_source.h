// A frame source: what reads one input format's frames, behind one interface, and what it found.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame_record.h"
#include "core/text.h"
#include "core/values.h"
#include "trace/trace_observer.h"

namespace kv {

// What a trace file is, as its first bytes say.
enum class TraceFormat : std::uint8_t {
  Unknown,               // not read yet
  Landecoder,            // a LANdecoder header without a LAN type letter
  LandecoderEthernet,    // LANdecoder/e
  LandecoderTokenRing,   // LANdecoder/tr
  Pcap,
  Pcapng,
};

// A capture of the pcap family, not a LANdecoder trace.
constexpr bool IsCaptureFormat(TraceFormat f) { return f == TraceFormat::Pcap || f == TraceFormat::Pcapng; }

// Frames of one link type that is not decoded.
struct LinkTypeCount {
  int linkType = -1;  // libpcap's DLT number
  std::int64_t frames = 0;
};

// What a source found in its file so far.
struct SourceFacts {
  TraceFormat format = TraceFormat::Unknown;
  int dataLink = -1;         // a capture's link type (libpcap's DLT number; a pcapng file's first
                             // interface's); -1 for a LANdecoder trace
  std::int64_t frames = 0;   // whole frame records read
  std::int64_t bytes = 0;    // the frame lengths of the frames read, added up
  bool cutShort = false;     // the file ended inside a record (or inside its file header)
  std::string cutReason;     // what cut it short when it was not the end of the file: damage
  std::string problem;       // why the file cannot be read as a trace; empty when it can
  // A capture's time stamps of its first and last frame, in nanoseconds since 1970 (UTC).
  bool timed = false;
  std::int64_t firstTime = 0, lastTime = 0;
  std::int64_t framesWithoutMac = 0;      // frames of link layers without MAC addresses
  std::vector<LinkTypeCount> undecoded;  // frames skipped, by link type in the order first met
  // The file as stored and the bytes read from it; they differ for a compressed file (gzip).
  bool compressed = false;
  std::uint64_t fileBytes = 0, dataBytes = 0;
  // The decimals of a second the file's time stamps hold, as the file says: a classic pcap file's
  // magic (6 or 9), a pcapng file's if_tsresol (the finest of the interfaces that gave times);
  // else 9, what a count of nanoseconds holds.
  int timeDigits = 9;
};

namespace trace {

// What a read gave: a frame in the record, the end of the file, or a record cut short by it.
enum class ReadResult : std::uint8_t { Frame, End, CutShort };

// Reads the frames of one open file of one format. Debug mode reads every byte one by one with an
// ESC check (the observer's Step) after each; the observer hears the stages it watches.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The file header: sets the LAN kind (kept from the file before when the header names none).
  virtual void ReadHeader(LanKind& lan, Switch debug, TraceObserver& o) = 0;
  // No frame left: the next read would give none.
  virtual bool AtEnd() = 0;
  // The next frame, read as the LAN kind says; the end when none is left.
  virtual ReadResult Next(FrameRecord& into, LanKind lan, Switch debug, TraceObserver& o) = 0;
  virtual const SourceFacts& Facts() const = 0;
  // The bytes of the file read so far, for the share read.
  virtual std::uint64_t Position() const = 0;
};

// "Total Frame Length: n (0xHHHH) " built in place (it is written for every watched frame); the
// four digits are the two given bytes in the order given.
std::string_view FrameLengthText(TextBuffer& buf, std::int32_t frameLength, std::uint8_t first, std::uint8_t second);

}  // namespace trace
}  // namespace kv
