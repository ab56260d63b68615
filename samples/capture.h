// A capture in the making: frames with their time stamps, put in time order and sliced at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "prng.h"
#include "trace_file.h"

namespace samples {

struct CapturedFrame {
  Micros time_us = 0;
  Bytes bytes;             // the whole frame as it was on the LAN (no FCS)
  std::size_t stored = 0;  // how many of its bytes the trace keeps
  std::string note;        // what makes this frame worth pointing at (e.g. an address conflict)
  bool keep_whole = false;  // never cut by the slice setting
  std::uint32_t interface_id = 0;  // the pcapng interface it was captured on
};

struct Capture {
  Lan lan = Lan::Ethernet;
  std::vector<CapturedFrame> frames;

  void add(Micros time_us, Bytes frame, std::string note = {});
  // A frame the slice setting must leave alone: a cut HTTP header, for one, makes peer analysers
  // misread the rest of the stream.
  void add_whole(Micros time_us, Bytes frame);
};

// Puts the frames in time order (frames with equal times keep the order in which they were added)
// and cuts about `slice_percent` of all frames to one of the `slices` lengths, the way the analyser
// stores frames when its slice setting is on. Only frames longer than the longest slice are cut, so
// ARP and other short frames always stay whole; frames longer than a trace record can hold are
// always cut to the longest slice.
void finish_capture(Capture& capture, Prng& prng, unsigned slice_percent, const std::vector<std::size_t>& slices);

std::size_t sliced_count(const Capture& capture);

}  // namespace samples
