// The open trace input: the file being read and the format it is read in.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

// libpcap's own declarations, repeated so that the run's records do not need pcap.h.
typedef struct pcap pcap_t;
struct pcap_pkthdr;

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

struct TraceInput {
  std::string name;  // as the run names it, for messages
  // The file, read ahead. A LANdecoder trace is read from it directly.
  platform::ByteReader reader;

  // A capture file of the pcap family is read through libpcap, which reads from the reader.
  bool capture = false;
  CaptureHandle pcap;  // empty when libpcap could not open the file
  int linkType = -1;
  // The next packet, read ahead by the end test; libpcap keeps it valid until the next read.
  const pcap_pkthdr* aheadHeader = nullptr;
  const std::uint8_t* aheadBytes = nullptr;
  // No further packet: end of file, a capture cut short, or a link type without a record layout.
  bool captureEnded = false;
  std::FILE* captureFile = nullptr;  // the stream libpcap reads, for where it stands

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
