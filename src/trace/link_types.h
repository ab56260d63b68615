// The link types of captures that are decoded: the frame's link layer and the run's LAN kind.
#pragma once
#include <pcap/dlt.h>

#include <cstdint>

#include "core/values.h"

namespace kv::trace {

// How the frames of one link type are read; `decoded` false for every link type not listed.
struct LinkTypeUse {
  bool decoded = false;
  LinkLayer link = LinkLayer::Lan;
  LanKind lan = LanKind::Unknown;
};

// By libpcap's DLT number. Frames of link layers without a LAN header are counted as Ethernet
// frames: a Linux cooked header names an Ethernet sender, and the other two have no MAC layer.
constexpr LinkTypeUse UseOfLinkType(int dlt) {
  switch (dlt) {
    case 1: return {true, LinkLayer::Lan, LanKind::Ethernet};
    case 6: return {true, LinkLayer::Lan, LanKind::TokenRing};
    case 0: return {true, LinkLayer::BsdNull, LanKind::Ethernet};
    case 108: return {true, LinkLayer::BsdLoop, LanKind::Ethernet};
    case 12:   // DLT_RAW on most systems, and in files written on them
    case 14:   // DLT_RAW on OpenBSD, and in files written there
    case 101:  // LINKTYPE_RAW, as a file writes it
    case 228:  // IPv4 only
    case 229:  // IPv6 only
      return {true, LinkLayer::RawIp, LanKind::Ethernet};
    case 113: return {true, LinkLayer::LinuxCooked, LanKind::Ethernet};
    case 276: return {true, LinkLayer::LinuxCooked2, LanKind::Ethernet};
    default: break;
  }
  return {};
}

// The frame has no MAC addresses at all (a cooked header has the sender's).
constexpr bool HasNoMac(LinkLayer link) {
  return link == LinkLayer::BsdNull || link == LinkLayer::BsdLoop || link == LinkLayer::RawIp;
}

// A link type as a pcapng file writes it (LINKTYPE_) as libpcap's DLT number: they differ only
// for raw IP, of the link types decoded.
constexpr int DltOfLinkType(int linkType) { return linkType == 101 ? DLT_RAW : linkType; }

}  // namespace kv::trace
