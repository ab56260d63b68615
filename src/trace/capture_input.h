// Capture files of the pcap family (pcap, pcapng) read through libpcap, one packet per frame record.
#pragma once
#include <cstdio>
#include <string>

#include "session/program.h"

namespace kv::trace {

// The file, opened at its start, when its first bytes are a pcap or pcapng magic number;
// nullptr for any other file and for a file that cannot be opened.
std::FILE* OpenIfCapture(const std::string& name);
// Makes the capture file the trace input; libpcap takes the file over. A file libpcap cannot
// read gives a message box and no frame.
void OpenCapture(Program& p, std::FILE* file);
void CloseCapture(Program& p);
// No further packet; reads the next one ahead to find out.
bool CaptureAtEnd(Program& p);
// Sets LanKind from the link type; any other link type gives a message box and no frame.
void ReadCaptureHeader(Program& p);
bool ReadCaptureRecord(Program& p);

}  // namespace kv::trace
