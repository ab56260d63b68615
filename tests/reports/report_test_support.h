// Helpers of the report tests: a program in a temporary directory, line splitting, frame bytes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/harness.h"
#include "support/program_steps.h"
#include "support/trace_builder.h"

namespace kv::test {

// A program whose command line named a trace file (by default T.ENF, an empty Ethernet trace)
// in a fresh directory.
struct ReportProgram {
  explicit ReportProgram(std::vector<std::string> extraArgs = {}, const std::string& traceName = "T.ENF",
                         const Bytes& trace = TraceBuilder('e').bytes()) {
    dir.Write(traceName, trace);
    std::vector<std::string> args{traceName};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    fixture = std::make_unique<ProgramFixture>(args);
  }
  Program& p() { return fixture->p(); }
  TempDir dir;
  std::unique_ptr<ProgramFixture> fixture;
};

// The lines of a file, each without its CR LF; a last line without CR LF is kept as it is.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (const std::string& l : Lines(text)) n += l == line ? 1 : 0;
  return n;
}

inline Bytes U16(unsigned v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)}; }

inline const Bytes kBroadcast = Repeat(0xFF, 6);

// IPv4 header (20 bytes) with the given protocol, then the payload.
inline Bytes Ipv4(std::uint8_t protocol, const Bytes& source, const Bytes& destination, std::size_t payload = 20) {
  return Concat({{0x45, 0x00}, U16(static_cast<unsigned>(20 + payload)), {0x12, 0x34, 0x00, 0x00, 0x40, protocol, 0, 0},
                 source, destination, Repeat(0, payload)});
}

// ARP body for Ethernet hardware and IP addresses (RFC 826).
inline Bytes ArpBody(std::uint8_t operation, const Bytes& senderHw, const Bytes& senderIp, const Bytes& targetHw,
                     const Bytes& targetIp) {
  return Concat({{0x00, 0x01, 0x08, 0x00, 0x06, 0x04, 0x00, operation}, senderHw, senderIp, targetHw, targetIp});
}

// IPX header (30 bytes), then a few payload bytes.
inline Bytes IpxHeader(std::uint8_t packetType, const Bytes& destinNet, const Bytes& destinNode,
                       const Bytes& sourceNet, const Bytes& sourceNode) {
  return Concat({{0xFF, 0xFF, 0x00, 0x28, 0x00, packetType}, destinNet, destinNode, {0x04, 0x51}, sourceNet, sourceNode,
                 {0x40, 0x03}, Repeat(0, 10)});
}

inline Bytes Llc(std::uint8_t dsap, std::uint8_t ssap) { return {dsap, ssap, 0x03}; }
inline Bytes Snap(unsigned type) { return Concat({{0xAA, 0xAA, 0x03, 0x00, 0x00, 0x00}, U16(type)}); }

// 802.3 frame: the length field counts the bytes after it; padded to 60 bytes.
inline Bytes Ieee8023Frame(const Bytes& destination, const Bytes& source, const Bytes& body) {
  return EthernetFrame(destination, source, static_cast<std::uint16_t>(body.size()), body);
}

// Token Ring frame: AC, FC, addresses, routing information (the indicator bit set when there is
// any), then the LLC part.
inline Bytes TokenRingFrame(const Bytes& destination, Bytes source, const Bytes& routing, const Bytes& body) {
  if (!routing.empty()) source[0] = static_cast<std::uint8_t>(source[0] | 0x80);
  return Concat({{0x10, 0x40}, destination, source, routing, body});
}

}  // namespace kv::test
