// The decoded frame record, the Token Ring routing totals and the decoders' link-layer state.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/address.h"
#include "core/address_text.h"
#include "core/fixed_text.h"
#include "core/values.h"

namespace kv {

// VLAN ids kept per frame; deeper tags are stepped over and counted.
inline constexpr int kMaxVlanTags = 4;

// What an ARP frame's fixed fields say it is (RFC 826, RFC 903, RFC 5227): a binding of its
// sender's addresses (request, reply, announcement, gratuitous ARP), a probe that claims no
// address (sender IP 0.0.0.0), a RARP frame, or malformed (a hardware type other than 1 or 6, a
// protocol type other than IPv4, lengths other than 6 and 4, an operation other than 1 to 4, or a
// slice that ends before the sender's addresses). Only a binding reaches ARP_Tabl and IP_Addr.
enum class ArpKind : std::uint8_t { None, Binding, Probe, Rarp, Malformed };

// The layer-4 header a frame holds, by its IP protocol number.
enum class L4Kind : std::uint8_t { None = 0, Tcp = 6, Udp = 17 };
inline constexpr std::uint8_t kTcpFin = 0x01, kTcpSyn = 0x02, kTcpRst = 0x04;

// Every field decoded from the current frame, in three parts by lifetime: the fields every frame
// starts afresh, the fields carried from earlier frames, and the address texts that
// FormatAddresses makes. Protocol and kind names are views into the decoders' name tables, or
// fixed-size texts.
struct FrameFields {
  std::string_view L4_Protocol = "?";  // text 16
  std::string_view SR_Type = "?";      // text 3
  std::string_view SR_Direction = "?";
  std::string_view DLC_Kind = "?";  // text 9
  std::string_view ARP_OpText = "?";
  std::string_view IP_ProtoName = "?";
  std::string_view IPX_TypeName = "?";
  FixedText<9> L3_Protocol = "?";
  std::uint16_t MAC_HdrLen = 0;
  std::uint16_t RIF_Length = 0;
  std::uint16_t SR_LFSize = 0;
  std::uint16_t DLC_HdrLen = 0;
  std::uint8_t L3_HdrLen = 0;
  Switch ARP_Flag = Switch::Off;
  Switch IP_Flag = Switch::Off;
  Switch IPX_Flag = Switch::Off;
  Switch SR_Present = Switch::Off;
  std::uint8_t SR_Hops = 0;
  std::uint8_t ARP_OpCode = 0;
  std::uint8_t IP_ProtoNum = 0;
  // An IPv4 header's fragment offset in 8-byte units (0: a whole datagram or its first fragment),
  // read with IP_ProtoNum when the slice holds the header's first ten bytes.
  std::uint16_t IP_FragmentOffset = 0;
  std::uint8_t IPX_PacketType = 0;
  Switch ARP_TableFlag = Switch::Off;  // the frame holds a binding (ARP_Kind Binding)
  // What the ARP body's fixed fields make of the frame, and its whole 16-bit operation
  // (ARP_OpCode keeps the low byte only).
  ArpKind ARP_Kind = ArpKind::None;
  std::uint16_t ARP_Operation = 0;
  Mac ARP_SenderHw{};
  Mac ARP_TargetHw{};
  Mac IPX_SourceNode{};
  Mac IPX_DestinNode{};
  Ip4 ARP_SenderIp{};
  Ip4 ARP_TargetIp{};
  Ip4 IP_Source{};
  Ip4 IP_Destin{};
  Ip4 IPX_SourceNet{};
  Ip4 IPX_DestinNet{};
  // The frame's link header carried no MAC addresses (BSD loopback, raw IP, a Linux cooked header
  // without a six-byte sender address): MAC_Addr, MAC_2P and the broadcast file are left alone,
  // the MAC texts are empty and the kept MAC fields keep an earlier frame's values.
  Switch MAC_Absent = Switch::Off;
  // No destination address (also on with MAC_Absent): a Linux cooked header names only the sender,
  // which MAC_Addr counts; without a second side there is no MAC_2P pair and no broadcast.
  Switch MAC_DestinAbsent = Switch::Off;
  // 802.1Q / 802.1ad tags stepped over, outermost first: VLAN_Depth counts them all (up to 255),
  // VLAN_Id keeps the 12-bit ids of the first kMaxVlanTags.
  std::uint8_t VLAN_Depth = 0;
  std::array<std::uint16_t, kMaxVlanTags> VLAN_Id{};
  // PPPoE: the session's PPP protocol number (0 when the frame is no PPPoE session frame).
  std::uint16_t PPP_Protocol = 0;
  // IPv6: the header, the extension headers up to the upper-layer protocol, and its number.
  Switch IP6_Flag = Switch::Off;
  std::uint8_t IP6_NextHeader = 0;
  std::uint16_t IP6_HdrLen = 0;  // fixed header and extension headers
  Ip6 IP6_Source{};
  Ip6 IP6_Destin{};
  // A fragment header was read; its offset in 8-byte units (0: the first fragment, which alone
  // holds the upper-layer header).
  Switch IP6_Fragment = Switch::Off;
  std::uint16_t IP6_FragmentOffset = 0;
  // Neighbor Discovery (RFC 4861): the ICMPv6 type of a router advertisement (134), neighbor
  // solicitation (135) or neighbor advertisement (136) that passed the checks, else 0; a
  // solicitation's or advertisement's target; and the link-layer address option the message
  // binds by (source, type 1, for 134 and 135; target, type 2, for 136), when it carries one.
  std::uint8_t ND_Type = 0;
  Switch ND_LinkOption = Switch::Off;
  Ip6 ND_Target{};
  Mac ND_LinkAddr{};
  // TCP and UDP over IPv4 or IPv6 (not in a fragment after the first): the ports, and TCP's
  // flags, sequence and acknowledgement numbers or UDP's length; fields the slice does not hold
  // read as 0.
  L4Kind L4_Kind = L4Kind::None;
  std::uint16_t L4_SourcePort = 0;
  std::uint16_t L4_DestinPort = 0;
  std::uint8_t TCP_Flags = 0;  // FIN 0x01, SYN 0x02, RST 0x04, PSH 0x08, ACK 0x10, URG 0x20, ECE 0x40, CWR 0x80
  std::uint32_t TCP_Seq = 0;
  std::uint32_t TCP_Ack = 0;
  std::uint16_t UDP_Length = 0;
};

// Kept from earlier frames: a frame too short to hold them leaves the last frame's values, as the
// program's rules say for the MAC addresses, the routing designators and the IP header's first byte.
struct KeptFields {
  Mac MAC_Source{};
  Mac MAC_Destin{};
  std::array<std::uint16_t, 8> SR_Ring{};
  std::array<std::uint16_t, 8> SR_Bridge{};
  std::uint8_t IP_Version = 0;
  std::uint8_t IP_HdrWords = 0;
};

// The text forms of the frame's addresses, made by FormatAddresses; the texts of a protocol the
// frame does not hold are left as an earlier frame made them and are not read.
struct AddressTexts {
  MacText17 MAC_SourceText;
  MacText17 MAC_DestinText;
  MacText17 ARP_SenderHwText;
  IpText15 ARP_SenderIpText;
  MacText17 ARP_TargetHwText;
  IpText15 ARP_TargetIpText;
  IpText15 IP_SourceText;
  IpText15 IP_DestinText;
  NetText8 IPX_SourceNetText;
  MacText17 IPX_SourceNodeText;
  NetText8 IPX_DestinNetText;
  MacText17 IPX_DestinNodeText;
  Ip6Text45 IP6_SourceText;
  Ip6Text45 IP6_DestinText;
};

struct DecodedFrame {
  FrameFields frame;   // reset at the start of every frame
  KeptFields kept;     // carried from earlier frames
  AddressTexts texts;  // made once per frame by FormatAddresses
};

// Index of a routing type in SR_Statistics::SR_TypeCount.
enum SrTypeIndex : int { kSrNsb = 0, kSrArb = 1, kSrSrb = 2 };

// Token Ring frame counts by routing type and hop count since program start; never reset by a
// run, so they accumulate over every trace file of the session.
struct SR_Statistics {
  std::array<std::uint32_t, 3> SR_TypeCount{};  // by SrTypeIndex: NSB, ARB, SRB
  std::array<std::uint32_t, 8> SR_HopCount{};   // frames with 0 to 7 hops
};

// What the classification keeps from frame to frame: nothing, since bytes beyond the slice read
// as 0 and no earlier frame's bytes can reach it. Kept as the one place such state would go.
struct LinkState {};

}  // namespace kv
