// Link-layer frame builders.
#include "link_frames.h"

#include <stdexcept>

namespace samples {

Bytes llc_u(std::uint8_t dsap, std::uint8_t ssap, std::uint8_t control, const Bytes& info) {
  Bytes out{dsap, ssap, control};
  put(out, info);
  return out;
}

Bytes llc_ui(std::uint8_t dsap, std::uint8_t ssap, const Bytes& info) { return llc_u(dsap, ssap, kLlcUi, info); }

Bytes llc_i(std::uint8_t dsap, std::uint8_t ssap, std::uint8_t ns, std::uint8_t nr, bool poll, const Bytes& info) {
  // Bit 0 of the first control byte stays 0, which marks an information frame; in the second byte
  // it is the poll bit. N(S) 5 and N(R) 3 with poll give 0x0A 0x07. The masks make 128 wrap to 0.
  Bytes out{dsap, ssap, static_cast<std::uint8_t>((ns & 0x7F) << 1),
            static_cast<std::uint8_t>(((nr & 0x7F) << 1) | (poll ? 1 : 0))};
  put(out, info);
  return out;
}

Bytes llc_rr(std::uint8_t dsap, std::uint8_t ssap, std::uint8_t nr, bool poll_final) {
  return Bytes{dsap, ssap, 0x01, static_cast<std::uint8_t>(((nr & 0x7F) << 1) | (poll_final ? 1 : 0))};
}

Bytes xid_basic(std::uint8_t window) {
  return Bytes{0x81, 0x03, static_cast<std::uint8_t>(window << 1)};
}

Bytes snap(std::uint32_t oui, std::uint16_t type, const Bytes& payload) {
  Bytes out{kSapSnap, kSapSnap, kLlcUi, static_cast<std::uint8_t>(oui >> 16), static_cast<std::uint8_t>(oui >> 8),
            static_cast<std::uint8_t>(oui)};
  put16(out, type);
  put(out, payload);
  return out;
}

namespace {
void pad_ethernet(Bytes& frame) {
  if (frame.size() < kEthernetMinimum) frame.resize(kEthernetMinimum, 0);
}
}  // namespace

// There is no length field, so a receiver cannot tell padding from payload here; the protocol
// inside must carry its own length. Payloads under 46 bytes are padded.
Bytes ethernet_ii(const Mac& dst, const Mac& src, std::uint16_t type, const Bytes& payload) {
  Bytes out;
  put(out, dst);
  put(out, src);
  put16(out, type);
  put(out, payload);
  pad_ethernet(out);
  return out;
}

Bytes ethernet_8023(const Mac& dst, const Mac& src, const Bytes& pdu) {
  // The same two bytes hold a type in Ethernet II, where values start at 1536; the 1500 limit
  // keeps a length from being read as one.
  if (pdu.size() > 1500) throw std::invalid_argument("802.3 payload too long");
  Bytes out;
  put(out, dst);
  put(out, src);
  put16(out, static_cast<std::uint16_t>(pdu.size()));  // the length excludes the padding
  put(out, pdu);
  pad_ethernet(out);
  return out;
}

Bytes encode_rif(const Rif& rif) {
  const std::size_t length = 2 + 2 * rif.route.size();
  if (length > 18) throw std::invalid_argument("more than eight route designators");
  Bytes out;
  // The length shares its byte with the routing type in bits 7-5, and at no more than 18 it stays
  // within the low five bits. Two designators on a specific route with the default frame size give
  // 0x06 0x30, or 0x06 0xB0 when reversed. Ring 0x010 with bridge 1 becomes 0x0101.
  put8(out, static_cast<std::uint8_t>(static_cast<std::uint8_t>(rif.routing) | length));
  put8(out, static_cast<std::uint8_t>((rif.reverse ? 0x80 : 0x00) | ((rif.largest_frame & 0x07) << 4)));
  for (const RouteDesignator& d : rif.route)
    put16(out, static_cast<std::uint16_t>(((d.ring & 0x0FFF) << 4) | (d.bridge & 0x0F)));
  return out;
}

Bytes token_ring(std::uint8_t fc, const Mac& dst, const Mac& src, const std::optional<Rif>& rif, const Bytes& payload) {
  // In a source address this bit announces a routing field. It must come in clear, as it is set
  // below on a copy, and only when the output of encode_rif follows the addresses.
  if (src.octet[0] & 0x80) throw std::invalid_argument("Token Ring source with group bit");
  Bytes out{kAcFrame, fc};
  put(out, dst);
  Mac source = src;
  if (rif) source.octet[0] |= 0x80;
  put(out, source);
  if (rif) put(out, encode_rif(*rif));
  put(out, payload);
  return out;
}

Link answer_link(const Link& link) {
  Link answer{link.lan, link.src, link.dst, link.rif};
  if (answer.rif) {
    // An explorer has no finished route to turn round, so the caller must first replace its rif
    // with a specific one. Flipping the direction bit leaves the designators in their order, and
    // answering an answer gives back the first link.
    if (answer.rif->routing != Routing::Specific) throw std::logic_error("an explorer is answered over a route");
    answer.rif->reverse = !answer.rif->reverse;
  }
  return answer;
}

Bytes frame_typed(const Link& link, std::uint16_t type, const Bytes& payload) {
  if (link.lan == Lan::Ethernet) return ethernet_ii(link.dst, link.src, type, payload);
  return token_ring(kFcLlc, link.dst, link.src, link.rif, snap(0, type, payload));
}

Bytes frame_llc(const Link& link, const Bytes& llc_pdu) {
  if (link.lan == Lan::Ethernet) return ethernet_8023(link.dst, link.src, llc_pdu);
  return token_ring(kFcLlc, link.dst, link.src, link.rif, llc_pdu);
}

Bytes frame_ipx(const Link& link, IpxFraming framing, const Bytes& ipx_packet) {
  switch (framing) {
    case IpxFraming::EthernetII:
      // On Token Ring frame_typed uses SNAP with OUI 0, so this case and Snap give the same bytes
      // there.
      return frame_typed(link, kTypeIpx, ipx_packet);
    case IpxFraming::Llc:
      return frame_llc(link, llc_ui(kSapIpx, kSapIpx, ipx_packet));
    case IpxFraming::Snap:
      return frame_llc(link, snap(0, kTypeIpx, ipx_packet));
    case IpxFraming::Raw8023:
      // Novell's own framing: the IPX checksum field 0xFFFF stands where the SAPs would be.
      if (link.lan != Lan::Ethernet) throw std::logic_error("raw 802.3 exists on Ethernet only");
      return ethernet_8023(link.dst, link.src, ipx_packet);
  }
  throw std::logic_error("unknown IPX framing");
}

std::string_view framing_name(IpxFraming framing) {
  switch (framing) {
    case IpxFraming::EthernetII: return "Ethernet_II";
    case IpxFraming::Llc: return "Ethernet_802.2";
    case IpxFraming::Snap: return "Ethernet_SNAP";
    case IpxFraming::Raw8023: return "Ethernet_802.3";
  }
  return "?";
}

// The BPDU is 35 bytes before the LLC header is added. Its timers count 1/256 seconds, hence 20 *
// 256 for 20 seconds, while message_age_256ths is already in that unit and goes in unscaled.
Bytes stp_config_bpdu(const StpConfig& c) {
  Bytes bpdu;
  put16(bpdu, 0x0000);  // protocol identifier
  put8(bpdu, 0x00);     // version
  put8(bpdu, 0x00);     // configuration BPDU
  put8(bpdu, c.flags);
  put16(bpdu, c.root_priority);
  put(bpdu, c.root);
  put32(bpdu, c.root_cost);
  put16(bpdu, c.bridge_priority);
  put(bpdu, c.bridge);
  put16(bpdu, c.port);
  put16(bpdu, c.message_age_256ths);
  put16(bpdu, 20 * 256);  // max age
  put16(bpdu, 2 * 256);   // hello time
  put16(bpdu, 15 * 256);  // forward delay
  return llc_ui(kSapStp, kSapStp, bpdu);
}

Bytes stp_tcn_bpdu() { return llc_ui(kSapStp, kSapStp, Bytes{0x00, 0x00, 0x00, 0x80}); }

namespace {
void put_tlv(Bytes& out, std::uint16_t type, const Bytes& value) {
  put16(out, type);
  // The length includes the four bytes of type and length: a 6-byte text gives 10.
  put16(out, static_cast<std::uint16_t>(4 + value.size()));
  put(out, value);
}
}  // namespace

Bytes cdp_announcement(std::string_view device, std::string_view port, std::string_view software,
                       std::string_view platform, const Ip4& address) {
  // Everything but the texts adds up to 45 bytes, so the four texts together need an odd number of
  // characters to pass the parity check below.
  Bytes pdu{0x02, 180, 0x00, 0x00};  // version 2, hold time 180 s, checksum filled in below
  put_tlv(pdu, 0x0001, text_bytes(device));
  Bytes addresses;
  put32(addresses, 1);               // one address
  put8(addresses, 0x01);             // protocol type NLPID
  put8(addresses, 1);                // protocol length
  put8(addresses, 0xCC);             // IP
  put16(addresses, 4);
  put(addresses, address);
  put_tlv(pdu, 0x0002, addresses);
  put_tlv(pdu, 0x0003, text_bytes(port));
  put_tlv(pdu, 0x0004, Bytes{0x00, 0x00, 0x00, 0x01});  // capabilities: router
  put_tlv(pdu, 0x0005, text_bytes(software));
  put_tlv(pdu, 0x0006, text_bytes(platform));
  // An even length keeps clear of the odd-byte quirk of Cisco's checksum.
  if (pdu.size() % 2 != 0) throw std::invalid_argument("CDP texts must give an even length");
  // This must come last, with the checksum field still zero: it covers the whole PDU from the
  // version byte on, but not the SNAP header.
  set16(pdu, 2, internet_checksum(pdu.data(), pdu.size()));
  return snap(0x00000C, 0x2000, pdu);
}

Bytes loopback_reply() {
  Bytes out;
  put16le(out, 0);  // skip count
  put16le(out, 1);  // function: reply
  put16le(out, 0);  // receipt number
  put_zeros(out, 40);
  return out;
}

Bytes ring_poll_vector(std::uint8_t vector_id, const Mac& upstream_neighbour, std::uint32_t physical_drop) {
  Bytes out;
  // 18 counts this field itself: 4 bytes of vector header, 8 for the address subvector and 6 for
  // the drop number, whose lengths include their own two leading bytes. Token Ring framing is left
  // to the caller.
  put16(out, 18);        // major vector length
  put8(out, 0x00);       // destination class ring station, source class ring station
  put8(out, vector_id);  // 0x05 active monitor present, 0x06 standby monitor present
  put8(out, 8);          // subvector: upstream neighbour's address
  put8(out, 0x02);
  put(out, upstream_neighbour);
  put8(out, 6);  // subvector: physical drop number
  put8(out, 0x0B);
  put32(out, physical_drop);
  return out;
}

}  // namespace samples
