// What a watcher sees of the MAC and source routing decoders: their stage texts and debug walks,
// in the order a person watching sees them.
#include "decode/mac_routing_watch.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "decode/header_read.h"

namespace kv::decode {
namespace {

constexpr int kMacWalkEnd = 20;

// What a watcher sees of the routing field: debug mode counts the designators through positions
// 1, 2, ... of the frame, and the status line tells rings and hops.
void ShowRoutingField(const FrameRecord& f, const DecodedFrame& d, Probe& probe, int stored) {
  for (int i = 1; i <= stored; ++i) {
    if (probe.EveryByte()) probe.Byte(i, f.Byte(i - 1));
    if (probe.EveryByte()) probe.Step();
  }
  if (!probe.Watching()) return;
  if (IsOn(d.frame.SR_Present)) {
    TextBuffer line;
    std::array<char, 24> rings, hops, count;
    probe.Stage(Compose(line, {"Source Routing Information: ", NumberText(rings, stored), " Rings / ",
                               NumberText(hops, std::max(stored - 1, 0)), " Hops (",
                               NumberText(count, d.frame.SR_Hops), ")"}));
  } else {
    Passing(probe, "Source Routing Information: N/A");
  }
}

}  // namespace

void ShowMac(const FrameRecord& f, Probe& probe) {
  Passing(probe, "Reading: MAC Addresses");
  if (probe.EveryByte()) ShowWalk(f, probe, 1, kMacWalkEnd, true);
}

void ShowSourceRouting(const FrameRecord& f, const DecodedFrame& d, Probe& probe, bool routed, int stored) {
  Passing(probe, "Reading: Source Routing Information");
  if (routed)
    ShowRoutingField(f, d, probe, stored);
  else
    Passing(probe, "ETH: No Source Routing.");
}

}  // namespace kv::decode
