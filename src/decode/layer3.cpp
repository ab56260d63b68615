// The layer-3 decoders: IPX header, IPv4 addresses and parameters, ARP / RARP body.
#include "decode/layer3.h"

#include <algorithm>
#include <array>
#include <cstring>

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

constexpr ByteNames kIpProtocolNames(kIpProtocols);
constexpr ByteNames kArpOperationNames(kArpOperations);
constexpr ByteNames kIpxPacketTypeNames(kIpxPacketTypes);

constexpr std::string_view kUnknown = "?";
constexpr int kIpHeaderWalk = 20;
constexpr int kArpBodyWalk = 28;
constexpr int kArpParameterWalk = 40;
constexpr int kIpxHeaderWalk = 30;

// Offset of the layer-3 header.
inline int HeaderStart(const DecodedFrame& d) { return d.frame.MAC_HdrLen + d.frame.DLC_HdrLen; }

// Visits the frame positions first, first + 1, ... (position = frame offset + 1) while the
// position is below SliceLength and below `end`; the first position is always visited. `store`
// gets r = position - h and the byte, only for positions the slice holds, so a header cut by the
// slice leaves the fields beyond it alone. `store` does something only for r in [from, to): when
// nobody watches byte by byte (`each` false), only those positions are visited.
template <typename Store>
void Walk(const FrameRecord& f, Probe& probe, bool each, int first, int end, int h, bool show, int from, int to,
          Store store) {
  if (!each) {
    const int lastVisited = std::max(first, std::min(f.SliceLength, end));
    const int lo = std::max({first, h + from, 1}), hi = std::min({lastVisited, h + to - 1, f.Stored()});
    for (int position = lo; position <= hi; ++position)
      store(position - h, f.Data()[position - 1]);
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

// Whether a walk nobody watches stores every r in [from, to): then the fields are taken from the
// frame's bytes at once, with no test per byte.
inline bool WalkHoldsAll(const FrameRecord& f, int first, int end, int h, int from, int to) {
  const int lastVisited = std::max(first, std::min(f.SliceLength, end));
  return h + from >= std::max(first, 1) && h + to - 1 <= std::min(lastVisited, f.Stored());
}

// The byte of walk position r (frame offset h + r - 1), for a walk that holds it.
inline std::uint8_t At(const FrameRecord& f, int h, int r) { return f.Data()[h + r - 1]; }

// An address whose first octet is at walk position `from`, for a walk that holds it whole.
template <std::size_t N>
void Take(std::array<std::uint8_t, N>& octets, const FrameRecord& f, int h, int from) {
  std::memcpy(octets.data(), f.Data() + (h + from - 1), N);
}

// Stores the byte of walk position r into an address whose first octet is at walk position `from`.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& octets, int r, int from, std::uint8_t byte) {
  if (r >= from && r < from + static_cast<int>(N)) octets[static_cast<std::size_t>(r - from)] = byte;
}

// Shows the byte before the header in debug mode; whether the walk after it is watched byte by
// byte is asked again then, since a key read in the pause after the byte may switch debug mode.
inline bool ShowHeaderStart(const FrameRecord& f, Probe& probe, int h) {
  if (!probe.EveryByte()) return false;
  probe.Byte(h, f.Byte(h - 1));
  return probe.EveryByte();
}

void WalkArpAddresses(const FrameRecord& f, DecodedFrame& d, Probe& probe, bool each, int h, int length) {
  if (!each && WalkHoldsAll(f, h + 1, h + length, h, 9, 29)) {
    Take(d.frame.ARP_SenderHw, f, h, 9);
    Take(d.frame.ARP_SenderIp, f, h, 15);
    Take(d.frame.ARP_TargetHw, f, h, 19);
    Take(d.frame.ARP_TargetIp, f, h, 25);
    return;
  }
  Walk(f, probe, each, h + 1, h + length, h, false, 9, 29, [&d](int r, std::uint8_t byte) {
    Put(d.frame.ARP_SenderHw, r, 9, byte);
    Put(d.frame.ARP_SenderIp, r, 15, byte);
    Put(d.frame.ARP_TargetHw, r, 19, byte);
    Put(d.frame.ARP_TargetIp, r, 25, byte);
  });
}

}  // namespace

// Whether the passing texts can be seen is asked once per stage: it changes only between frames.

