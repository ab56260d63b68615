// Capture files of the pcap family (pcap, pcapng): how they are recognised, and the frame source
// chosen for one when it is opened.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/frame_record.h"
#include "platform/byte_reader.h"
#include "trace/frame_source.h"
#include "trace/trace_observer.h"

namespace kv::trace {

// How a classic pcap file's records are read: straight from the file, or by libpcap as every
// other capture's (to compare the two ways).
enum class PcapRecords : std::uint8_t { Direct, ThroughLibpcap };

// The file's first bytes, after inflating a compressed file's, are a pcap or pcapng magic number
// (false for a file that cannot be read).
bool IsCaptureFile(const std::string& name);
// The bytes are the start of a file of the pcap family.
bool IsCaptureStart(std::span<const std::uint8_t> first);
// libpcap's name of a link type ("EN10MB"), or its number as text when libpcap has none.
std::string LinkTypeName(int linkType);
// The source for the capture open in `file`, at its start. A pcapng file is read block by block.
// Of a classic pcap file libpcap decides all about the file header; the records of version 2.4
// and a link type decoded are read straight from the file (unless `records` says otherwise), all
// others by libpcap. A file that cannot be read is a problem told to the observer, and gives no
// frame.
std::unique_ptr<FrameSource> OpenCaptureSource(platform::ByteReader& file, const std::string& name, PcapRecords records,
                                               FrameRecord& f, TraceObserver& o);

}  // namespace kv::trace
