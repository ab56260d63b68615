// Link-layer frame builders: Ethernet II, IEEE 802.3 with 802.2 LLC and SNAP, Token Ring with its
// routing information field, and the link-level protocols (spanning tree, CDP, loopback, ring poll).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "trace_file.h"

namespace samples {

constexpr std::uint16_t kTypeIp = 0x0800;
constexpr std::uint16_t kTypeArp = 0x0806;
constexpr std::uint16_t kTypeIpx = 0x8137;
constexpr std::uint16_t kTypeLoopback = 0x9000;

constexpr std::uint8_t kSapNull = 0x00;
constexpr std::uint8_t kSapSna = 0x04;
constexpr std::uint8_t kSapStp = 0x42;
constexpr std::uint8_t kSapSnap = 0xAA;
constexpr std::uint8_t kSapIpx = 0xE0;
constexpr std::uint8_t kSapNetBios = 0xF0;
constexpr std::uint8_t kSapResponse = 0x01;  // C/R bit of the SSAP: set in responses

// Unnumbered LLC controls, with the poll/final bit set where the exchange uses it.
constexpr std::uint8_t kLlcUi = 0x03;
constexpr std::uint8_t kLlcSabme = 0x7F;
constexpr std::uint8_t kLlcUa = 0x73;
constexpr std::uint8_t kLlcDisc = 0x53;
constexpr std::uint8_t kLlcXid = 0xBF;
constexpr std::uint8_t kLlcTest = 0xF3;

Bytes llc_u(std::uint8_t dsap, std::uint8_t ssap, std::uint8_t control, const Bytes& info = {});
Bytes llc_ui(std::uint8_t dsap, std::uint8_t ssap, const Bytes& info);
// Information frame of LLC type 2: N(S) and N(R) modulo 128.
Bytes llc_i(std::uint8_t dsap, std::uint8_t ssap, std::uint8_t ns, std::uint8_t nr, bool poll, const Bytes& info);
// Receive Ready supervisory frame.
Bytes llc_rr(std::uint8_t dsap, std::uint8_t ssap, std::uint8_t nr, bool poll_final);
// LLC basic-format XID information field: types 1 and 2, receive window `window`.
Bytes xid_basic(std::uint8_t window);
// SNAP behind LLC AA AA 03 (RFC 1042 when oui is 0).
Bytes snap(std::uint32_t oui, std::uint16_t type, const Bytes& payload);

constexpr std::size_t kEthernetMinimum = 60;  // without the FCS, which the traces do not store
Bytes ethernet_ii(const Mac& dst, const Mac& src, std::uint16_t type, const Bytes& payload);
Bytes ethernet_8023(const Mac& dst, const Mac& src, const Bytes& pdu);

// IEEE 802.5 source routing. The routing type sits in bits 7-5 of routing control byte 1.
enum class Routing : std::uint8_t { Specific = 0x00, AllRoutes = 0x80, SingleRoute = 0xC0 };

struct RouteDesignator {
  std::uint16_t ring;   // 12 bits
  std::uint8_t bridge;  // 4 bits; 0 in the last designator
};

// Largest frame codes of routing control byte 2.
constexpr std::uint8_t kLf516 = 0, kLf1500 = 1, kLf2052 = 2, kLf4472 = 3, kLf8144 = 4, kLf11407 = 5,
                       kLf17800 = 6, kLfInitial = 7;

struct Rif {
  Routing routing = Routing::Specific;
  bool reverse = false;  // direction bit: the route is read from its end
  std::uint8_t largest_frame = kLf4472;
  std::vector<RouteDesignator> route;
};

Bytes encode_rif(const Rif& rif);

constexpr std::uint8_t kAcFrame = 0x10;  // priority 0, token bit set: a frame, not a token
constexpr std::uint8_t kFcLlc = 0x40;
constexpr std::uint8_t kFcActiveMonitorPresent = 0x05;
constexpr std::uint8_t kFcStandbyMonitorPresent = 0x06;

// The routing information indicator (bit 7 of the first source byte) is set when `rif` is given.
Bytes token_ring(std::uint8_t fc, const Mac& dst, const Mac& src, const std::optional<Rif>& rif, const Bytes& payload);

// Which way one station's frames go to another: the addresses and, on Token Ring, the route.
struct Link {
  Lan lan = Lan::Ethernet;
  Mac dst;
  Mac src;
  std::optional<Rif> rif;
};

// The link for the answer: addresses swapped; a specific route is kept and its direction bit
// flipped, which is how a station answers over the route a frame came in on.
Link answer_link(const Link& link);

// An Ethernet type on Ethernet; on Token Ring the same type behind SNAP.
Bytes frame_typed(const Link& link, std::uint16_t type, const Bytes& payload);
// An LLC PDU in an 802.3 frame or a Token Ring LLC frame.
Bytes frame_llc(const Link& link, const Bytes& llc_pdu);

// The four ways NetWare puts IPX on a LAN.
enum class IpxFraming { EthernetII, Llc, Snap, Raw8023 };
Bytes frame_ipx(const Link& link, IpxFraming framing, const Bytes& ipx_packet);
std::string_view framing_name(IpxFraming framing);

// IEEE 802.1D configuration BPDU as an LLC PDU (SAPs 0x42).
struct StpConfig {
  std::uint16_t root_priority = 0x8000;
  Mac root;
  std::uint32_t root_cost = 0;
  std::uint16_t bridge_priority = 0x8000;
  Mac bridge;
  std::uint16_t port = 0x8001;
  std::uint16_t message_age_256ths = 0;
  std::uint8_t flags = 0;
};
Bytes stp_config_bpdu(const StpConfig& config);
Bytes stp_tcn_bpdu();

// Cisco Discovery Protocol v2 announcement as an LLC PDU (SNAP with Cisco's OUI, type 0x2000).
Bytes cdp_announcement(std::string_view device, std::string_view port, std::string_view software,
                       std::string_view platform, const Ip4& address);

// Ethernet configuration test protocol reply, the keepalive a Cisco interface sends to itself.
Bytes loopback_reply();

// Token Ring MAC frame of the ring poll: Active (0x05) or Standby (0x06) Monitor Present, with the
// upstream neighbour's address and the physical drop number.
Bytes ring_poll_vector(std::uint8_t vector_id, const Mac& upstream_neighbour, std::uint32_t physical_drop);

}  // namespace samples
