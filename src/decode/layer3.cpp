// The layer-3 decoders: IPX header, IPv4 addresses and parameters, ARP / RARP body.
#include "decode/layer3.h"

#include <algorithm>
#include <array>

#include "core/address_text.h"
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

constexpr std::string_view kUnknown = "?";
constexpr int kIpHeaderWalk = 20;
constexpr int kArpBodyWalk = 28;
constexpr int kArpParameterWalk = 40;
constexpr int kIpxHeaderWalk = 30;

// Offset of the layer-3 header.
int HeaderStart(const DecodedFrame& d) { return d.MAC_HdrLen + d.DLC_HdrLen; }

// Visits the frame positions first, first + 1, ... (position = frame offset + 1) while the
// position is below SliceLength and below `end`; the first position is always visited. `store`
// gets r = position - h and the byte, only for positions the slice holds, so a header cut by the
// slice leaves the fields beyond it alone. `store` does something only for r in [from, to): when
// nobody watches byte by byte, only those positions are visited.
template <typename Store>
void Walk(const FrameRecord& f, Probe& probe, int first, int end, int h, bool show, int from, int to, Store store) {
  if (!probe.EveryByte()) {
    const int lastVisited = std::max(first, std::min(f.SliceLength, end));
    const int lo = std::max({first, h + from, 1}), hi = std::min({lastVisited, h + to - 1, f.Stored()});
    for (int position = lo; position <= hi; ++position)
      store(position - h, f.FrameBytes[static_cast<std::size_t>(position - 1)]);
    return;
  }
  for (int position = first;; ++position) {
    const std::uint8_t byte = f.Byte(position - 1);
    if (show) probe.Byte(position, byte);
    if (position >= 1 && position <= f.Stored()) store(position - h, byte);
    probe.Step();
    if (!(position < f.SliceLength && position < end)) break;
  }
}

// Stores the byte of walk position r into an address whose first octet is at walk position `from`.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& octets, int r, int from, std::uint8_t byte) {
  if (r >= from && r < from + static_cast<int>(N)) octets[static_cast<std::size_t>(r - from)] = byte;
}

void ShowHeaderStart(const FrameRecord& f, Probe& probe, int h) {
  if (probe.EveryByte()) probe.Byte(h, f.Byte(h - 1));
}

void WalkArpAddresses(const FrameRecord& f, DecodedFrame& d, Probe& probe, int h, int length) {
  Walk(f, probe, h + 1, h + length, h, false, 9, 29, [&d](int r, std::uint8_t byte) {
    Put(d.ARP_SenderHw, r, 9, byte);
    Put(d.ARP_SenderIp, r, 15, byte);
    Put(d.ARP_TargetHw, r, 19, byte);
    Put(d.ARP_TargetIp, r, 25, byte);
  });
}

}  // namespace

void DecodeIpx(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.IPX_Flag)) return;
  const int h = HeaderStart(d);
  Passing(probe, "IPX Parameters ...");
  ShowHeaderStart(f, probe, h);
  Walk(f, probe, h + 1, h + kIpxHeaderWalk, h, false, 3, 29, [&d](int r, std::uint8_t byte) {
    if (r == 3) d.L3_HdrLen = 30;
    if (r == 6) {
      d.IPX_PacketType = byte;
      d.IPX_TypeName = NameOf(kIpxPacketTypes, byte, kUnknown);
      d.L4_Protocol = d.IPX_TypeName.substr(0, 16);
    }
    Put(d.IPX_DestinNet, r, 7, byte);
    Put(d.IPX_DestinNode, r, 11, byte);
    Put(d.IPX_SourceNet, r, 19, byte);
    Put(d.IPX_SourceNode, r, 23, byte);
  });
  Passing(probe, " ");
}

void DecodeIpAddresses(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  const int h = HeaderStart(d);
  if (IsOn(d.IP_Flag)) {
    Passing(probe, "IP Addresses ...");
    // Shown from the first byte of the frame; only the IP header's addresses are stored.
    Walk(f, probe, 1, h + kIpHeaderWalk, h, true, 13, 21, [&d](int r, std::uint8_t byte) {
      Put(d.IP_Source, r, 13, byte);
      Put(d.IP_Destin, r, 17, byte);
    });
    Passing(probe, " ");
  }
  if (IsOn(d.ARP_Flag)) {
    Passing(probe, "IP Addresses ...");
    ShowHeaderStart(f, probe, h);
    WalkArpAddresses(f, d, probe, h, kArpBodyWalk);
    Passing(probe, " ");
  }
}

void DecodeIpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.IP_Flag)) return;
  const int h = HeaderStart(d);
  Passing(probe, "IP Parameters ...");
  ShowHeaderStart(f, probe, h);
  Walk(f, probe, h + 1, h + kIpHeaderWalk, h, false, 1, 11, [&d](int r, std::uint8_t byte) {
    if (r == 1) {
      d.IP_Version = static_cast<std::uint8_t>(Nibble('H', byte));
      d.IP_HdrWords = static_cast<std::uint8_t>(Nibble('L', byte));
      d.L3_HdrLen = static_cast<std::uint8_t>(d.IP_HdrWords * 4);
    }
    if (r == 10) {
      d.IP_ProtoNum = byte;
      // An unlisted protocol keeps the name the reset gave.
      const std::string_view name = NameOf(kIpProtocols, byte, {});
      if (!name.empty()) d.IP_ProtoName = name;
      d.L4_Protocol = d.IP_ProtoName.substr(0, 16);
    }
  });
  Passing(probe, " ");
}

void DecodeArpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.ARP_Flag)) return;
  const int h = HeaderStart(d);
  Passing(probe, "ARP Parameters ...");
  ShowHeaderStart(f, probe, h);
  // Only the low byte of the 16-bit operation field is read.
  Walk(f, probe, h + 1, h + kArpParameterWalk, h, false, 8, 9, [&d](int r, std::uint8_t byte) {
    if (r == 8) {
      d.ARP_OpCode = byte;
      const std::string_view name = NameOf(kArpOperations, byte, {});
      if (!name.empty()) d.ARP_OpText = name;
    }
  });
  Passing(probe, " ");
  WalkArpAddresses(f, d, probe, h, kArpParameterWalk);
}

}  // namespace kv::decode
