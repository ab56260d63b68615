// A capture read to its end as the frame loop reads it, once with every record read by libpcap and
// once as the program reads it (a plain classic pcap file's records by its own source, straight
// from the file), so that the two can be compared frame by frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/values.h"
#include "trace/trace_source.h"

namespace kv::fuzz {

struct CaptureFrame {
  std::int32_t number = 0, frameLength = 0, sliceLength = 0;
  std::vector<std::uint8_t> stored;  // the bytes the decoders can see
  std::int64_t time = 0;             // the frame's time stamp as the run keeps it
  double share = 0;                  // of the file read after the frame
  std::string told;                  // what the observer heard while the frame was read
};

struct CaptureRead {
  bool direct = false;  // the records were read straight from the file, by the classic pcap source
  // A gzip stream: libpcap's stream reads ahead of the frames, so the share of the file read, a
  // progress figure, is not compared.
  bool compressed = false;
  std::vector<CaptureFrame> frames;
  // Empty, or which frame's bytes changed after it was read (the reader read on, the record was
  // copied, the file was closed).
  std::string lost;
  // After the last frame: the end test, what the observer heard, and the trace's results.
  bool atEnd = false;
  std::string told;
  double share = 0;
  int runTimeError = 0;  // the code of a run-time error that ended the reading
  LanKind lan = LanKind::Unknown;
  std::int64_t frameCount = 0, bytes = 0;
  bool cutShort = false, timed = false;
  std::string problem;
  TraceFormat format = TraceFormat::Unknown;
  int dataLink = -1;
  std::int64_t firstTime = 0, lastTime = 0;
};

// Reads the file in the current directory as the frame loop does; `watching` is what the
// observer answers when asked whether it watches the passing stages.
CaptureRead ReadCaptureOneWay(const std::string& name, bool throughLibpcap, Switch debug, bool watching);
// The first difference between the two ways of reading the file; empty when there is none.
std::string CaptureWaysDiffer(const CaptureRead& libpcap, const CaptureRead& program);
std::string CaptureWaysDiffer(const std::string& name, Switch debug, bool watching);

}  // namespace kv::fuzz
