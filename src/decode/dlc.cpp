// The DLC classification: IEEE 802.2 LLC, SNAP (RFC 1042), raw Novell 802.3 or an Ethernet type,
// behind VLAN tags, PPPoE, and the link headers of captures without MAC addresses.
#include "decode/dlc.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string_view>

#include "core/address_text.h"
#include "decode/link_header.h"
#include "decode/name_table.h"

namespace kv::decode {
namespace {

// What a pair of equal service access points means.
enum class SapRule {
  Ignore,  // nothing is classified
  Llc,     // an LLC header of 3 bytes
  LlcIpx,  // an LLC header of 3 bytes carrying IPX
  Snap,    // an LLC header with SNAP extension, 8 bytes
  Novell,  // raw Novell 802.3: the checksum 0xFFFF where the LLC header would be
};

constexpr std::size_t kKindLength = 9;
using ProtocolText = FixedText<kKindLength>;  // copied whole into L3_Protocol

// A protocol text from a name that it holds whole; a longer name does not compile.
consteval ProtocolText Protocol(std::string_view name) {
  if (name.size() > kKindLength) throw "a layer-3 protocol text holds 9 characters";
  return ProtocolText(name);
}

struct SapPair {
  std::uint8_t sap;  // DSAP and SSAP both
  SapRule rule;
  ProtocolText protocol;
};

// IEEE 802.2 service access points, in the order they are tried.
constexpr SapPair kSapPairs[] = {
    {0x00, SapRule::Ignore, Protocol("")},      {0x02, SapRule::Llc, Protocol("LLC_Mgmt")},
    {0x03, SapRule::Llc, Protocol("LLC_Mgmt")}, {0x04, SapRule::Llc, Protocol("SNA")},
    {0x05, SapRule::Llc, Protocol("SNA")},      {0x42, SapRule::Llc, Protocol("BPDU")},
    {0xAA, SapRule::Snap, Protocol("LLC_SNAP")}, {0xE0, SapRule::LlcIpx, Protocol("IPX")},
    {0xF0, SapRule::Llc, Protocol("NetBIOS")},  {0xF4, SapRule::Llc, Protocol("LAN_Mgmt")},
    {0xF8, SapRule::Llc, Protocol("RPL")},      {0xFE, SapRule::Llc, Protocol("ISO_L3")},
    {0xFF, SapRule::Novell, Protocol("IPX")},
};

// What a type carries: a protocol whose flag it raises, or the PPPoE header to look into.
enum class Next { None, Ip, Arp, Ipx, Ip6, PppoeDiscovery, PppoeSession };

struct EtherType {
  std::uint16_t type;
  ProtocolText protocol;
  Next next;
  bool behindSnap;  // also recognised as a SNAP type
};

constexpr EtherType kEtherTypes[] = {
    {0x0800, Protocol("IP"), Next::Ip, true},
    {0x0806, Protocol("ARP"), Next::Arp, true},
    {0x8137, Protocol("IPX"), Next::Ipx, false},
    {0x86DD, Protocol("IPv6"), Next::Ip6, true},
    {0x8863, Protocol("PPPoE-D"), Next::PppoeDiscovery, false},  // RFC 2516 discovery stage
    {0x8864, Protocol("PPP"), Next::PppoeSession, false},        // RFC 2516 session stage
};

// 802.1Q customer tags and 802.1ad service tags (0x9100: the older QinQ outer tag).
constexpr std::uint16_t kVlanTypes[] = {0x8100, 0x88A8, 0x9100};

// PPP protocols (RFC 1661 and the assigned numbers): the two that carry IP are decoded inside.
struct PppProtocol {
  std::uint16_t number;
  ProtocolText protocol;
  Next next;
};
constexpr PppProtocol kPppCarriers[] = {
    {0x0021, Protocol("IP"), Next::Ip},
    {0x0057, Protocol("IPv6"), Next::Ip6},
};
// The others are named as the layer-4 protocol behind L3_Protocol "PPP".
constexpr NamedValue kPppProtocols[] = {
    {0xC021, "LCP"}, {0xC023, "PAP"}, {0xC223, "CHAP"}, {0x8021, "IPCP"}, {0x8057, "IPV6CP"}, {0x80FD, "CCP"},
};
static_assert(NamesFit(kPppProtocols, 16));

// PPPoE discovery codes (RFC 2516), named as the layer-4 protocol.
constexpr NamedValue kPppoeCodes[] = {
    {0x09, "PADI"}, {0x07, "PADO"}, {0x19, "PADR"}, {0x65, "PADS"}, {0xA7, "PADT"},
};
static_assert(NamesFit(kPppoeCodes, 16));

// The PPPoE session header (version/type, code, session id, length) and the PPP protocol field.
constexpr int kPppoeHeader = 6;
constexpr int kPppProtocolField = 2;

// BSD loopback address families: AF_INET, and AF_INET6 as NetBSD / OpenBSD, FreeBSD and Darwin
// number it.
constexpr std::uint32_t kFamilyIp = 2;
constexpr std::uint32_t kFamiliesIp6[] = {24, 28, 30};

constexpr int kEthernetHeader = 14;

// The row of kSapPairs for each service access point, or -1.
struct SapRows {
  std::array<std::int8_t, 256> row{};
  constexpr SapRows() {
    row.fill(-1);
    for (std::size_t i = std::size(kSapPairs); i-- > 0;) row[kSapPairs[i].sap] = static_cast<std::int8_t>(i);
  }
};
constexpr SapRows kSapRows;

// The first type/length value that is a type: 0x0600 (IEEE 802.3); only its high byte is tested.
constexpr std::uint8_t kFirstTypeHighByte = 0x06;

const SapPair* FindSapPair(std::uint8_t dsap, std::uint8_t ssap) {
  if (dsap != ssap) return nullptr;
  const int row = kSapRows.row[dsap];
  return row < 0 ? nullptr : &kSapPairs[row];
}

const EtherType* FindEtherType(std::uint16_t type) {
  for (const EtherType& row : kEtherTypes)
    if (row.type == type) return &row;
  return nullptr;
}

bool IsVlanType(std::uint16_t type) {
  return std::find(std::begin(kVlanTypes), std::end(kVlanTypes), type) != std::end(kVlanTypes);
}

void RaiseFlag(DecodedFrame& d, Next next) {
  switch (next) {
    case Next::Ip: d.frame.IP_Flag = Switch::On; break;
    case Next::Arp:
      d.frame.ARP_Flag = Switch::On;
      d.frame.ARP_TableFlag = Switch::On;
      break;
    case Next::Ipx: d.frame.IPX_Flag = Switch::On; break;
    case Next::Ip6: d.frame.IP6_Flag = Switch::On; break;
    case Next::PppoeDiscovery:
    case Next::PppoeSession:
    case Next::None: break;
  }
}

// "0x" and four hexadecimal digits.
void AssignHexProtocol(ProtocolText& out, std::uint8_t high, std::uint8_t low) {
  char text[kKindLength] = {'0', 'x'};
  PutHexPair(text + 2, high);
  PutHexPair(text + 4, low);  // its dash falls beyond the text
  out.assign_from_buffer(text, 6);
}

// The first bytes behind a type field: what PPPoE keeps there.
using Payload = std::span<const std::uint8_t, kPppoeHeader + kPppProtocolField>;
// What the rules read: the two bytes before frame offset m (Ethernet: the type/length field) and
// the eight from m on; those beyond the slice read as 0.
using Window = std::array<std::uint8_t, 2 + kPppoeHeader + kPppProtocolField>;

// A PPPoE session frame: the PPP protocol behind the session header decides the layer 3.
void ClassifyPppSession(DecodedFrame& d, Payload payload) {
  d.frame.DLC_Kind = "PPPoE";
  d.frame.DLC_HdrLen = static_cast<std::uint16_t>(d.frame.DLC_HdrLen + kPppoeHeader + kPppProtocolField);
  const auto protocol = static_cast<std::uint16_t>(payload[kPppoeHeader] << 8 | payload[kPppoeHeader + 1]);
  d.frame.PPP_Protocol = protocol;
  for (const PppProtocol& row : kPppCarriers) {
    if (row.number == protocol) {
      d.frame.L3_Protocol = row.protocol;
      RaiseFlag(d, row.next);
      return;
    }
  }
  d.frame.L4_Protocol = NameOf(kPppProtocols, protocol, d.frame.L4_Protocol);
}

// The layer-3 protocol an Ethernet type names, with the bytes behind the type field.
void ClassifyEtherType(DecodedFrame& d, std::uint16_t value, Payload payload) {
  const EtherType* type = FindEtherType(value);
  if (type == nullptr) {
    AssignHexProtocol(d.frame.L3_Protocol, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value));
    return;
  }
  d.frame.L3_Protocol = type->protocol;
  switch (type->next) {
    case Next::PppoeDiscovery: d.frame.L4_Protocol = NameOf(kPppoeCodes, payload[1], d.frame.L4_Protocol); break;
    case Next::PppoeSession: ClassifyPppSession(d, payload); break;
    default: RaiseFlag(d, type->next); break;
  }
}

// VLAN tags from frame offset `at` on, behind a type field holding `type`: each tag's id is
// kept, `at` moves behind it, and the type inside the last tag is returned. Only a type field
// that the slice holds whole announces a tag: a cut 0x8137 reads as 0x8100.
std::uint16_t StepOverVlanTags(const FrameRecord& f, DecodedFrame& d, int& at, std::uint16_t type) {
  bool whole = f.Stored() >= at;
  while (whole && IsVlanType(type)) {
    std::array<std::uint8_t, 4> tag{};  // tag control (priority, drop eligible, 12-bit id), inner type
    whole = f.Read(at, tag) == 4;
    if (d.frame.VLAN_Depth < kMaxVlanTags)
      d.frame.VLAN_Id[d.frame.VLAN_Depth] = static_cast<std::uint16_t>((tag[0] << 8 | tag[1]) & 0x0FFF);
    if (d.frame.VLAN_Depth < 255) ++d.frame.VLAN_Depth;
    type = static_cast<std::uint16_t>(tag[2] << 8 | tag[3]);
    at += 4;
  }
  return type;
}

// A type/length field in front of frame offset m (Ethernet, Linux cooked), or none (Token Ring).
struct TypeField {
  bool present = false;
  std::uint16_t value = 0;
};

// The window at m - 2 of a frame.
Window WindowAt(const FrameRecord& f, int m) {
  Window window{};
  f.Read(m - 2, window);
  return window;
}

// The SAP, SNAP, Novell and Ethernet type rules for the bytes from m on, read in `window`;
// MAC_HdrLen is m.
void ClassifyFrom(DecodedFrame& d, int m, TypeField field, const Window& window) {
  const auto byte = [&window, m](int k) { return window[static_cast<std::size_t>(k - (m - 2))]; };
  const auto word = [&byte](int k) { return static_cast<std::uint16_t>(byte(k) << 8 | byte(k + 1)); };

  const bool typed = field.present && (field.value >> 8) >= kFirstTypeHighByte;
  const std::uint8_t dsap = byte(m);
  const std::uint8_t ssap = byte(m + 1);

  // The SAP rule runs for every frame, Ethernet frames with a type field included.
  const SapPair* pair = FindSapPair(dsap, ssap);
  if (pair == nullptr) {
    d.frame.DLC_Kind = "LLC";
    d.frame.DLC_HdrLen = 3;
    if (!typed) AssignHexProtocol(d.frame.L3_Protocol, dsap, ssap);  // else the type rule names it
  } else {
    switch (pair->rule) {
      case SapRule::Ignore: break;
      case SapRule::Llc:
      case SapRule::LlcIpx:
        d.frame.DLC_Kind = "LLC";
        d.frame.DLC_HdrLen = 3;
        d.frame.L3_Protocol = pair->protocol;
        if (pair->rule == SapRule::LlcIpx) RaiseFlag(d, Next::Ipx);
        break;
      case SapRule::Snap: {
        d.frame.DLC_Kind = "LLC_SNAP";
        d.frame.DLC_HdrLen = 8;
        d.frame.L3_Protocol = pair->protocol;
        // RFC 1042: organisation code 0 means the SNAP type is an Ethernet type.
        const bool encapsulatedEthernet = byte(m + 3) == 0 && byte(m + 4) == 0 && byte(m + 5) == 0;
        if (encapsulatedEthernet) {
          const EtherType* type = FindEtherType(word(m + 6));
          if (type != nullptr && type->behindSnap) {
            d.frame.L3_Protocol = type->protocol;
            RaiseFlag(d, type->next);
          } else {
            AssignHexProtocol(d.frame.L3_Protocol, byte(m + 6), byte(m + 7));
          }
        }
        break;
      }
      case SapRule::Novell:
        // Raw Novell 802.3 is taken only behind a length field (the type rule below takes the
        // rest, so a type 0x06xx is not shortened twice); its IPX header is not decoded.
        if (field.present && !typed) {
          d.frame.DLC_Kind = "Novell";
          d.frame.DLC_HdrLen = 3;
          d.frame.L3_Protocol = pair->protocol;
          d.frame.MAC_HdrLen = static_cast<std::uint16_t>(d.frame.MAC_HdrLen - 2);
        }
        break;
    }
  }

  // Ethernet type rule: the field holds a type, not a length; it overrides the SAP rule's texts
  // and lengths, but not the flags it raised.
  if (typed) {
    d.frame.MAC_HdrLen = static_cast<std::uint16_t>(d.frame.MAC_HdrLen - 2);
    d.frame.DLC_HdrLen = 2;
    d.frame.DLC_Kind = "EtherType";
    ClassifyEtherType(d, field.value, Payload(window.data() + 2, Payload::extent));
  }
}

// The address family of a BSD loopback header as an Ethernet type (0: not an IP family). NULL
// writes it in the capturing host's byte order: a family is a small number, so a value whose
// high half is set was written low byte first.
std::uint16_t LoopbackType(const FrameRecord& f) {
  std::array<std::uint8_t, kLoopbackHeader> b{};
  f.Read(0, b);
  std::uint32_t family = std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  if (f.Link == LinkLayer::BsdNull && family > 0xFFFF)
    family = std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
  if (family == kFamilyIp) return 0x0800;
  if (std::find(std::begin(kFamiliesIp6), std::end(kFamiliesIp6), family) != std::end(kFamiliesIp6)) return 0x86DD;
  return 0;
}

// Raw IP: the version nibble of the first byte.
std::uint16_t RawIpType(const FrameRecord& f) {
  switch (f.Byte(0) >> 4) {
    case 4: return 0x0800;
    case 6: return 0x86DD;
    default: return 0;
  }
}

// A link header without a LAN MAC header: the IP it carries, or the Ethernet type of a Linux
// cooked header, classified as an Ethernet II frame's type.
void ClassifyLinkHeader(const FrameRecord& f, DecodedFrame& d) {
  std::uint16_t ipType = 0;
  switch (f.Link) {
    case LinkLayer::BsdNull:
    case LinkLayer::BsdLoop:
      d.frame.DLC_Kind = "Loopback";
      d.frame.DLC_HdrLen = kLoopbackHeader;
      ipType = LoopbackType(f);
      break;
    case LinkLayer::RawIp:
      d.frame.DLC_Kind = "Raw IP";
      ipType = RawIpType(f);
      break;
    case LinkLayer::LinuxCooked:
    case LinkLayer::LinuxCooked2: {
      const CookedLayout& at = CookedLayoutOf(f.Link);
      int m = at.payloadAt;
      const std::uint16_t type = StepOverVlanTags(f, d, m, f.Word(at.typeAt));
      d.frame.MAC_HdrLen = static_cast<std::uint16_t>(m);
      return ClassifyFrom(d, m, {true, type}, WindowAt(f, m));
    }
    case LinkLayer::Lan: return;
  }
  d.frame.MAC_HdrLen = 0;
  // IP carries no PPPoE header to look into; another family leaves L3_Protocol "?".
  static constexpr std::array<std::uint8_t, Payload::extent> kNoPayload{};
  if (ipType != 0) ClassifyEtherType(d, ipType, kNoPayload);
}

}  // namespace

void ClassifyDlc(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe) {
  Passing(probe, "DLC / LLC / SNAP / ...");
  d.frame.DLC_HdrLen = 0;
  d.frame.DLC_Kind = {};
  if (f.Link != LinkLayer::Lan) return ClassifyLinkHeader(f, d);

  int m = d.frame.MAC_HdrLen;
  Window window = WindowAt(f, m);
  TypeField field;
  // An Ethernet frame shorter than two bytes has no type/length field at all. Behind a whole
  // Ethernet header, VLAN tags are stepped over: the frame inside them is classified.
  if (lan == LanKind::Ethernet && m >= 2) {
    field = {true, static_cast<std::uint16_t>(window[0] << 8 | window[1])};
    if (m == kEthernetHeader && IsVlanType(field.value)) {
      field.value = StepOverVlanTags(f, d, m, field.value);
      d.frame.MAC_HdrLen = static_cast<std::uint16_t>(m);
      window = WindowAt(f, m);
    }
  }
  ClassifyFrom(d, m, field, window);
}

}  // namespace kv::decode
