// Capture files of the pcap family (pcap, pcapng) read through libpcap, one packet per frame record.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/frame_record.h"
#include "core/values.h"
#include "trace/trace_observer.h"
#include "trace/trace_source.h"

namespace kv::trace {

// The file's first bytes are a pcap or pcapng magic number (false for a file that cannot be read).
bool IsCaptureFile(const std::string& name);
// The bytes are the start of a file of the pcap family.
bool IsCaptureStart(std::span<const std::uint8_t> first);
// Makes the file open in the trace input's reader, at its start, a capture read through libpcap.
// A file libpcap cannot read is a problem told to the observer, and gives no frame.
void OpenCapture(TraceInput& in, FrameRecord& f, TraceObserver& o);
void CloseCapture(TraceInput& in);
// No further packet; reads the next one ahead to find out.
bool CaptureAtEnd(TraceInput& in);
// Sets the LAN kind from the link type; any other link type is a problem and gives no frame.
void ReadCaptureHeader(TraceInput& in, LanKind& lan, TraceObserver& o);
// libpcap's name of a link type ("EN10MB"), or its number as text when libpcap has none.
std::string LinkTypeName(int linkType);
bool ReadCaptureRecord(TraceInput& in, FrameRecord& f, Switch debug, TraceObserver& o);

}  // namespace kv::trace
