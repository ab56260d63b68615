// The protocol mix of a run: frames and bytes per protocol at each layer, nested as MAC frame type,
// layer 3 under it and layer 4 under that.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/frame_record.h"
#include "decode/decoded_frame.h"
#include "stats/hash_index.h"

namespace kv::stats {

struct TrafficCount {
  std::int64_t frames = 0;
  std::int64_t bytes = 0;
  void Add(std::int64_t length) {
    ++frames;
    bytes += length;
  }
  void Add(const TrafficCount& c) {
    frames += c.frames;
    bytes += c.bytes;
  }
};

// One protocol of the mix at its place in the hierarchy.
struct ProtocolNode {
  std::string name;
  int parent = -1;  // -1: a MAC frame type
  int layer3 = 0;   // the run's layer-3 protocol (index in ProtocolMix::layer3); 0 for a MAC frame type
  TrafficCount own;  // the frames whose deepest named protocol this is
  std::vector<int> children;  // in the order first seen
};

// The frames of a run by protocol. A frame counts at every level of its branch: its MAC frame type,
// its layer-3 protocol (when it names one) and its layer-4 protocol (when it names one); a parent's
// frames may be more than its children's, as in a peer's protocol hierarchy.
struct ProtocolMix {
  std::vector<ProtocolNode> nodes;
  std::vector<int> top;  // the MAC frame types in the order first seen
  // The layer-3 protocol names of the run by number; 0 is "(none)", the frames without one.
  std::vector<std::string> layer3{"(none)"};

  // Every branch met, so that a frame like an earlier one is counted without a search of the
  // names: found by a hash of its key, then the key compared whole. The DLC kind and the layer-4
  // name are views into the decoders' name tables, so their places stand for their texts; the
  // layer-3 text is held as its first eight characters and, among the facts, its ninth.
  struct BranchKey {
    std::uint64_t kind = 0;   // the place of the DLC kind's text
    std::uint64_t l4 = 0;     // the place of the layer-4 name
    std::uint64_t l3 = 0;     // the layer-3 text's first eight characters, the rest zero
    std::uint64_t facts = 0;  // the sizes of the three texts, the ninth character, the LAN and the link
    bool operator==(const BranchKey&) const = default;
  };
  struct Branch {
    BranchKey key;
    int leaf = -1;
  };
  std::vector<Branch> branches;
  HashIndex<std::uint32_t> branchIndex;  // branch numbers from 1
};

// The name of a MAC frame type: "Ethernet II", "raw 802.3", "802.2", "SNAP", "Token Ring", and for
// links without a LAN MAC header "Loopback", "Raw IP", "Linux cooked"; "other" for an Ethernet
// frame that none of the rules classified.
std::string_view FrameTypeName(std::uint8_t frameType);

// The key of the frame's branch and its hash.
inline ProtocolMix::BranchKey BranchKeyOf(LanKind lan, const FrameRecord& f, const DecodedFrame& d) {
  const FixedText<9>& l3 = d.frame.L3_Protocol;
  ProtocolMix::BranchKey key;
  std::memcpy(&key.l3, l3.data(), 8);
  // Only the text's own characters: the rest of the buffer is left over from earlier texts.
  if (l3.size() < 8) key.l3 &= (std::uint64_t{1} << (8 * l3.size())) - 1;
  const std::uint64_t ninth = l3.size() == 9 ? static_cast<std::uint8_t>(l3.data()[8]) : 0;
  key.kind = reinterpret_cast<std::uintptr_t>(d.frame.DLC_Kind.data());
  key.l4 = reinterpret_cast<std::uintptr_t>(d.frame.L4_Protocol.data());
  key.facts = (d.frame.DLC_Kind.size() & 0xFF) | (d.frame.L4_Protocol.size() & 0xFF) << 8 | l3.size() << 16 |
              ninth << 24 | std::uint64_t{static_cast<std::uint8_t>(lan)} << 32 |
              std::uint64_t{static_cast<std::uint8_t>(f.Link)} << 40;
  return key;
}
inline std::uint64_t BranchHash(const ProtocolMix::BranchKey& k) {
  return Mum((k.kind ^ k.l4 << 20) ^ 0xA0761D6478BD642FULL, (k.l3 + k.facts) ^ 0xE7037ED1A0B428DBULL);
}

// The leaf of a branch not met before, with the nodes it needs made.
int AddBranch(ProtocolMix& mix, const ProtocolMix::BranchKey& key, std::uint64_t hash, LanKind lan,
              const FrameRecord& f, const DecodedFrame& d);

// Counts the frame in the mix; returns its layer-3 protocol's number (0: none).
inline int CountProtocols(ProtocolMix& mix, LanKind lan, const FrameRecord& f, const DecodedFrame& d) {
  const ProtocolMix::BranchKey key = BranchKeyOf(lan, f, d);
  const std::uint64_t hash = BranchHash(key);
  const std::uint32_t* number =
      mix.branchIndex.Find(hash, [&](std::uint32_t n) { return mix.branches[n - 1].key == key; });
  const int leaf = number ? mix.branches[*number - 1].leaf : AddBranch(mix, key, hash, lan, f, d);
  ProtocolNode& node = mix.nodes[static_cast<std::size_t>(leaf)];
  node.own.Add(f.FrameLength);
  return node.layer3;
}

// A node's frames and bytes with those of everything below it.
TrafficCount NodeTotal(const ProtocolMix& mix, int node);

// The children of a node (-1: the MAC frame types), most frames first (equal counts in the order
// first seen).
std::vector<int> RankedChildren(const ProtocolMix& mix, int node);

}  // namespace kv::stats
