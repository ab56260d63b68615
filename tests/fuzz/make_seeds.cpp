// fuzz_seeds: cuts the sample traces into small seed inputs for the fuzz targets.
// Usage: fuzz_seeds TRACE_DIR OUT_DIR. TRACE_DIR holds the samples as LANdecoder traces, as pcap
// files and today's capture as pcapng (k_samples --pcap); OUT_DIR gets one folder per target.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zlib.h>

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

// pcapng: the section header and interface blocks, then the enhanced packet blocks (type 6).
Layout PcapngLayout(const Bytes& b) {
  Layout l;
  for (std::size_t at = 0; at + 12 <= b.size();) {
    const std::size_t end = at + Le32(b, at + 4);
    if (end > b.size() || end <= at) break;
    if (Le32(b, at) == 6) l.records.emplace_back(at, end);
    else if (l.records.empty()) l.headerLength = end;
    at = end;
  }
  return l;
}

// The header and `count` records from record `first` on.
Bytes Stretch(const Bytes& b, const Layout& l, std::size_t first, std::size_t count) {
  Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(l.headerLength));
  for (std::size_t i = first; i < first + count && i < l.records.size(); ++i)
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(l.records[i].first),
               b.begin() + static_cast<std::ptrdiff_t>(l.records[i].second));
  return out;
}

Bytes Gzipped(const Bytes& in) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};  // 16: a gzip wrapper
  Bytes out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// An Ethernet frame's network-layer packet behind its tags, or nothing for another type.
Bytes NetworkPacket(const Bytes& frame, std::uint16_t& type) {
  std::size_t at = 12;
  auto typeAt = [&frame](std::size_t i) { return static_cast<std::uint16_t>(frame[i] << 8 | frame[i + 1]); };
  while (at + 2 <= frame.size() && (typeAt(at) == 0x8100 || typeAt(at) == 0x88A8 || typeAt(at) == 0x9100)) at += 4;
  if (at + 2 > frame.size()) return {};
  type = typeAt(at);
  if (type != 0x0800 && type != 0x86DD) return {};
  return Bytes(frame.begin() + static_cast<std::ptrdiff_t>(at + 2), frame.end());
}

// The link header that a link type puts in front of an IPv4 or IPv6 packet from `source`.
Bytes LinkHeader(std::uint32_t linkType, std::uint16_t type, const std::uint8_t* source) {
  const bool v6 = type == 0x86DD;
  Bytes h;
  auto be16 = [&h](std::uint32_t v) {
    h.push_back(static_cast<std::uint8_t>(v >> 8));
    h.push_back(static_cast<std::uint8_t>(v));
  };
  switch (linkType) {
    case 0:  // BSD loopback: the address family in the writer's byte order
      PutLe32(h, v6 ? 24 : 2);
      break;
    case 108:  // OpenBSD loopback: the family in network order
      be16(0);
      be16(v6 ? 24 : 2);
      break;
    case 113:  // Linux cooked: packet type, ARPHRD_ETHER, address length, address, protocol
      be16(0);
      be16(1);
      be16(6);
      h.insert(h.end(), source, source + 6);
      be16(0);
      be16(type);
      break;
    case 276:  // Linux cooked v2: protocol, reserved, interface index, ARPHRD_ETHER, packet type,
               // address length, address
      be16(type);
      be16(0);
      be16(0);
      be16(2);
      be16(1);
      h.push_back(0);
      h.push_back(6);
      h.insert(h.end(), source, source + 6);
      be16(0);
      break;
    default:  // raw IP
      break;
  }
  return h;
}

