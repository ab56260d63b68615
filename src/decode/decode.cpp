// The decoded frame record's stages: its reset, the protocol flags reset, the address texts, and
// the decoder state at program start.
#include "decode/decode.h"

#include "decode/frame_text.h"
#include "session/program_frame.h"

namespace kv::decode {
namespace {

// Frame offsets past the end of each address: what the slice must hold for its text.
struct AddressEnds {
  int destination;
  int source;
};

AddressEnds MacAddressEnds(const Program& p) {
  if (p.LanKind == "ETH") return {6, 12};
  if (p.LanKind == "TOK") return {8, 14};
  return {kFrameBytesSize + 1, kFrameBytesSize + 1};  // nothing was stored for an unknown LAN
}

}  // namespace

void ResetDecodedFrame(Program& p) {
  DecodedFrame& d = p.decoded;
  // MAC_Source, MAC_Destin, SR_Ring, SR_Bridge, IP_Version and IP_HdrWords are kept between
  // frames; the address texts are rebuilt by FormatAddresses.
  d.L3_HdrLen = 0;
  d.L4_Protocol = "?";
  d.ARP_Flag = "OFF";
  d.IP_Flag = "OFF";
  d.IPX_Flag = "OFF";
  d.MAC_HdrLen = 0;
  d.SR_Present = "OFF";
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
  d.ARP_TableFlag = "OFF";

  p.StopRequest = "OFF";
  p.tables.ArpInsertPosition = 0;
  p.reports.files[rf::kMac2P].Mark = "ON";
  p.reports.files[rf::kArp1T].Mark = "ON";
}

void ResetProtocolFlags(Program& p) {
  p.decoded.ARP_Flag = "OFF";
  p.decoded.IP_Flag = "OFF";
  p.decoded.IPX_Flag = "OFF";
}

void FormatAddresses(Program& p) {
  DecodedFrame& d = p.decoded;
  // Each text is built octet by octet; in debug mode ESC is checked after every octet.
  const auto build = [&p](std::string& text, AddressForm form, const auto& octets) {
    text.clear();
    for (std::size_t i = 0; i < octets.size(); ++i) {
      AppendOctet(text, form, i, octets[i]);
      PollEscape(p);
    }
  };
  const auto mac = [&](std::string& text, const Mac& octets) { build(text, AddressForm::Mac, octets); };
  const auto ip = [&](std::string& text, const Ip4& octets) { build(text, AddressForm::Ip, octets); };
  const auto net = [&](std::string& text, const Ip4& octets) { build(text, AddressForm::Net, octets); };
  mac(d.MAC_DestinText, d.MAC_Destin);
  mac(d.MAC_SourceText, d.MAC_Source);
  mac(d.IPX_DestinNodeText, d.IPX_DestinNode);
  mac(d.IPX_SourceNodeText, d.IPX_SourceNode);
  mac(d.ARP_TargetHwText, d.ARP_TargetHw);
  mac(d.ARP_SenderHwText, d.ARP_SenderHw);
  ip(d.IP_SourceText, d.IP_Source);
  ip(d.IP_DestinText, d.IP_Destin);
  ip(d.ARP_SenderIpText, d.ARP_SenderIp);
  ip(d.ARP_TargetIpText, d.ARP_TargetIp);
  net(d.IPX_SourceNetText, d.IPX_SourceNet);
  net(d.IPX_DestinNetText, d.IPX_DestinNet);

  // The octets of an address the slice does not hold are an earlier frame's; its text stays empty.
  const AddressEnds ends = MacAddressEnds(p);
  const int held = p.frame.Stored();
  if (held < ends.destination) d.MAC_DestinText.clear();
  if (held < ends.source) d.MAC_SourceText.clear();
  // An Ethernet frame too short for a source address.
  if (p.LanKind == "ETH" && d.MAC_HdrLen < 12) d.MAC_SourceText.clear();
}

void ResetDecoderState(Program& p) {
  p.sr = SR_Statistics{};
  p.link = LinkState{};
}

}  // namespace kv::decode
