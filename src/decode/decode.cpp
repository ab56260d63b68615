// The decoded frame record's stages: its reset, the protocol flags reset and the address texts.
#include "decode/decode.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "core/address_text.h"

namespace kv::decode {
namespace {
// Where the part of the record that every frame starts afresh ends.
constexpr std::size_t kResetPart = offsetof(DecodedFrame, MAC_SourceText);
static_assert(std::is_trivially_copyable_v<DecodedFrame> && std::is_standard_layout_v<DecodedFrame>,
              "the reset copies bytes");
static_assert(offsetof(DecodedFrame, IPX_DestinNet) < kResetPart && offsetof(DecodedFrame, MAC_Source) > kResetPart,
              "every field that is reset lies before the texts and the kept fields");
const DecodedFrame kFreshFrame{};
}  // namespace

void ResetDecodedFrame(DecodedFrame& d) {
  // The first part of the record takes a fresh record's values in one copy. MAC_Source,
  // MAC_Destin, SR_Ring, SR_Bridge, IP_Version and IP_HdrWords are kept between frames; the
  // address texts are rebuilt by FormatAddresses.
  std::memcpy(static_cast<void*>(&d), &kFreshFrame, kResetPart);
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
