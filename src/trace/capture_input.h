// Capture files of the pcap family (pcap, pcapng), one packet per frame record: opened by libpcap,
// their packets read by libpcap or, for a plain classic pcap file, straight from the reader.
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
// Makes the file open in the trace input's reader, at its start, a capture opened by libpcap.
// A file libpcap cannot read is a problem told to the observer, and gives no frame. The records
// of a classic pcap file of version 2.4 and a link type with a LAN kind are read here, as
// libpcap would read them: the same packets, lengths and time stamps, and the same end.
void OpenCapture(TraceInput& in, FrameRecord& f, TraceObserver& o);
void CloseCapture(TraceInput& in);
// Reads the next packet ahead; false when there is none.
bool TakeNextPacket(TraceInput& in);
// No further packet; reads the next one ahead to find out.
inline bool CaptureAtEnd(TraceInput& in) { return !in.ahead && (in.captureEnded || !TakeNextPacket(in)); }
// Sets the LAN kind from the link type; any other link type is a problem and gives no frame.
void ReadCaptureHeader(TraceInput& in, LanKind& lan, TraceObserver& o);
// libpcap's name of a link type ("EN10MB"), or its number as text when libpcap has none.
std::string LinkTypeName(int linkType);
// ReadFrameRecord for a capture.
bool ReadCaptureRecord(TraceInput& in, FrameRecord& f, Switch debug, TraceObserver& o);

}  // namespace kv::trace
