// NetWare packet builders.
#include "ipx_frames.h"

#include <stdexcept>

namespace samples {

namespace {
void put_ipx_address(Bytes& out, const IpxAddress& a) {
  put32(out, a.network);
  put(out, a.node);
  put16(out, a.socket);
}
}  // namespace

Bytes ipx(std::uint8_t packet_type, const IpxAddress& dst, const IpxAddress& src, const Bytes& data) {
  // The length field counts the 30-byte header as well as the data, so a 10-byte RIP request gives
  // 40, and more than 65505 bytes of data would not fit in its 16 bits.
  const std::size_t length = 30 + data.size();
  if (length > 0xFFFF) throw std::invalid_argument("IPX packet too long");
  Bytes out;
  put16(out, 0xFFFF);
  put16(out, static_cast<std::uint16_t>(length));
  put8(out, 0);  // transport control: no router passed yet
  put8(out, packet_type);
  put_ipx_address(out, dst);
  put_ipx_address(out, src);
  put(out, data);
  return out;
}

// Ten bytes: the operation and one entry laid out as in rip_response. Hops and ticks are still
// unknown to the asker, so both go out as 0xFFFF.
Bytes rip_request(std::uint32_t network) {
  Bytes out;
  put16(out, 1);
  put32(out, network);
  put16(out, 0xFFFF);
  put16(out, 0xFFFF);
  return out;
}

Bytes rip_response(const std::vector<RipEntry>& entries) {
  Bytes out;
  put16(out, 2);
  for (const RipEntry& e : entries) {
    put32(out, e.network);
    put16(out, e.hops);
    put16(out, e.ticks);
  }
  return out;
}

Bytes sap_nearest_query(std::uint16_t server_type) {
  Bytes out;
  put16(out, kSapNearestQuery);
  put16(out, server_type);
  return out;
}

Bytes sap_response(std::uint16_t operation, const std::vector<SapEntry>& entries) {
  Bytes out;
  put16(out, operation);
  // Each entry takes 64 bytes: type 2, name 48, address 12 and hops 2. The name has no length
  // field, so its fixed width is what keeps the address in place.
  for (const SapEntry& e : entries) {
    put16(out, e.server_type);
    put_fixed_text(out, e.name, 48);
    put_ipx_address(out, e.address);
    put16(out, e.hops);
  }
  return out;
}

Bytes ncp_request(std::uint16_t type, const NcpHeader& h, std::uint8_t function, const Bytes& data) {
  Bytes out;
  put16(out, type);
  put8(out, h.sequence);
  // The connection number is split around the task byte, low half first: 0x0102 goes out as 02,
  // task, 01. ncp_reply must split it the same way.
  put8(out, static_cast<std::uint8_t>(h.connection));
  put8(out, h.task);
  put8(out, static_cast<std::uint8_t>(h.connection >> 8));
  if (type == kNcpRequest) put8(out, function);
  put(out, data);
  return out;
}

Bytes ncp_reply(const NcpHeader& h, std::uint8_t completion, const Bytes& data) {
  Bytes out;
  put16(out, 0x3333);
  put8(out, h.sequence);
  put8(out, static_cast<std::uint8_t>(h.connection));
  put8(out, h.task);
  put8(out, static_cast<std::uint8_t>(h.connection >> 8));
  put8(out, completion);
  put8(out, 0x00);  // connection status: all well
  put(out, data);
  return out;
}

Bytes netware_watchdog(std::uint8_t connection, char signature) {
  return Bytes{connection, static_cast<std::uint8_t>(signature)};
}

}  // namespace samples
