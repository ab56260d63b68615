// The protocol mix of a run: frames and bytes per protocol at each layer, nested as MAC frame type,
// layer 3 under it and layer 4 under that.
#pragma once
#include <array>
#include <cstdint>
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
  // layer-3 text is held as two words.
  struct BranchKey {
    const char* kind = nullptr;
    const char* l4 = nullptr;
    std::uint64_t l3 = 0;
    std::uint32_t sizes = 0;  // of the kind, the layer-4 name and the layer-3 text, its ninth character
    std::uint8_t lan = 0, link = 0;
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

// Counts the frame in the mix; returns its layer-3 protocol's number (0: none).
int CountProtocols(ProtocolMix& mix, LanKind lan, const FrameRecord& f, const DecodedFrame& d);

// A node's frames and bytes with those of everything below it.
TrafficCount NodeTotal(const ProtocolMix& mix, int node);

// The children of a node (-1: the MAC frame types), most frames first (equal counts in the order
// first seen).
std::vector<int> RankedChildren(const ProtocolMix& mix, int node);

}  // namespace kv::stats
