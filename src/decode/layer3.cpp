// The layer-3 decoders: IPX header, IPv4 addresses and parameters, ARP / RARP body, IPv6 and its
// extension headers.
#include "decode/layer3.h"

#include <algorithm>
#include <array>

#include "core/address_text.h"
#include "decode/header_read.h"
#include "decode/layer3_watch.h"
#include "decode/name_table.h"

namespace kv::decode {
namespace {

// IP protocol numbers (RFC 790 assigned numbers).
constexpr NamedValue kIpProtocols[] = {
    {1, "ICMP"}, {2, "IGMP"},          {3, "GGP"},    {4, "(unassigned)"}, {5, "ST (Stream)"}, {6, "TCP"},
    {7, "UCL"},  {8, "EGP"},           {9, "IGP"},    {10, "BBN-RCC-MON"}, {11, "NVP-II"},     {12, "PUP"},
    {13, "*"},   {14, "*"},            {15, "*"},     {16, "*"},           {17, "UDP"},
};
// The name is also the layer-4 protocol text, which holds 16 characters.
static_assert(NamesFit(kIpProtocols, 16));

// The numbers IPv6 adds as next headers, looked up before the table above (RFC 8200 and the
// assigned numbers); an IPv4 frame's protocol names stay the table's above. An extension header
// named here is one the slice ends in, or ESP, whose contents are encrypted.
constexpr NamedValue kIp6NextHeaders[] = {
    {0, "Hop-by-Hop"}, {41, "IPv6"},          {43, "Routing"},       {44, "Fragment"}, {47, "GRE"},
    {50, "ESP"},       {51, "AH"},            {58, "ICMPv6"},        {59, "No Next Header"},
    {60, "Dest Options"}, {132, "SCTP"},
};
static_assert(NamesFit(kIp6NextHeaders, 16));

// ARP and RARP operation codes (RFC 826, RFC 903).
constexpr NamedValue kArpOperations[] = {
    {1, "ARP Request"}, {2, "ARP Reply"}, {3, "RARP Request"}, {4, "RARP Reply"},
};
static_assert(NamesFit(kArpOperations, 32));

// IPX packet types (Novell IPX).
constexpr NamedValue kIpxPacketTypes[] = {
    {0, "Unknown"}, {1, "NW-RIP"}, {2, "Echo"}, {3, "Error"}, {4, "PEP"}, {5, "SPP"}, {17, "NetWare"},
};
static_assert(NamesFit(kIpxPacketTypes, 16));

constexpr ByteNames kIpProtocolNames(kIpProtocols);
constexpr ByteNames kArpOperationNames(kArpOperations);
constexpr ByteNames kIpxPacketTypeNames(kIpxPacketTypes);
constexpr ByteNames kIp6NextHeaderNames(kIp6NextHeaders);

// IPv6 extension headers (RFC 8200, RFC 4302) walked to the upper-layer protocol.
enum class Ip6Header : std::uint8_t { HopByHop = 0, Routing = 43, Fragment = 44, Auth = 51, DestOptions = 60 };
constexpr int kIp6FixedHeader = 40;
constexpr int kIp6FragmentHeader = 8;

constexpr std::string_view kUnknown = "?";

// Offset of the layer-3 header.
inline int HeaderStart(const DecodedFrame& d) { return d.frame.MAC_HdrLen + d.frame.DLC_HdrLen; }

// The ARP body's addresses (RFC 826, for 6-byte hardware and 4-byte protocol addresses).
void ReadArpAddresses(const FrameRecord& f, int h, DecodedFrame& d) {
  ReadFields(f, h, Field{8, d.frame.ARP_SenderHw}, Field{14, d.frame.ARP_SenderIp}, Field{18, d.frame.ARP_TargetHw},
             Field{24, d.frame.ARP_TargetIp});
}

// What the ARP body's fixed fields (RFC 826: hardware type, protocol type, the two address
// lengths and the 16-bit operation; bytes beyond the slice as 0) make of the frame. The sender's
// addresses must lie in the slice for a binding or a probe.
constexpr int kArpSenderEnd = 18;
constexpr std::uint16_t kArpHwEthernet = 1, kArpHwIeee802 = 6, kArpProtoIp4 = 0x0800;

void CheckArpBody(const FrameRecord& f, int h, const std::array<std::uint8_t, 8>& fixed, DecodedFrame& d) {
  const auto word = [&](int at) { return static_cast<std::uint16_t>(fixed[at] << 8 | fixed[at + 1]); };
  const std::uint16_t hwType = word(0), protoType = word(2);
  FrameFields& g = d.frame;
  g.ARP_Operation = word(6);
  const bool wellFormed = f.Holds(h, h + kArpSenderEnd) && (hwType == kArpHwEthernet || hwType == kArpHwIeee802) &&
                          protoType == kArpProtoIp4 && fixed[4] == 6 && fixed[5] == 4 && g.ARP_Operation >= 1 &&
                          g.ARP_Operation <= 4;
  if (!wellFormed)
    g.ARP_Kind = ArpKind::Malformed;
  else if (g.ARP_Operation >= 3)
    g.ARP_Kind = ArpKind::Rarp;
  else if (g.ARP_SenderIp == Ip4{})
    g.ARP_Kind = ArpKind::Probe;
  else
    g.ARP_Kind = ArpKind::Binding;
  g.ARP_TableFlag = g.ARP_Kind == ArpKind::Binding ? Switch::On : Switch::Off;
}

// The length of the extension header `next` from its length byte, or 0 when `next` is no
// extension header that the walk steps over.
int Ip6ExtensionLength(std::uint8_t next, std::uint8_t length) {
  switch (static_cast<Ip6Header>(next)) {
    case Ip6Header::HopByHop:
    case Ip6Header::Routing:
    case Ip6Header::DestOptions: return (length + 1) * 8;
    case Ip6Header::Fragment: return kIp6FragmentHeader;
    case Ip6Header::Auth: return (length + 2) * 4;  // in 4-byte units, less 2
  }
  return 0;
}

// The extension headers from the fixed header on, as far as the slice holds them: the next
// header behind the last one read (the upper-layer protocol, unless the slice ends in the
// chain), the length of all, and the fragment header's offset.
void WalkIp6Extensions(const FrameRecord& f, int h, std::uint8_t next, DecodedFrame& d) {
  int length = kIp6FixedHeader;
  for (;;) {
    std::array<std::uint8_t, 4> head{};  // next header, length, and a fragment header's offset
    const bool fragment = static_cast<Ip6Header>(next) == Ip6Header::Fragment;
    if (Ip6ExtensionLength(next, 0) == 0 || f.Read(h + length, head) < (fragment ? 4 : 2)) break;
    const int step = Ip6ExtensionLength(next, head[1]);
    if (fragment) {
      d.frame.IP6_Fragment = Switch::On;
      d.frame.IP6_FragmentOffset = static_cast<std::uint16_t>((head[2] << 8 | head[3]) >> 3);
    }
    next = head[0];
    length += step;
    // A later fragment holds the rest of the payload, not the headers that follow.
    if (IsOn(d.frame.IP6_Fragment) && d.frame.IP6_FragmentOffset != 0) break;
  }
  d.frame.IP6_NextHeader = next;
  d.frame.IP6_HdrLen = static_cast<std::uint16_t>(length);
}

}  // namespace

// Each decoder takes its fields, then shows them to whoever watches.

void DecodeIpxHeader(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const int h = HeaderStart(d);
  // The length field is not read: a header whose length field the slice reaches is 30 bytes.
  if (ReadByteField(f, h, 2)) d.frame.L3_HdrLen = 30;
  if (const auto type = ReadByteField(f, h, 5)) {
    d.frame.IPX_PacketType = *type;
    d.frame.IPX_TypeName = kIpxPacketTypeNames(*type, kUnknown);
    d.frame.L4_Protocol = d.frame.IPX_TypeName;  // every name fits the layer-4 text
  }
  ReadFields(f, h, Field{6, d.frame.IPX_DestinNet}, Field{10, d.frame.IPX_DestinNode}, Field{18, d.frame.IPX_SourceNet},
             Field{22, d.frame.IPX_SourceNode});
  if (Watched(probe)) ShowIpx(f, probe, h);
}

void DecodeIpAddressFields(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const int h = HeaderStart(d);
  if (IsOn(d.frame.IP_Flag)) ReadFields(f, h, Field{12, d.frame.IP_Source}, Field{16, d.frame.IP_Destin});
  if (IsOn(d.frame.ARP_Flag)) ReadArpAddresses(f, h, d);
  if (Watched(probe)) ShowIpAddresses(f, d, probe, h);
}

void DecodeIpHeader(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const int h = HeaderStart(d);
  // The first ten bytes: version and header length, the fragment field, the protocol; the
  // fields the slice cuts off keep their values.
  std::array<std::uint8_t, 10> head{};
  const int held = f.Read(h, head);
  if (held > 0) {
    d.kept.IP_Version = static_cast<std::uint8_t>(Nibble('H', head[0]));
    d.kept.IP_HdrWords = static_cast<std::uint8_t>(Nibble('L', head[0]));
    d.frame.L3_HdrLen = static_cast<std::uint8_t>(d.kept.IP_HdrWords * 4);
  }
  if (held == 10) {
    d.frame.IP_FragmentOffset = static_cast<std::uint16_t>((head[6] & 0x1F) << 8 | head[7]);
    d.frame.IP_ProtoNum = head[9];
    // An unlisted protocol keeps the name the reset gave; every name fits the layer-4 text.
    d.frame.IP_ProtoName = kIpProtocolNames(head[9], d.frame.IP_ProtoName);
    d.frame.L4_Protocol = d.frame.IP_ProtoName;
  }
  if (Watched(probe)) ShowIpParameters(f, probe, h);
}

void DecodeArpBody(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const int h = HeaderStart(d);
  // The fixed fields are read once: ARP_OpCode is the low byte of the 16-bit operation, when the
  // slice holds it.
  std::array<std::uint8_t, 8> fixed{};
  if (f.Read(h, fixed) == 8) {
    d.frame.ARP_OpCode = fixed[7];
    d.frame.ARP_OpText = kArpOperationNames(fixed[7], d.frame.ARP_OpText);
  }
  CheckArpBody(f, h, fixed, d);
  if (Watched(probe)) ShowArpParameters(f, probe, h);
}

void DecodeIp6Header(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const int h = HeaderStart(d);
  ReadFields(f, h, Field{8, d.frame.IP6_Source}, Field{24, d.frame.IP6_Destin});
  if (const auto next = ReadByteField(f, h, 6)) {
    WalkIp6Extensions(f, h, *next, d);
    d.frame.L3_HdrLen = static_cast<std::uint8_t>(std::min<int>(d.frame.IP6_HdrLen, 255));
    // An unlisted number keeps the name the reset gave, as for IPv4.
    const std::uint8_t upper = d.frame.IP6_NextHeader;
    d.frame.L4_Protocol = kIp6NextHeaderNames(upper, kIpProtocolNames(upper, d.frame.L4_Protocol));
  }
  if (Watched(probe)) ShowIp6(f, d, probe, h);
}

}  // namespace kv::decode
