// The open trace input: the file being read and the format it is read in.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/frame_record.h"
#include "platform/byte_reader.h"

// libpcap's own declaration, repeated so that the run's records do not need pcap.h.
typedef struct pcap pcap_t;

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

// Owns an open libpcap handle; closing it closes the capture file.
class CaptureHandle {
 public:
  CaptureHandle() = default;
  CaptureHandle(const CaptureHandle&) = delete;
  CaptureHandle& operator=(const CaptureHandle&) = delete;
  ~CaptureHandle() { Reset(); }
  // Closes the handle held and takes h.
  void Reset(pcap_t* h = nullptr);
  pcap_t* get() const { return handle_; }

 private:
  pcap_t* handle_ = nullptr;
};

// A packet of a capture: its lengths, its time stamp (nanoseconds since 1970) and the captured
// bytes that are kept (at most kFrameBytesSize of them need be there), and whether these lie in
// the reader's buffer.
struct CapturePacket {
  std::uint32_t captured = 0, onWire = 0;
  std::int64_t time = 0;
  const std::uint8_t* bytes = nullptr;
  bool held = false;
};

struct TraceInput {
  std::string name;  // as the run names it, for messages
  // The file, read ahead. A LANdecoder trace is read from it directly.
  platform::ByteReader reader;

  // A capture file of the pcap family is opened by libpcap, which reads from the reader and
  // decides all about the file header. Its packets are read by libpcap too, but for a plain
  // classic pcap file, whose records are read straight from the reader after the file header.
  bool capture = false;
  CaptureHandle pcap;  // empty when libpcap could not open the file
  int linkType = -1;
  // The next packet, read ahead by the end test; its bytes stay valid until the next read.
  bool ahead = false;
  CapturePacket next;
  // No further packet: end of file, a capture cut short, or a link type without a record layout.
  bool captureEnded = false;
  std::FILE* captureFile = nullptr;  // the stream libpcap reads, for where it stands
  // libpcap's stream takes no byte of the reader from here on (the end of a classic pcap file
  // header, so that its records are left in the reader).
  std::uint64_t streamEnd = 0;
  // Records read here: with the file's byte order (libpcap's "swapped"), its time stamps in
  // microseconds or nanoseconds, and its snapshot length (as libpcap adjusted it).
  bool directRecords = false;
  bool swapped = false, microseconds = false;
  std::uint32_t snapshot = 0;
  // Every capture's records read by libpcap; set by a test that compares the two ways.
  bool recordsThroughLibpcap = false;
  // The kept bytes of a packet that the reader does not hold in one piece.
  std::array<std::uint8_t, kFrameBytesSize> spanned{};

  // What the reader found in the file being read (kept after it is closed, until the next opens):
  std::int64_t frames = 0;  // whole frame records read
  bool cutShort = false;    // the file ended inside a record (or inside its file header)
  std::string problem;      // why the file cannot be read as a trace; empty when it can
  TraceFormat format = TraceFormat::Unknown;
  int dataLink = -1;        // a capture's link type (libpcap's DLT number); -1 for a LANdecoder trace
  std::int64_t bytes = 0;   // the frame lengths of the frames read, added up
  // A capture's time stamps of its first and last frame, in nanoseconds since 1970 (UTC).
  bool timed = false;
  std::int64_t firstTime = 0, lastTime = 0;
};

}  // namespace kv
