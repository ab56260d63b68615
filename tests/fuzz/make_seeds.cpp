// fuzz_seeds: cuts the sample traces into small seed inputs for the fuzz targets.
// Usage: fuzz_seeds TRACE_DIR OUT_DIR. TRACE_DIR holds the samples as LANdecoder traces and as
// pcap files (k_samples --pcap); OUT_DIR gets one folder per target.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kWindows = 6;          // pieces per trace, spread over it
constexpr std::size_t kRecordsPerWindow = 16;

Bytes ReadFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t Le16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Le32(const Bytes& b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }
void PutLe16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutLe32(Bytes& b, std::uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}

// A file as its header and its records, each as [start, end) in the file.
struct Layout {
  std::size_t headerLength = 0;
  std::vector<std::pair<std::size_t, std::size_t>> records;
};

// LANdecoder: a 98-byte header, then records whose stored length L (bytes 2-3) is 6 short of
// the record's size.
Layout LanDecoderLayout(const Bytes& b) {
  Layout l{98, {}};
  for (std::size_t at = 98; at + 4 <= b.size();) {
    const std::size_t end = at + Le16(b, at + 2) + 6;
    if (end > b.size()) break;
    l.records.emplace_back(at, end);
    at = end;
  }
  return l;
}

// Classic pcap, little-endian: a 24-byte header, then 16-byte packet headers with the captured
// length at bytes 8-11.
Layout PcapLayout(const Bytes& b) {
  Layout l{24, {}};
  for (std::size_t at = 24; at + 16 <= b.size();) {
    const std::size_t end = at + 16 + Le32(b, at + 8);
    if (end > b.size()) break;
    l.records.emplace_back(at, end);
    at = end;
  }
  return l;
}

// The header and the records of window k.
Bytes Window(const Bytes& b, const Layout& l, std::size_t k) {
  Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(l.headerLength));
  if (l.records.empty()) return out;
  const std::size_t first = l.records.size() * k / kWindows;
  for (std::size_t i = first; i < first + kRecordsPerWindow && i < l.records.size(); ++i)
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(l.records[i].first),
               b.begin() + static_cast<std::ptrdiff_t>(l.records[i].second));
  return out;
}

// The packets of a classic pcap piece as pcapng: section header, one interface, enhanced packets.
Bytes ToPcapng(const Bytes& pcap) {
  Bytes out;
  auto block = [&out](std::uint32_t type, const Bytes& body) {
    const std::uint32_t length = static_cast<std::uint32_t>(12 + (body.size() + 3) / 4 * 4);
    PutLe32(out, type);
    PutLe32(out, length);
    out.insert(out.end(), body.begin(), body.end());
    out.resize(out.size() + (4 - body.size() % 4) % 4, 0);
    PutLe32(out, length);
  };
  Bytes shb;
  PutLe32(shb, 0x1A2B3C4D);
  PutLe16(shb, 1);
  PutLe16(shb, 0);
  PutLe32(shb, 0xFFFFFFFF);
  PutLe32(shb, 0xFFFFFFFF);
  block(0x0A0D0D0A, shb);
  Bytes idb;
  PutLe16(idb, Le32(pcap, 20) & 0xFFFF);  // the link type
  PutLe16(idb, 0);
  PutLe32(idb, Le32(pcap, 16));  // the snapshot length
  block(1, idb);
  for (const auto& [start, end] : PcapLayout(pcap).records) {
    const std::uint64_t micros = std::uint64_t{Le32(pcap, start)} * 1000000 + Le32(pcap, start + 4);
    Bytes epb;
    PutLe32(epb, 0);
    PutLe32(epb, static_cast<std::uint32_t>(micros >> 32));
    PutLe32(epb, static_cast<std::uint32_t>(micros));
    PutLe32(epb, Le32(pcap, start + 8));
    PutLe32(epb, Le32(pcap, start + 12));
    epb.insert(epb.end(), pcap.begin() + static_cast<std::ptrdiff_t>(start + 16),
               pcap.begin() + static_cast<std::ptrdiff_t>(end));
    block(6, epb);
  }
  return out;
}

Bytes WithChoice(std::uint8_t choice, const Bytes& trace) {
  Bytes out{choice};
  out.insert(out.end(), trace.begin(), trace.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds TRACE_DIR OUT_DIR\n");
    return 2;
  }
  const fs::path traces(argv[1]), out(argv[2]);
  std::size_t written = 0;
  for (const char* base : {"OFFICE", "OFFICE2", "CAMPUS"}) {
    const std::string lanName = std::string(base) + (std::string(base) == "CAMPUS" ? ".TRF" : ".ENF");
    const Bytes lan = ReadFile(traces / lanName), pcap = ReadFile(traces / (std::string(base) + ".pcap"));
    if (lan.size() < 98 || pcap.size() < 24) {
      std::fprintf(stderr, "fuzz_seeds: %s or its pcap copy is missing in %s\n", lanName.c_str(), argv[1]);
      return 1;
    }
    const Layout lanLayout = LanDecoderLayout(lan), pcapLayout = PcapLayout(pcap);
    for (std::size_t k = 0; k < kWindows; ++k) {
      const std::string name = std::string(base) + "_" + std::to_string(k + 1);
      const Bytes lanPiece = Window(lan, lanLayout, k), pcapPiece = Window(pcap, pcapLayout, k);
      const Bytes pcapngPiece = ToPcapng(pcapPiece);
      WriteFile(out / "trace_reader" / name, lanPiece);
      WriteFile(out / "capture_reader" / (name + "_pcap"), pcapPiece);
      WriteFile(out / "capture_reader" / (name + "_pcapng"), pcapngPiece);
      // Each piece of the batch run with other switches: window k sets bits k and k + 2 only.
      const auto choice = static_cast<std::uint8_t>(1u << k | 1u << (k + 2));
      WriteFile(out / "batch_run" / name, WithChoice(0, lanPiece));
      WriteFile(out / "batch_run" / (name + "_switches"), WithChoice(choice, lanPiece));
      WriteFile(out / "batch_run" / (name + "_pcap"), WithChoice(choice, k % 2 ? pcapngPiece : pcapPiece));
      // The run document's pieces: one of each kind, the switches of the other windows.
      const auto other = static_cast<std::uint8_t>(choice ^ 0xFF);
      WriteFile(out / "run_document" / name, WithChoice(other, lanPiece));
      WriteFile(out / "run_document" / (name + "_pcap"), WithChoice(other, k % 2 ? pcapPiece : pcapngPiece));
      written += 8;
    }
  }
  std::printf("fuzz_seeds: %zu seed inputs in %s\n", written, argv[2]);
  return 0;
}
