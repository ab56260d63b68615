// The DLC classification: IEEE 802.2 LLC, SNAP (RFC 1042), raw Novell 802.3 or an Ethernet type.
#include "decode/dlc.h"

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

struct SapPair {
  std::uint8_t sap;  // DSAP and SSAP both
  SapRule rule;
  std::string_view protocol;
};

// IEEE 802.2 service access points, in the order they are tried.
constexpr SapPair kSapPairs[] = {
    {0x00, SapRule::Ignore, ""},        {0x02, SapRule::Llc, "LLC_Mgmt"}, {0x03, SapRule::Llc, "LLC_Mgmt"},
    {0x04, SapRule::Llc, "SNA"},        {0x05, SapRule::Llc, "SNA"},      {0x42, SapRule::Llc, "BPDU"},
    {0xAA, SapRule::Snap, "LLC_SNAP"},  {0xE0, SapRule::LlcIpx, "IPX"},   {0xF0, SapRule::Llc, "NetBIOS"},
    {0xF4, SapRule::Llc, "LAN_Mgmt"},   {0xF8, SapRule::Llc, "RPL"},      {0xFE, SapRule::Llc, "ISO_L3"},
    {0xFF, SapRule::Novell, "IPX"},
};

enum class L3Flag { None, Ip, Arp, Ipx };

struct EtherType {
  std::uint16_t type;
  std::string_view protocol;
  L3Flag flag;
  bool behindSnap;  // also recognised as a SNAP type
};

constexpr EtherType kEtherTypes[] = {
    {0x0800, "IP", L3Flag::Ip, true},
    {0x0806, "ARP", L3Flag::Arp, true},
    {0x8137, "IPX", L3Flag::Ipx, false},
};

constexpr std::size_t kKindLength = 9;
constexpr bool ProtocolsFit() {
  for (const SapPair& row : kSapPairs)
    if (row.protocol.size() > kKindLength) return false;
  for (const EtherType& row : kEtherTypes)
    if (row.protocol.size() > kKindLength) return false;
  return true;
}
static_assert(ProtocolsFit(), "layer-3 protocol texts hold 9 characters");

// The first type/length value that is a type: 0x0600 (IEEE 802.3); only its high byte is tested.
constexpr std::uint8_t kFirstTypeHighByte = 0x06;

const SapPair* FindSapPair(std::uint8_t dsap, std::uint8_t ssap) {
  if (dsap != ssap) return nullptr;
  for (const SapPair& row : kSapPairs)
    if (row.sap == dsap) return &row;
  return nullptr;
}

const EtherType* FindEtherType(std::uint16_t type) {
  for (const EtherType& row : kEtherTypes)
    if (row.type == type) return &row;
  return nullptr;
}

void RaiseFlag(DecodedFrame& d, L3Flag flag) {
  switch (flag) {
    case L3Flag::Ip: d.IP_Flag = Switch::On; break;
    case L3Flag::Arp:
      d.ARP_Flag = Switch::On;
      d.ARP_TableFlag = Switch::On;
      break;
    case L3Flag::Ipx: d.IPX_Flag = Switch::On; break;
    case L3Flag::None: break;
  }
}

// "0x" and four hexadecimal digits.
void AssignHexProtocol(FixedText<9>& out, std::uint8_t high, std::uint8_t low) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  const char text[6] = {'0', 'x', kDigits[high >> 4], kDigits[high & 15], kDigits[low >> 4], kDigits[low & 15]};
  out.assign({text, sizeof text});
}

}  // namespace

void ClassifyDlc(const FrameRecord& f, LanKind lan, DecodedFrame& d, Probe& probe) {
  Passing(probe, "DLC / LLC / SNAP / ...");
  d.DLC_HdrLen = 0;
  d.DLC_Kind = {};

  const int m = d.MAC_HdrLen;
  const bool ethernet = lan == LanKind::Ethernet;
  // An Ethernet frame shorter than two bytes has no type/length field at all.
  const bool typeField = ethernet && m >= 2;
  const std::uint8_t dsap = f.Byte(m);
  const std::uint8_t ssap = f.Byte(m + 1);

  // The SAP rule runs for every frame, Ethernet frames with a type field included.
  const SapPair* pair = FindSapPair(dsap, ssap);
  if (pair == nullptr) {
    d.DLC_Kind = "LLC";
    d.DLC_HdrLen = 3;
    AssignHexProtocol(d.L3_Protocol, dsap, ssap);
  } else {
    switch (pair->rule) {
      case SapRule::Ignore: break;
      case SapRule::Llc:
      case SapRule::LlcIpx:
        d.DLC_Kind = "LLC";
        d.DLC_HdrLen = 3;
        d.L3_Protocol = pair->protocol;
        if (pair->rule == SapRule::LlcIpx) RaiseFlag(d, L3Flag::Ipx);
        break;
      case SapRule::Snap: {
        d.DLC_Kind = "LLC_SNAP";
        d.DLC_HdrLen = 8;
        d.L3_Protocol = pair->protocol;
        // RFC 1042: organisation code 0 means the SNAP type is an Ethernet type.
        const bool encapsulatedEthernet = f.Byte(m + 3) == 0 && f.Byte(m + 4) == 0 && f.Byte(m + 5) == 0;
        if (encapsulatedEthernet) {
          const EtherType* type = FindEtherType(f.Word(m + 6));
          if (type != nullptr && type->behindSnap) {
            d.L3_Protocol = type->protocol;
            RaiseFlag(d, type->flag);
          } else {
            AssignHexProtocol(d.L3_Protocol, f.Byte(m + 6), f.Byte(m + 7));
          }
        }
        break;
      }
      case SapRule::Novell:
        // Raw Novell 802.3 is taken only behind a length field (the type rule below takes the
        // rest, so a type 0x06xx is not shortened twice); its IPX header is not decoded.
        if (typeField && f.Byte(m - 2) < kFirstTypeHighByte) {
          d.DLC_Kind = "Novell";
          d.DLC_HdrLen = 3;
          d.L3_Protocol = pair->protocol;
          d.MAC_HdrLen = static_cast<std::uint16_t>(d.MAC_HdrLen - 2);
        }
        break;
    }
  }

  // Ethernet type rule: the field holds a type, not a length; it overrides the SAP rule's texts
  // and lengths, but not the flags it raised.
  if (typeField && f.Byte(m - 2) >= kFirstTypeHighByte) {
    d.MAC_HdrLen = static_cast<std::uint16_t>(d.MAC_HdrLen - 2);
    d.DLC_HdrLen = 2;
    d.DLC_Kind = "EtherType";
    const EtherType* type = FindEtherType(f.Word(m - 2));
    if (type != nullptr) {
      d.L3_Protocol = type->protocol;
      RaiseFlag(d, type->flag);
    } else {
      AssignHexProtocol(d.L3_Protocol, f.Byte(m - 2), f.Byte(m - 1));
    }
  }
}

}  // namespace kv::decode
