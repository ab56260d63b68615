// The protocol mix: each frame's branch (MAC frame type, layer 3, layer 4) found once and counted.
#include "stats/protocol_mix.h"

#include <algorithm>

namespace kv::stats {
namespace {

// The values index kFrameTypeNames, so a new type needs its name at the same position. kOther has
// to stay last: the size check and FrameTypeName both take it as the upper bound.
enum FrameType : std::uint8_t { kEthernetII, kRaw8023, kLlc, kSnap, kTokenRing, kLoopback, kRawIp, kCooked, kOther };

constexpr std::string_view kFrameTypeNames[] = {"Ethernet II", "raw 802.3", "802.2",        "SNAP", "Token Ring",
                                                "Loopback",    "Raw IP",    "Linux cooked", "other"};
static_assert(std::size(kFrameTypeNames) == kOther + 1);

// The link layer decides first, then the LAN, and the DLC kind last, so an LLC or SNAP frame on
// Token Ring counts as Token Ring and not as 802.2 or SNAP.
FrameType FrameTypeOf(LanKind lan, const FrameRecord& f, const DecodedFrame& d) {
  switch (f.Link) {
    case LinkLayer::BsdNull:
    case LinkLayer::BsdLoop: return kLoopback;
    case LinkLayer::RawIp: return kRawIp;
    case LinkLayer::LinuxCooked:
    case LinkLayer::LinuxCooked2: return kCooked;
    case LinkLayer::Lan: break;
  }
  if (lan == LanKind::TokenRing) return kTokenRing;
  const std::string_view kind = d.frame.DLC_Kind;
  if (kind == "EtherType" || kind == "PPPoE") return kEthernetII;
  if (kind == "LLC") return kLlc;
  if (kind == "LLC_SNAP") return kSnap;
  if (kind == "Novell") return kRaw8023;
  return kOther;
}

// A protocol text that names a protocol: "?" and an empty text name none.
bool Names(std::string_view text) { return !text.empty() && text != "?"; }

// Finds `name` among the children of `parent` (-1: the top level) or appends a node for it.
// `layer3` is stored only in a new node; an existing one keeps its own.
int Child(ProtocolMix& mix, int parent, std::string_view name, int layer3) {
  std::vector<int>& siblings = parent < 0 ? mix.top : mix.nodes[static_cast<std::size_t>(parent)].children;
  for (const int k : siblings)
    if (mix.nodes[static_cast<std::size_t>(k)].name == name) return k;
  const int k = static_cast<int>(mix.nodes.size());
  mix.nodes.push_back({std::string(name), parent, layer3, {}, {}});
  // `siblings` may point into a node that push_back moved.
  (parent < 0 ? mix.top : mix.nodes[static_cast<std::size_t>(parent)].children).push_back(k);
  return k;
}

// The search starts at 1, so a protocol text can never match the "(none)" entry at 0. The number
// belongs to the name, not the node: the same layer 3 under Ethernet II and under SNAP gives two
// nodes with one number.
int Layer3Number(ProtocolMix& mix, std::string_view name) {
  for (std::size_t k = 1; k < mix.layer3.size(); ++k)
    if (mix.layer3[k] == name) return static_cast<int>(k);
  mix.layer3.emplace_back(name);
  return static_cast<int>(mix.layer3.size() - 1);
}

// The deepest node of the frame's branch, made when it is new.
int FindLeaf(ProtocolMix& mix, std::uint8_t frameType, std::string_view l3, std::string_view l4) {
  int node = Child(mix, -1, kFrameTypeNames[frameType], 0);
  if (!Names(l3)) return node;
  node = Child(mix, node, l3, Layer3Number(mix, l3));
  if (!Names(l4)) return node;
  // The layer-4 node inherits its parent's layer-3 number, because CountProtocols reads that
  // number from the leaf alone.
  return Child(mix, node, l4, mix.nodes[static_cast<std::size_t>(node)].layer3);
}

}  // namespace

std::string_view FrameTypeName(std::uint8_t frameType) {
  return frameType <= kOther ? kFrameTypeNames[frameType] : kFrameTypeNames[kOther];
}

// Runs once for each new key. Several keys may share a leaf: "EtherType" and "PPPoE" frames with
// equal layer-3 and layer-4 names both end at the same node under Ethernet II.
int AddBranch(ProtocolMix& mix, const ProtocolMix::BranchKey& key, std::uint64_t hash, LanKind lan,
              const FrameRecord& f, const DecodedFrame& d) {
  const int leaf = FindLeaf(mix, FrameTypeOf(lan, f, d), d.frame.L3_Protocol, d.frame.L4_Protocol);
  mix.branches.push_back({key, leaf});
  // The size after the push is the branch's position plus one, which CountProtocols undoes with n
  // - 1.
  mix.branchIndex.Insert(hash, static_cast<std::uint32_t>(mix.branches.size()));
  return leaf;
}

// A frame is added only to its leaf's own count, so the totals are summed here on demand: a node
// with 2 frames of its own and children totalling 3 and 5 gives 10.
TrafficCount NodeTotal(const ProtocolMix& mix, int node) {
  const ProtocolNode& n = mix.nodes[static_cast<std::size_t>(node)];
  TrafficCount total = n.own;
  for (const int k : n.children) total.Add(NodeTotal(mix, k));
  return total;
}

std::vector<int> RankedChildren(const ProtocolMix& mix, int node) {
  std::vector<int> ranked = node < 0 ? mix.top : mix.nodes[static_cast<std::size_t>(node)].children;
  // Indexed by node number, so each child's subtree is summed once before the sort and not again
  // in every comparison.
  std::vector<std::int64_t> frames(mix.nodes.size());
  for (const int k : ranked) frames[static_cast<std::size_t>(k)] = NodeTotal(mix, k).frames;
  std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) {
    return frames[static_cast<std::size_t>(a)] > frames[static_cast<std::size_t>(b)];
  });
  return ranked;
}

}  // namespace kv::stats
