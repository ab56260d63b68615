// Capture files of the pcap family (pcap, pcapng) read through libpcap, one packet per frame record.
#pragma once
#include <cstdio>
#include <string>

#include "core/frame_record.h"
#include "core/values.h"
#include "trace/trace_observer.h"
#include "trace/trace_source.h"

namespace kv::trace {

// The file, opened at its start, when its first bytes are a pcap or pcapng magic number;
// nullptr for any other file and for a file that cannot be opened.
std::FILE* OpenIfCapture(const std::string& name);
// Makes the capture file the trace input; libpcap takes the file over. A file libpcap cannot
// read is a problem told to the observer, and gives no frame.
void OpenCapture(TraceInput& in, FrameRecord& f, std::FILE* file, TraceObserver& o);
void CloseCapture(TraceInput& in);
// No further packet; reads the next one ahead to find out.
bool CaptureAtEnd(TraceInput& in);
// Sets the LAN kind from the link type; any other link type is a problem and gives no frame.
void ReadCaptureHeader(TraceInput& in, LanKind& lan, TraceObserver& o);
// libpcap's name of a link type ("EN10MB"), or its number as text when libpcap has none.
std::string LinkTypeName(int linkType);
bool ReadCaptureRecord(TraceInput& in, FrameRecord& f, Switch debug, TraceObserver& o);

}  // namespace kv::trace
