// k_samples: writes the sample LANdecoder traces and today's pcapng capture (and, with --pcap, the
// same frames as classic pcap files).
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

// Turns generated captures into files in the directory named on the command line. main checks the
// arguments, creates the directory and passes one Capture at a time to write_trace, or to
// write_modern for the pcapng one. Both walk the frames in stored order, writing f.stored bytes of
// a frame together with its full length, so a cut frame still shows its real size. Frame times are
// microseconds from the start of the capture; the pcap and pcapng writers get them with the Unix
// start time added. An exception from any step ends the run in main's handler.
void write_trace(const std::filesystem::path& dir, const char* base, const char* extension, const char* title,
                 const char* started, std::uint64_t start_unix, const Capture& capture, bool pcap) {
  const std::filesystem::path trace_path = dir / (std::string(base) + extension);
  LanDecoderWriter trace(trace_path, capture.lan, title, started);
  for (const CapturedFrame& f : capture.frames) trace.write_record(f.bytes.data(), f.stored, f.bytes.size(), f.time_us);
  trace.close();
  if (pcap) {
    // Any LAN kind other than Ethernet is labelled Token Ring here, so a new kind needs its own
    // case.
    PcapWriter out(dir / (std::string(base) + ".pcap"), capture.lan == Lan::Ethernet ? kPcapEthernet : kPcapTokenRing);
    for (const CapturedFrame& f : capture.frames)
      out.write_record(f.bytes.data(), f.stored, f.bytes.size(), start_unix * 1000000 + f.time_us);
    out.close();
  }
  std::printf("%s: %zu frames, %zu stored as slices\n", trace_path.filename().string().c_str(), capture.frames.size(),
              sliced_count(capture));
  for (std::size_t i = 0; i < capture.frames.size(); ++i)
    if (!capture.frames[i].note.empty()) std::printf("  frame %zu: %s\n", i + 1, capture.frames[i].note.c_str());
}

// Today's capture is a pcapng file with its two interfaces; with --pcap also a classic pcap file
// (both interfaces are Ethernet, so one link type holds them all).
void write_modern(const std::filesystem::path& dir, const Capture& capture, bool pcap) {
  PcapngWriter out(dir / "MODERN.pcapng", "k_samples");
  // pcapng numbers interfaces in the order they are described, and packets refer to them by that
  // number. trunk0 must stay first (0) and wan0 second (1) to match the interface_id values in the
  // capture.
  out.add_interface(kPcapEthernet, "trunk0", "office switch, VLAN trunk mirror");
  out.add_interface(kPcapEthernet, "wan0", "router uplink to the DSL modem (PPPoE)");
  for (const CapturedFrame& f : capture.frames)
    out.write_packet(f.interface_id, f.bytes.data(), f.stored, f.bytes.size(), kModernStartUnix * 1000000 + f.time_us);
  out.close();
  if (pcap) {
    PcapWriter classic(dir / "MODERN.pcap", kPcapEthernet);
    for (const CapturedFrame& f : capture.frames)
      classic.write_record(f.bytes.data(), f.stored, f.bytes.size(), kModernStartUnix * 1000000 + f.time_us);
    classic.close();
  }
  std::printf("MODERN.pcapng: %zu frames\n", capture.frames.size());
  for (std::size_t i = 0; i < capture.frames.size(); ++i)
    if (!capture.frames[i].note.empty()) std::printf("  frame %zu: %s\n", i + 1, capture.frames[i].note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = nullptr;
  bool pcap = false;
  for (int i = 1; i < argc; ++i) {
    // A second directory or an unknown option clears dir and sets argc to 0, which ends the loop
    // and leads to the usage text. "out extra" takes this path at its second word.
    if (std::strcmp(argv[i], "--pcap") == 0) pcap = true;
    else if (dir == nullptr && argv[i][0] != '-') dir = argv[i];
    else dir = nullptr, argc = 0;
  }
  if (dir == nullptr) {
    std::fprintf(stderr, "usage: k_samples DIR [--pcap]\n");
    return 2;
  }
  try {
    const std::filesystem::path out(dir);
    std::filesystem::create_directories(out);
    // The start is given twice, as text for the trace and as Unix seconds for the pcap copy;
    // change both together.
    write_trace(out, "OFFICE", ".ENF", "Office segment, morning", "1997-03-05 09:12:00", kOfficeStartUnix,
                office_trace(), pcap);
    write_trace(out, "OFFICE2", ".ENF", "Office segment, later", "1997-03-05 10:41:30", kOffice2StartUnix,
                office2_trace(), pcap);
    write_trace(out, "CAMPUS", ".TRF", "Campus ring 0x010", "1997-03-06 14:05:00", kCampusStartUnix, campus_trace(),
                pcap);
    write_modern(out, modern_trace(), pcap);
  } catch (const std::exception& e) {
    // Files finished before the failure stay in the directory. Exit code 1 means a failed run, 2 a
    // wrong command line.
    std::fprintf(stderr, "k_samples: %s\n", e.what());
    return 1;
  }
  return 0;
}
