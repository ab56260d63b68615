// k_samples: writes the sample LANdecoder traces (and, with --pcap, the same frames as pcap files).
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "capture.h"
#include "scenarios.h"
#include "trace_file.h"

namespace {

using namespace samples;

// Writes one capture as a trace and, if asked, again as pcap. The network type comes from
// capture.lan, not from the extension, so the caller must pair the two; started and start_unix
// must likewise name the same moment.
void write_trace(const std::filesystem::path& dir, const char* base, const char* extension, const char* title,
                 const char* started, std::uint64_t start_unix, const Capture& capture, bool pcap) {
  const std::filesystem::path trace_path = dir / (std::string(base) + extension);
  LanDecoderWriter trace(trace_path, capture.lan, title, started);
  for (const CapturedFrame& f : capture.frames) trace.write_record(f.bytes.data(), f.stored, f.bytes.size(), f.time_us);
  trace.close();
  if (pcap) {
    PcapWriter out(dir / (std::string(base) + ".pcap"), capture.lan == Lan::Ethernet ? kPcapEthernet : kPcapTokenRing);
    // Trace records carry microseconds since the start, pcap records Unix time in microseconds, so
    // the start is added here: a frame 1.5 s in becomes start_unix * 1000000 + 1500000.
    for (const CapturedFrame& f : capture.frames)
      out.write_record(f.bytes.data(), f.stored, f.bytes.size(), start_unix * 1000000 + f.time_us);
    out.close();
  }
  std::printf("%s: %zu frames, %zu stored as slices\n", trace_path.filename().string().c_str(), capture.frames.size(),
              sliced_count(capture));
  for (std::size_t i = 0; i < capture.frames.size(); ++i)
    if (!capture.frames[i].note.empty()) std::printf("  frame %zu: %s\n", i + 1, capture.frames[i].note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = nullptr;
  bool pcap = false;
  for (int i = 1; i < argc; ++i) {
    // An unknown option or a second directory clears dir and sets argc to 0, which ends the loop
    // and leads to the usage text.
    if (std::strcmp(argv[i], "--pcap") == 0) pcap = true;
    else if (dir == nullptr && argv[i][0] != '-') dir = argv[i];
    else dir = nullptr, argc = 0;
  }
  if (dir == nullptr) {
    std::fprintf(stderr, "usage: k_samples DIR [--pcap]\n");
    return 2;
  }
  // Each capture is built before write_trace opens its files. An exception skips the later traces,
  // while files already finished stay in the directory.
  try {
    const std::filesystem::path out(dir);
    std::filesystem::create_directories(out);
    write_trace(out, "OFFICE", ".ENF", "Office segment, morning", "1997-03-05 09:12:00", kOfficeStartUnix,
                office_trace(), pcap);
    write_trace(out, "OFFICE2", ".ENF", "Office segment, later", "1997-03-05 10:41:30", kOffice2StartUnix,
                office2_trace(), pcap);
    write_trace(out, "CAMPUS", ".TRF", "Campus ring 0x010", "1997-03-06 14:05:00", kCampusStartUnix, campus_trace(),
                pcap);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "k_samples: %s\n", e.what());
    return 1;
  }
  return 0;
}
