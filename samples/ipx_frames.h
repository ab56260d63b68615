// NetWare packet builders: the IPX header, RIP, SAP, NCP requests and replies, and the watchdog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"

namespace samples {

struct IpxAddress {
  std::uint32_t network = 0;
  Mac node;
  std::uint16_t socket = 0;
};

constexpr std::uint16_t kSocketNcp = 0x0451;
constexpr std::uint16_t kSocketSap = 0x0452;
constexpr std::uint16_t kSocketRip = 0x0453;

constexpr std::uint8_t kIpxUnknown = 0;
constexpr std::uint8_t kIpxRip = 1;
constexpr std::uint8_t kIpxSap = 4;
constexpr std::uint8_t kIpxNcp = 17;

constexpr Mac kIpxInternalNode{{0, 0, 0, 0, 0, 1}};  // a server's node on its internal network

// The 30-byte IPX header (checksum 0xFFFF, i.e. none) followed by `data`.
Bytes ipx(std::uint8_t packet_type, const IpxAddress& dst, const IpxAddress& src, const Bytes& data);

struct RipEntry {
  std::uint32_t network;
  std::uint16_t hops;
  std::uint16_t ticks;
};
Bytes rip_request(std::uint32_t network);
Bytes rip_response(const std::vector<RipEntry>& entries);

constexpr std::uint16_t kSapFileServer = 0x0004;
constexpr std::uint16_t kSapGeneralResponse = 2;
constexpr std::uint16_t kSapNearestQuery = 3;
constexpr std::uint16_t kSapNearestResponse = 4;

struct SapEntry {
  std::uint16_t server_type;
  std::string name;
  IpxAddress address;
  std::uint16_t hops;
};
Bytes sap_nearest_query(std::uint16_t server_type);
Bytes sap_response(std::uint16_t operation, const std::vector<SapEntry>& entries);

// NCP request types.
constexpr std::uint16_t kNcpCreateConnection = 0x1111;
constexpr std::uint16_t kNcpRequest = 0x2222;
constexpr std::uint16_t kNcpDestroyConnection = 0x5555;

// Request functions the sample clients use.
constexpr std::uint8_t kNcpGetServerTime = 0x14;
constexpr std::uint8_t kNcpNegotiateBuffer = 0x21;
constexpr std::uint8_t kNcpCloseFile = 0x42;
constexpr std::uint8_t kNcpReadFile = 0x48;

struct NcpHeader {
  std::uint8_t sequence = 0;
  std::uint16_t connection = 0xFFFF;  // 0xFFFF until the server has given one
  std::uint8_t task = 0;
};

// A request; `function` is written only for the 0x2222 type, followed by `data`.
Bytes ncp_request(std::uint16_t type, const NcpHeader& header, std::uint8_t function, const Bytes& data);
Bytes ncp_reply(const NcpHeader& header, std::uint8_t completion, const Bytes& data);

// The watchdog poll ('?') a server sends to an idle client, and the answer ('Y').
Bytes netware_watchdog(std::uint8_t connection, char signature);

}  // namespace samples