// A classic pcap piece of Ethernet frames as the IP packets in it under another link type.
Bytes Relinked(const Bytes& pcap, std::uint32_t linkType) {
  Bytes out(pcap.begin(), pcap.begin() + 20);
  PutLe32(out, linkType);
  for (const auto& [start, end] : PcapLayout(pcap).records) {
    const Bytes frame(pcap.begin() + static_cast<std::ptrdiff_t>(start + 16), pcap.begin() + static_cast<std::ptrdiff_t>(end));
    std::uint16_t type = 0;
    const Bytes packet = frame.size() >= 14 ? NetworkPacket(frame, type) : Bytes{};
    if (packet.empty()) continue;
    Bytes record = LinkHeader(linkType, type, frame.data() + 6);
    record.insert(record.end(), packet.begin(), packet.end());
    out.insert(out.end(), pcap.begin() + static_cast<std::ptrdiff_t>(start), pcap.begin() + static_cast<std::ptrdiff_t>(start + 8));
    PutLe32(out, static_cast<std::uint32_t>(record.size()));
    PutLe32(out, static_cast<std::uint32_t>(Le32(pcap, start + 12) - frame.size() + record.size()));
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

// pcapng with two interfaces of two link types: the pcap piece's packets alternate between the
// Ethernet interface and a raw IP one.
Bytes MixedPcapng(const Bytes& pcap) {
  const Bytes ethernet = ToPcapng(pcap), raw = ToPcapng(Relinked(pcap, 101));
  const Layout e = PcapngLayout(ethernet), r = PcapngLayout(raw);
  Bytes out(ethernet.begin(), ethernet.begin() + static_cast<std::ptrdiff_t>(e.headerLength));
  const std::size_t shb = Le32(raw, 4);  // the raw copy's interface block follows its section header
  out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(shb),
             raw.begin() + static_cast<std::ptrdiff_t>(r.headerLength));
  for (std::size_t i = 0; i < e.records.size(); ++i) {
    const bool second = i % 2 == 1 && i / 2 < r.records.size();
    const auto [start, end] = second ? r.records[i / 2] : e.records[i];
    const Bytes& from = second ? raw : ethernet;
    const std::size_t at = out.size();
    out.insert(out.end(), from.begin() + static_cast<std::ptrdiff_t>(start), from.begin() + static_cast<std::ptrdiff_t>(end));
    if (second) out[at + 8] = 1;  // interface 1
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
  // Today's capture: tags, QinQ, IPv6 with extension headers and fragments, PPPoE, and a pcapng file
  // with two interfaces; stretches picked where those frames are (router advertisement and PPPoE
  // discovery, a booting PC's ND and ARP probes, the fragments, resets and the QinQ stretch, bulk
  // TCP over IPv6, the end of the PPPoE session).
  const Bytes modern = ReadFile(traces / "MODERN.pcapng"), modernPcap = ReadFile(traces / "MODERN.pcap");
  if (modern.size() < 28 || modernPcap.size() < 24) {
    std::fprintf(stderr, "fuzz_seeds: MODERN.pcapng or its pcap copy is missing in %s\n", argv[1]);
    return 1;
  }
  const Layout modernLayout = PcapngLayout(modern), modernPcapLayout = PcapLayout(modernPcap);
  const std::size_t starts[] = {0, 24, 84, 952, 1100, modernLayout.records.size() - kRecordsPerWindow};
  for (std::size_t k = 0; k < std::size(starts); ++k) {
    const std::string name = "MODERN_" + std::to_string(k + 1);
    const Bytes piece = Stretch(modern, modernLayout, starts[k], kRecordsPerWindow);
    const Bytes pcapPiece = Stretch(modernPcap, modernPcapLayout, starts[k], kRecordsPerWindow);
    WriteFile(out / "capture_reader" / name, piece);
    WriteFile(out / "batch_run" / name, WithChoice(static_cast<std::uint8_t>(1u << k), piece));
    WriteFile(out / "run_document" / name, WithChoice(static_cast<std::uint8_t>(~(1u << k)), piece));
    written += 3;
    if (k % 2 == 0) continue;
    // Every other stretch under the link types without an Ethernet header, and as pcapng with an
    // Ethernet and a raw IP interface.
    const std::uint32_t linkTypes[] = {101, 113, 276, 0, 108};
    for (std::uint32_t link : linkTypes) {
      const std::string linked = name + "_link" + std::to_string(link);
      const Bytes relinked = Relinked(pcapPiece, link);
      WriteFile(out / "capture_reader" / linked, relinked);
      WriteFile(out / "batch_run" / linked, WithChoice(0, relinked));
      written += 2;
    }
    const Bytes mixed = MixedPcapng(pcapPiece);
    WriteFile(out / "capture_reader" / (name + "_mixed"), mixed);
    WriteFile(out / "run_document" / (name + "_mixed"), WithChoice(0, mixed));
    written += 2;
  }

  // Compressed inputs: a gzip stream of a LANdecoder trace, a pcap and a pcapng file.
  const Bytes office = ReadFile(traces / "OFFICE.ENF"), officePcap = ReadFile(traces / "OFFICE.pcap");
  const Bytes lanPiece = Window(office, LanDecoderLayout(office), 1);
  const Bytes pcapPiece = Window(officePcap, PcapLayout(officePcap), 2);
  const Bytes modernPiece = Stretch(modern, modernLayout, 24, kRecordsPerWindow);
  for (const auto& [name, piece] : {std::pair{"OFFICE_ENF", lanPiece}, std::pair{"OFFICE_pcap", pcapPiece},
                                    std::pair{"MODERN_pcapng", modernPiece}}) {
    const Bytes gz = Gzipped(piece);
    const std::string base = std::string(name) + "_gz";
    if (std::string_view(name) == "OFFICE_ENF") WriteFile(out / "trace_reader" / base, gz);
    else WriteFile(out / "capture_reader" / base, gz);
    WriteFile(out / "batch_run" / base, WithChoice(0x04, gz));
    WriteFile(out / "run_document" / base, WithChoice(0x10, gz));
    written += 3;
  }
  std::printf("fuzz_seeds: %zu seed inputs in %s\n", written, argv[2]);
  return 0;
}
