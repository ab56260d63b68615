// The DLC classification: IEEE 802.2 LLC, SNAP (RFC 1042), raw Novell 802.3 or an Ethernet type.
#include "decode/dlc.h"

#include <array>
#include <iterator>
#include <string_view>

#include "core/address_text.h"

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

enum class L3Flag { None, Ip, Arp, Ipx };

struct EtherType {
  std::uint16_t type;
  ProtocolText protocol;
  L3Flag flag;
  bool behindSnap;  // also recognised as a SNAP type
};

constexpr EtherType kEtherTypes[] = {
    {0x0800, Protocol("IP"), L3Flag::Ip, true},
    {0x0806, Protocol("ARP"), L3Flag::Arp, true},
    {0x8137, Protocol("IPX"), L3Flag::Ipx, false},
};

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

void RaiseFlag(DecodedFrame& d, L3Flag flag) {
  switch (flag) {
    case L3Flag::Ip: d.frame.IP_Flag = Switch::On; break;
    case L3Flag::Arp:
      d.frame.ARP_Flag = Switch::On;
      d.frame.ARP_TableFlag = Switch::On;
      break;
    case L3Flag::Ipx: d.frame.IPX_Flag = Switch::On; break;
    case L3Flag::None: break;
  }
}

// "0x" and four hexadecimal digits.
void AssignHexProtocol(ProtocolText& out, std::uint8_t high, std::uint8_t low) {
  char text[kKindLength] = {'0', 'x'};
  PutHexPair(text + 2, high);
  PutHexPair(text + 4, low);  // its dash falls beyond the text
  out.assign_from_buffer(text, 6);
}

}  // namespace

void ClassifyDlc(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe) {
  Passing(probe, "DLC / LLC / SNAP / ...");
  d.frame.DLC_HdrLen = 0;
  d.frame.DLC_Kind = {};

  const int m = d.frame.MAC_HdrLen;
  // The classification reads only the bytes from m - 2 to m + 7; those beyond the slice read as 0.
  std::array<std::uint8_t, 10> window{};
  f.Read(m - 2, window);
  const auto byte = [&window, m](int k) { return window[static_cast<std::size_t>(k - (m - 2))]; };
  const auto word = [&byte](int k) { return static_cast<std::uint16_t>(byte(k) << 8 | byte(k + 1)); };

  const bool ethernet = lan == LanKind::Ethernet;
  // An Ethernet frame shorter than two bytes has no type/length field at all.
  const bool typeField = ethernet && m >= 2;
  const bool typed = typeField && byte(m - 2) >= kFirstTypeHighByte;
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
        if (pair->rule == SapRule::LlcIpx) RaiseFlag(d, L3Flag::Ipx);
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
            RaiseFlag(d, type->flag);
          } else {
            AssignHexProtocol(d.frame.L3_Protocol, byte(m + 6), byte(m + 7));
          }
        }
        break;
      }
      case SapRule::Novell:
        // Raw Novell 802.3 is taken only behind a length field (the type rule below takes the
        // rest, so a type 0x06xx is not shortened twice); its IPX header is not decoded.
        if (typeField && !typed) {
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
    const EtherType* type = FindEtherType(word(m - 2));
    if (type != nullptr) {
      d.frame.L3_Protocol = type->protocol;
      RaiseFlag(d, type->flag);
    } else {
      AssignHexProtocol(d.frame.L3_Protocol, byte(m - 2), byte(m - 1));
    }
  }
}

}  // namespace kv::decode
