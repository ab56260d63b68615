// The decoded frame record's stages: its reset and the address texts.
#include "decode/decode.h"

#include "core/address_text.h"

namespace kv::decode {

// The fields every frame starts afresh, copied from a fresh record made once; the kept fields stay
// and the texts are rebuilt by FormatAddresses.
void ResetDecodedFrame(DecodedFrame& d) {
  static constexpr FrameFields kFresh{};
  d.frame = kFresh;
}

namespace {

// The MAC texts of addresses that the slice does not hold at the LAN kind's places, emptied; an
// Ethernet frame too short for a source address has none.
template <LanKind kLan>
void ClearAbsentMacTexts(const FrameRecord& f, DecodedFrame& d) {
  constexpr MacLayout at = LayoutOf(kLan);
  if (!f.Holds(at.destination, at.destination + 6)) d.texts.MAC_DestinText.clear();
  if (!f.Holds(at.source, at.source + 6) || (kLan == LanKind::Ethernet && d.frame.MAC_HdrLen < 12))
    d.texts.MAC_SourceText.clear();
}

}  // namespace

void FormatAddresses(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe) {
  // Each text is built octet by octet; in debug mode ESC is checked after every octet.
  AssignMacText(d.texts.MAC_DestinText, d.kept.MAC_Destin);
  AssignMacText(d.texts.MAC_SourceText, d.kept.MAC_Source);
  // The texts of a layer-3 protocol are read only for frames of that protocol; a walk watched
  // byte by byte has every text built, with ESC checked after every octet of the twelve
  // addresses (6 * 6 + 6 * 4).
  const bool each = probe.EveryByte();
  if (each || IsOn(d.frame.IPX_Flag)) {
    AssignMacText(d.texts.IPX_DestinNodeText, d.frame.IPX_DestinNode);
    AssignMacText(d.texts.IPX_SourceNodeText, d.frame.IPX_SourceNode);
    AssignNetText(d.texts.IPX_SourceNetText, d.frame.IPX_SourceNet);
    AssignNetText(d.texts.IPX_DestinNetText, d.frame.IPX_DestinNet);
  }
  if (each || IsOn(d.frame.ARP_Flag)) {
    AssignMacText(d.texts.ARP_TargetHwText, d.frame.ARP_TargetHw);
    AssignMacText(d.texts.ARP_SenderHwText, d.frame.ARP_SenderHw);
    AssignIpText(d.texts.ARP_SenderIpText, d.frame.ARP_SenderIp);
    AssignIpText(d.texts.ARP_TargetIpText, d.frame.ARP_TargetIp);
  }
  if (each || IsOn(d.frame.IP_Flag)) {
    AssignIpText(d.texts.IP_SourceText, d.frame.IP_Source);
    AssignIpText(d.texts.IP_DestinText, d.frame.IP_Destin);
  }
  if (each)
    for (int octet = 0; octet < 60; ++octet) probe.Step();
  // IPv6 texts only for IPv6 frames; watched byte by byte, ESC is checked after their 32 octets.
  if (IsOn(d.frame.IP6_Flag)) {
    AssignIp6Text(d.texts.IP6_SourceText, d.frame.IP6_Source);
    AssignIp6Text(d.texts.IP6_DestinText, d.frame.IP6_Destin);
    if (each)
      for (int octet = 0; octet < 32; ++octet) probe.Step();
  }

  // The texts of addresses the frame does not hold are empty: a link header without MAC addresses
  // or without a destination, an unknown LAN kind stores none, an Ethernet frame too short for a
  // source address has none.
  if (f.Link != LinkLayer::Lan) {
    d.texts.MAC_DestinText.clear();
    if (IsOn(d.frame.MAC_Absent)) d.texts.MAC_SourceText.clear();
    return;
  }
  switch (lan) {
    case LanKind::Ethernet: ClearAbsentMacTexts<LanKind::Ethernet>(f, d); break;
    case LanKind::TokenRing: ClearAbsentMacTexts<LanKind::TokenRing>(f, d); break;
    case LanKind::Unknown:
      d.texts.MAC_DestinText.clear();
      d.texts.MAC_SourceText.clear();
      break;
  }
}

}  // namespace kv::decode
