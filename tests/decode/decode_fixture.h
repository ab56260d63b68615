// One frame and its decoding records, the decoding stages in frame-loop order with a recorder
// watching them, and frame builders.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "decode/decode.h"
#include "support/recording_observer.h"
#include "support/trace_builder.h"

namespace kv::test {

// The bytes an earlier frame left beyond the slice; a decoder that reads them instead of 0 shows it.
inline constexpr std::uint8_t kLeftover = 0xEE;

struct DecodeFixture {
  FrameRecord frame;
  DecodedFrame decoded;
  LanKind lan = LanKind::Unknown;
  SR_Statistics sr;
  RecordingObserver o;

  DecodedFrame& d() { return decoded; }

  // Resets the record and loads the frame as ReadFrameRecord would: the slice, its frame length
  // (the slice's size by default), and beyond it `leftover`, or without one the earlier frame's bytes.
  void Load(LanKind lanKind, const Bytes& slice, int frameLength = -1,
            std::optional<std::uint8_t> leftover = kLeftover) {
    decode::ResetDecodedFrame(decoded);
    lan = lanKind;
    frame.FrameNumber += 1;
    if (leftover) frame.FrameBytes.fill(*leftover);
    std::copy(slice.begin(), slice.end(), frame.FrameBytes.begin());
    frame.SliceLength = static_cast<int>(slice.size());
    frame.FrameLength = frameLength < 0 ? static_cast<int>(slice.size()) : frameLength;
  }

  // Runs the MAC and source routing decoders only.
  void DecodeLink() { DecodeLink(o); }
  void DecodeLink(Probe& probe) {
    decode::DecodeMac(frame, lan, decoded, probe);
    decode::DecodeSourceRouting(frame, lan, decoded, sr, probe);
  }

  // Every decoding stage, in frame-loop order, told to the recorder or to another probe.
  void DecodeAll() { DecodeAll(o); }
  void DecodeAll(Probe& probe) {
    DecodeLink(probe);
    decode::ResetProtocolFlags(decoded);
    decode::ClassifyDlc(frame, lan, decoded, probe);
    decode::DecodeIpx(frame, decoded, probe);
    decode::DecodeIpAddresses(frame, decoded, probe);
    decode::DecodeIpParameters(frame, decoded, probe);
    decode::DecodeArpParameters(frame, decoded, probe);
    decode::DecodeIp6(frame, decoded, probe);
    decode::FormatAddresses(frame, lan, decoded, probe);
  }

  void Decode(LanKind lanKind, const Bytes& slice, int frameLength = -1,
              std::optional<std::uint8_t> leftover = kLeftover) {
    Load(lanKind, slice, frameLength, leftover);
    DecodeAll();
  }

  // The status text the last stage gave.
  std::string Status() const { return o.LastStage(); }
};

inline const Bytes kStationA = {0x00, 0x00, 0x0C, 0x01, 0x02, 0x03};
inline const Bytes kStationB = {0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C};
inline const Bytes kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A Token Ring frame: AC, FC, destination, source (routing indicator set when a field is given),
// the routing information field, then the payload.
inline Bytes TokenRingFrame(const Bytes& destination, Bytes source, const Bytes& rif, const Bytes& payload) {
  if (!rif.empty()) source[0] |= 0x80;
  return Concat({{0x10, 0x40}, destination, source, rif, payload});
}

// A routing information field: the two control bytes and the designators (ring, bridge).
inline Bytes Rif(std::uint8_t control1, std::uint8_t control2, const std::vector<std::pair<int, int>>& route = {}) {
  Bytes b = {control1, control2};
  for (auto [ring, bridge] : route) {
    b.push_back(static_cast<std::uint8_t>(ring >> 4));
    b.push_back(static_cast<std::uint8_t>((ring & 0x0F) << 4 | (bridge & 0x0F)));
  }
  return b;
}

// An LLC header with SNAP extension (RFC 1042).
inline Bytes Snap(std::uint16_t type, const Bytes& organisation = {0x00, 0x00, 0x00}) {
  return Concat({{0xAA, 0xAA, 0x03}, organisation,
                 {static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type & 0xFF)}});
}

// An IPv4 header of `words` 32-bit words (options zero).
inline Bytes Ipv4(std::uint8_t protocol, const Bytes& source, const Bytes& destination, int words = 5) {
  Bytes h = {static_cast<std::uint8_t>(0x40 | words), 0x00, 0x00, 0x28, 0x12, 0x34, 0x40, 0x00, 0x40, protocol,
             0xAB, 0xCD};
  h = Concat({h, source, destination});
  h.resize(static_cast<std::size_t>(words * 4), 0);
  return h;
}

// An ARP body for Ethernet hardware and IP addresses (RFC 826).
inline Bytes Arp(std::uint16_t operation, const Bytes& senderHw, const Bytes& senderIp, const Bytes& targetHw,
                 const Bytes& targetIp) {
  return Concat({{0x00, 0x01, 0x08, 0x00, 0x06, 0x04, static_cast<std::uint8_t>(operation >> 8),
                  static_cast<std::uint8_t>(operation & 0xFF)},
                 senderHw, senderIp, targetHw, targetIp});
}

// An IPX header of 30 bytes.
inline Bytes Ipx(std::uint8_t type, const Bytes& destNet, const Bytes& destNode, const Bytes& srcNet,
                 const Bytes& srcNode) {
  return Concat({{0xFF, 0xFF, 0x00, 0x1E, 0x00, type}, destNet, destNode, {0x04, 0x52}, srcNet, srcNode,
                 {0x40, 0x05}});
}

}  // namespace kv::test
