// What a watcher sees of the layer-3 decoders: their stage texts and the walks of debug mode.
#include "decode/layer3_watch.h"

#include <algorithm>

#include "decode/header_read.h"

namespace kv::decode {
namespace {

// How far the walk that debug mode shows goes from the header's start, for each header.
constexpr int kIpHeaderWalk = 20;
constexpr int kArpBodyWalk = 28;
constexpr int kArpParameterWalk = 40;
constexpr int kIpxHeaderWalk = 30;
constexpr int kIp6FixedHeader = 40;

// Shows the byte before the header in debug mode; whether the walk after it is watched byte by
// byte is asked again then, since a key read in the pause after the byte may switch debug mode.
bool ShowHeaderStart(const FrameRecord& f, Probe& probe, int h) {
  if (!probe.EveryByte()) return false;
  probe.Byte(h, f.Byte(h - 1));
  return probe.EveryByte();
}

}  // namespace

// Whether the passing texts can be seen is asked once per stage: it changes only between frames.

void ShowIpx(const FrameRecord& f, Probe& probe, int h) {
  const bool watching = probe.Watching();
  if (watching) probe.Stage("IPX Parameters ...");
  if (ShowHeaderStart(f, probe, h)) ShowWalk(f, probe, h + 1, h + kIpxHeaderWalk, false);
  if (watching) probe.Stage(" ");
}

void ShowIpAddresses(const FrameRecord& f, const DecodedFrame& d, Probe& probe, int h) {
  const bool watching = probe.Watching();
  if (IsOn(d.frame.IP_Flag)) {
    if (watching) probe.Stage("IP Addresses ...");
    // Shown from the first byte of the frame.
    if (probe.EveryByte()) ShowWalk(f, probe, 1, h + kIpHeaderWalk, true);
    if (watching) probe.Stage(" ");
  }
  if (IsOn(d.frame.ARP_Flag)) {
    if (watching) probe.Stage("IP Addresses ...");
    if (ShowHeaderStart(f, probe, h)) ShowWalk(f, probe, h + 1, h + kArpBodyWalk, false);
    if (watching) probe.Stage(" ");
  }
}

void ShowIpParameters(const FrameRecord& f, Probe& probe, int h) {
  const bool watching = probe.Watching();
  if (watching) probe.Stage("IP Parameters ...");
  if (ShowHeaderStart(f, probe, h)) ShowWalk(f, probe, h + 1, h + kIpHeaderWalk, false);
  if (watching) probe.Stage(" ");
}

void ShowArpParameters(const FrameRecord& f, Probe& probe, int h) {
  const bool watching = probe.Watching();
  if (watching) probe.Stage("ARP Parameters ...");
  if (ShowHeaderStart(f, probe, h)) ShowWalk(f, probe, h + 1, h + kArpParameterWalk, false);
  if (watching) probe.Stage(" ");
  // The body's addresses, read with the IP addresses, are walked again in debug mode.
  if (probe.EveryByte()) ShowWalk(f, probe, h + 1, h + kArpParameterWalk, false);
}

void ShowIp6(const FrameRecord& f, const DecodedFrame& d, Probe& probe, int h) {
  const bool watching = probe.Watching();
  if (watching) probe.Stage("IPv6 Addresses ...");
  // Shown from the first byte of the frame, as an IPv4 frame's addresses are.
  if (probe.EveryByte()) ShowWalk(f, probe, 1, h + kIp6FixedHeader, true);
  if (watching) probe.Stage(" ");
  if (watching) probe.Stage("IPv6 Parameters ...");
  if (ShowHeaderStart(f, probe, h)) ShowWalk(f, probe, h + 1, h + std::max<int>(d.frame.IP6_HdrLen, kIp6FixedHeader), false);
  if (watching) probe.Stage(" ");
}

}  // namespace kv::decode