void DecodeIpx(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.frame.IPX_Flag)) return;
  const int h = HeaderStart(d);
  const bool watching = probe.Watching();
  if (watching) probe.Stage("IPX Parameters ...");
  const bool each = ShowHeaderStart(f, probe, h);
  const auto type = [&d](std::uint8_t byte) {
    d.frame.IPX_PacketType = byte;
    d.frame.IPX_TypeName = kIpxPacketTypeNames(byte, kUnknown);
    d.frame.L4_Protocol = d.frame.IPX_TypeName.substr(0, 16);
  };
  if (!each && WalkHoldsAll(f, h + 1, h + kIpxHeaderWalk, h, 3, 29)) {
    d.frame.L3_HdrLen = 30;
    type(At(f, h, 6));
    Take(d.frame.IPX_DestinNet, f, h, 7);
    Take(d.frame.IPX_DestinNode, f, h, 11);
    Take(d.frame.IPX_SourceNet, f, h, 19);
    Take(d.frame.IPX_SourceNode, f, h, 23);
  } else {
    Walk(f, probe, each, h + 1, h + kIpxHeaderWalk, h, false, 3, 29, [&d, &type](int r, std::uint8_t byte) {
      if (r == 3) d.frame.L3_HdrLen = 30;
      if (r == 6) type(byte);
      Put(d.frame.IPX_DestinNet, r, 7, byte);
      Put(d.frame.IPX_DestinNode, r, 11, byte);
      Put(d.frame.IPX_SourceNet, r, 19, byte);
      Put(d.frame.IPX_SourceNode, r, 23, byte);
    });
  }
  if (watching) probe.Stage(" ");
}

void DecodeIpAddresses(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.frame.IP_Flag) && !IsOn(d.frame.ARP_Flag)) return;
  const int h = HeaderStart(d);
  const bool watching = probe.Watching();
  if (IsOn(d.frame.IP_Flag)) {
    if (watching) probe.Stage("IP Addresses ...");
    const bool each = probe.EveryByte();
    // Shown from the first byte of the frame; only the IP header's addresses are stored.
    if (!each && WalkHoldsAll(f, 1, h + kIpHeaderWalk, h, 13, 21)) {
      Take(d.frame.IP_Source, f, h, 13);
      Take(d.frame.IP_Destin, f, h, 17);
    } else {
      Walk(f, probe, each, 1, h + kIpHeaderWalk, h, true, 13, 21, [&d](int r, std::uint8_t byte) {
        Put(d.frame.IP_Source, r, 13, byte);
        Put(d.frame.IP_Destin, r, 17, byte);
      });
    }
    if (watching) probe.Stage(" ");
  }
  if (IsOn(d.frame.ARP_Flag)) {
    if (watching) probe.Stage("IP Addresses ...");
    WalkArpAddresses(f, d, probe, ShowHeaderStart(f, probe, h), h, kArpBodyWalk);
    if (watching) probe.Stage(" ");
  }
}

void DecodeIpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.frame.IP_Flag)) return;
  const int h = HeaderStart(d);
  const bool watching = probe.Watching();
  if (watching) probe.Stage("IP Parameters ...");
  const bool each = ShowHeaderStart(f, probe, h);
  const auto version = [&d](std::uint8_t byte) {
    d.kept.IP_Version = static_cast<std::uint8_t>(Nibble('H', byte));
    d.kept.IP_HdrWords = static_cast<std::uint8_t>(Nibble('L', byte));
    d.frame.L3_HdrLen = static_cast<std::uint8_t>(d.kept.IP_HdrWords * 4);
  };
  const auto protocol = [&d](std::uint8_t byte) {
    d.frame.IP_ProtoNum = byte;
    // An unlisted protocol keeps the name the reset gave.
    d.frame.IP_ProtoName = kIpProtocolNames(byte, d.frame.IP_ProtoName);
    d.frame.L4_Protocol = d.frame.IP_ProtoName.substr(0, 16);
  };
  if (!each && WalkHoldsAll(f, h + 1, h + kIpHeaderWalk, h, 1, 11)) {
    version(At(f, h, 1));
    protocol(At(f, h, 10));
  } else {
    Walk(f, probe, each, h + 1, h + kIpHeaderWalk, h, false, 1, 11, [&](int r, std::uint8_t byte) {
      if (r == 1) version(byte);
      if (r == 10) protocol(byte);
    });
  }
  if (watching) probe.Stage(" ");
}

void DecodeArpParameters(const FrameRecord& f, DecodedFrame& d, Probe& probe) {
  if (!IsOn(d.frame.ARP_Flag)) return;
  const int h = HeaderStart(d);
  const bool watching = probe.Watching();
  if (watching) probe.Stage("ARP Parameters ...");
  const bool each = ShowHeaderStart(f, probe, h);
  // Only the low byte of the 16-bit operation field is read.
  const auto operation = [&d](std::uint8_t byte) {
    d.frame.ARP_OpCode = byte;
    d.frame.ARP_OpText = kArpOperationNames(byte, d.frame.ARP_OpText);
  };
  if (!each && WalkHoldsAll(f, h + 1, h + kArpParameterWalk, h, 8, 9))
    operation(At(f, h, 8));
  else
    Walk(f, probe, each, h + 1, h + kArpParameterWalk, h, false, 8, 9, [&](int r, std::uint8_t byte) {
      if (r == 8) operation(byte);
    });
  if (watching) probe.Stage(" ");
  WalkArpAddresses(f, d, probe, probe.EveryByte(), h, kArpParameterWalk);
}

}  // namespace kv::decode
