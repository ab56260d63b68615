// The decoded frame record's stages: its reset, the protocol flags reset and the address texts.
#include "decode/decode.h"

#include "core/address_text.h"

namespace kv::decode {
void ResetDecodedFrame(DecodedFrame& d) {
  // MAC_Source, MAC_Destin, SR_Ring, SR_Bridge, IP_Version and IP_HdrWords are kept between
  // frames; the address texts are rebuilt by FormatAddresses.
  d.L3_HdrLen = 0;
  d.L4_Protocol = "?";
  d.ARP_Flag = Switch::Off;
  d.IP_Flag = Switch::Off;
  d.IPX_Flag = Switch::Off;
  d.MAC_HdrLen = 0;
  d.SR_Present = Switch::Off;
  d.SR_Hops = 0;
  d.SR_Type = "?";
  d.RIF_Length = 0;
  d.SR_Direction = "?";
  d.SR_LFSize = 0;
  d.DLC_HdrLen = 0;
  d.DLC_Kind = "?";
  d.L3_Protocol = "?";
  d.ARP_OpCode = 0;
  d.ARP_OpText = "?";
  d.ARP_SenderHw = {};
  d.ARP_SenderIp = {};
  d.ARP_TargetHw = {};
  d.ARP_TargetIp = {};
  d.IP_ProtoNum = 0;
  d.IP_ProtoName = "?";
  d.IP_Source = {};
  d.IP_Destin = {};
  d.IPX_PacketType = 0;
  d.IPX_TypeName = "?";
  d.IPX_SourceNet = {};
  d.IPX_SourceNode = {};
  d.IPX_DestinNet = {};
  d.IPX_DestinNode = {};
  d.ARP_TableFlag = Switch::Off;
}

void ResetProtocolFlags(DecodedFrame& d) {
  d.ARP_Flag = Switch::Off;
  d.IP_Flag = Switch::Off;
  d.IPX_Flag = Switch::Off;
}

void FormatAddresses(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe) {
  // Each text is built octet by octet; in debug mode ESC is checked after every octet.
  AssignMacText(d.MAC_DestinText, d.MAC_Destin);
  AssignMacText(d.MAC_SourceText, d.MAC_Source);
  // The texts of a layer-3 protocol are read only for frames of that protocol; a walk watched
  // byte by byte has every text built, with ESC checked after every octet of the twelve
  // addresses (6 * 6 + 6 * 4).
  const bool each = probe.EveryByte();
  if (each || IsOn(d.IPX_Flag)) {
    AssignMacText(d.IPX_DestinNodeText, d.IPX_DestinNode);
    AssignMacText(d.IPX_SourceNodeText, d.IPX_SourceNode);
    AssignNetText(d.IPX_SourceNetText, d.IPX_SourceNet);
    AssignNetText(d.IPX_DestinNetText, d.IPX_DestinNet);
  }
  if (each || IsOn(d.ARP_Flag)) {
    AssignMacText(d.ARP_TargetHwText, d.ARP_TargetHw);
    AssignMacText(d.ARP_SenderHwText, d.ARP_SenderHw);
    AssignIpText(d.ARP_SenderIpText, d.ARP_SenderIp);
    AssignIpText(d.ARP_TargetIpText, d.ARP_TargetIp);
  }
  if (each || IsOn(d.IP_Flag)) {
    AssignIpText(d.IP_SourceText, d.IP_Source);
    AssignIpText(d.IP_DestinText, d.IP_Destin);
  }
  if (each)
    for (int octet = 0; octet < 60; ++octet) probe.Step();

  // The texts of addresses the frame does not hold are empty: an unknown LAN kind stores none, an
  // Ethernet frame too short for a source address has none.
  const MacLayout at = LayoutOf(lan);
  const int held = f.Stored();
  const bool destination = at.known && held >= at.destination + 6;
  const bool source = at.known && held >= at.source + 6 && !(lan == LanKind::Ethernet && d.MAC_HdrLen < 12);
  if (!destination) d.MAC_DestinText.clear();
  if (!source) d.MAC_SourceText.clear();
}

}  // namespace kv::decode
