// NetWare client/server exchanges.
#include "netware_session.h"

#include <algorithm>

namespace samples {

namespace {
// Year since 1900, month, day, hour, minute, second, day of the week (0 = Sunday).
Bytes netware_date_time(std::uint64_t unix_seconds) {
  const std::int64_t days = static_cast<std::int64_t>(unix_seconds / 86400);
  const std::uint64_t second_of_day = unix_seconds % 86400;
  // Civil date from a day count (H. Hinnant's algorithm).
  const std::int64_t z = days + 719468;
  // z counts days from 1 March of year 0, so a leap day comes last in its year. An era is 400
  // years, or 146097 days, and plain division is enough because the unsigned input keeps z
  // positive. For 5 March 1997, days is 9925, z 729393, era 4 and doe 145005.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, putting one back per century of 36524 days. In
  // the example (145005 - 99 + 3 - 0) / 365 gives yoe 397, which leaves doy at 4.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March here, and five of them in a row from March or August take 153 days.
  // With doy 4, mp is 0 and day is 5.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // mp 10 and 11 are January and February. They belong to the next civil year, hence the 1 added
  // to the year below.
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  // The year has one byte, which holds 1900 to 2155. Unix day 0 was a Thursday, hence days + 4:
  // 9929 % 7 is 3, a Wednesday.
  return Bytes{static_cast<std::uint8_t>(year - 1900), static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day),
               static_cast<std::uint8_t>(second_of_day / 3600), static_cast<std::uint8_t>(second_of_day / 60 % 60),
               static_cast<std::uint8_t>(second_of_day % 60), static_cast<std::uint8_t>((days + 4) % 7)};
}
}  // namespace

// Only references are kept, so all three arguments must outlive the session. The NCP connection
// and sequence live in the client, so a later session on the same client carries on from them.
NetWareSession::NetWareSession(Capture& capture, NetWareClient& client, const NetWareServer& server)
    : capture_(capture), client_(client), server_(server) {}

// NCP is addressed to the server's internal network, not to its adapter on the cable. The frames
// still travel over the client's to_server and from_server links.
IpxAddress NetWareSession::server_ncp_address() const {
  return IpxAddress{server_.internal_network, kIpxInternalNode, kSocketNcp};
}

// The source is the client's own address with the shell's socket. Exchanges that use another
// socket, such as SAP, RIP and the watchdog, build their frames themselves.
void NetWareSession::send_to_server(Micros t, std::uint8_t packet_type, const IpxAddress& dst, const Bytes& data) {
  capture_.add(t, frame_ipx(client_.to_server, client_.framing, ipx(packet_type, dst, client_.address, data)));
}

void NetWareSession::send_to_client(Micros t, std::uint8_t packet_type, const IpxAddress& src, const Bytes& data) {
  capture_.add(t, frame_ipx(client_.from_server, client_.framing, ipx(packet_type, client_.address, src, data)));
}

// The answer comes from the server's MAC on the cable network, while the entry inside it names the
// internal NCP address that later requests use.
Micros NetWareSession::find_server(Micros t) {
  const IpxAddress from{client_.address.network, client_.address.node, 0x4002};
  const IpxAddress everyone{client_.address.network, kBroadcastMac, kSocketSap};
  capture_.add(t, frame_ipx(client_.query, client_.framing, ipx(kIpxSap, everyone, from, sap_nearest_query(kSapFileServer))));
  t += server_.turnaround;
  const IpxAddress server_sap{client_.address.network, server_.mac, kSocketSap};
  const SapEntry entry{kSapFileServer, server_.name, server_ncp_address(), 1};
  capture_.add(t, frame_ipx(client_.from_server, client_.framing,
                            ipx(kIpxSap, from, server_sap, sap_response(kSapNearestResponse, {entry}))));
  return t;
}

Micros NetWareSession::find_route(Micros t) {
  const IpxAddress from{client_.address.network, client_.address.node, kSocketRip};
  const IpxAddress everyone{client_.address.network, kBroadcastMac, kSocketRip};
  capture_.add(t, frame_ipx(client_.query, client_.framing, ipx(kIpxRip, everyone, from, rip_request(server_.internal_network))));
  t += server_.turnaround;
  const IpxAddress server_rip{client_.address.network, server_.mac, kSocketRip};
  capture_.add(t, frame_ipx(client_.from_server, client_.framing,
                            ipx(kIpxRip, from, server_rip, rip_response({{server_.internal_network, 1, 2}}))));
  return t;
}

// The reply is built from the same header as the request, so the sequence number may advance only
// after both are in the capture. The returned time is that of the reply.
Micros NetWareSession::request(Micros t, std::uint16_t type, std::uint8_t function, const Bytes& data,
                               const Bytes& reply, Micros server_work) {
  send_to_server(t, kIpxNcp, server_ncp_address(), ncp_request(type, client_.ncp, function, data));
  t += server_.turnaround + server_work;
  send_to_client(t, kIpxNcp, server_ncp_address(), ncp_reply(client_.ncp, 0x00, reply));
  ++client_.ncp.sequence;
  return t;
}

// Must come before the other NCP requests of a client that is not yet connected. The first
// exchange bypasses request() because its reply carries a different connection number from the one
// asked with.
Micros NetWareSession::attach(Micros t) {
  client_.ncp.sequence = 0;
  client_.ncp.connection = 0xFFFF;
  send_to_server(t, kIpxNcp, server_ncp_address(), ncp_request(kNcpCreateConnection, client_.ncp, 0, {}));
  t += server_.turnaround;
  // The server hands out the connection number in the reply's header.
  NcpHeader granted = client_.ncp;
  // Gives 2 to 201, fixed by the last octet of the node: 0x17 is 23 and yields 25. The result also
  // fits the single byte that watchdog() sends.
  granted.connection = static_cast<std::uint16_t>(2 + (client_.address.node.octet[5] % 200));
  send_to_client(t, kIpxNcp, server_ncp_address(), ncp_reply(granted, 0x00, {}));
  client_.ncp = granted;
  // Does by hand the step that request() would have done for the create exchange, which used
  // sequence 0.
  client_.ncp.sequence = 1;
  t += client_.turnaround;
  Bytes proposed;
  put16(proposed, client_.buffer_size);
  Bytes accepted;
  // The agreed size is not stored anywhere; read_file() works it out again as the smaller of the
  // two.
  put16(accepted, server_.buffer_size);
  return request(t, kNcpRequest, kNcpNegotiateBuffer, proposed, accepted);
}

// t is in microseconds since the start of the capture, so the reported clock moves on with the
// trace in whole seconds.
Micros NetWareSession::server_time(Micros t) {
  return request(t, kNcpRequest, kNcpGetServerTime, {}, netware_date_time(server_.clock_at_start + t / 1000000));
}

// Reads in blocks of the smaller buffer size, which must not be zero or the offset would never
// advance. With 1024-byte blocks, 2500 bytes take reads of 1024, 1024 and 452. A size of 0 sends
// nothing and returns t unchanged; otherwise the result lies one client turnaround after the last
// reply.
Micros NetWareSession::read_file(Micros t, Prng& prng, std::uint32_t handle, std::size_t size) {
  const std::size_t block = std::min(client_.buffer_size, server_.buffer_size);
  for (std::size_t offset = 0; offset < size; offset += block) {
    const std::size_t count = std::min(block, size - offset);
    Bytes ask;
    put8(ask, 0);
    // The handle field is six bytes wide: the 32-bit handle and two zero bytes. close_file() must
    // lay it out the same way.
    put32(ask, handle);
    put16(ask, 0);
    put32(ask, static_cast<std::uint32_t>(offset));
    put16(ask, static_cast<std::uint16_t>(count));
    Bytes answer;
    put16(answer, static_cast<std::uint16_t>(count));
    // Fills the block with printable ASCII, space to tilde. Each byte costs one draw, so changing
    // the file size shifts whatever is drawn from this generator afterwards.
    for (std::size_t i = 0; i < count; ++i) answer.push_back(static_cast<std::uint8_t>(' ' + prng.below(95)));
    // The shell asks for the next block as soon as the last one is in.
    t = request(t, kNcpRequest, kNcpReadFile, ask, answer, prng.range(100, 2500)) + client_.turnaround;
  }
  return t;
}

Micros NetWareSession::close_file(Micros t, std::uint32_t handle) {
  Bytes ask;
  put8(ask, 0);
  put32(ask, handle);
  put16(ask, 0);
  return request(t, kNcpRequest, kNcpCloseFile, ask, {});
}

// Goes through request() under the current connection number, so it needs a connected client. A
// new attach() resets the numbers.
Micros NetWareSession::detach(Micros t) {
  return request(t, kNcpDestroyConnection, 0, {}, {});
}

// Here the server speaks first and the client answers, so request() does not fit and the NCP
// sequence stays untouched. The connection number must already be set, by attach() or directly for
// a client that logged in before the capture.
Micros NetWareSession::watchdog(Micros t) {
  const IpxAddress server_watchdog{server_.internal_network, kIpxInternalNode, 0x4001};
  const IpxAddress client_watchdog{client_.address.network, client_.address.node, 0x4001};
  const auto connection = static_cast<std::uint8_t>(client_.ncp.connection);
  capture_.add(t, frame_ipx(client_.from_server, client_.framing,
                            ipx(kIpxUnknown, client_watchdog, server_watchdog, netware_watchdog(connection, '?'))));
  t += client_.turnaround;
  capture_.add(t, frame_ipx(client_.to_server, client_.framing,
                            ipx(kIpxUnknown, server_watchdog, client_watchdog, netware_watchdog(connection, 'Y'))));
  return t;
}

void netware_server_broadcasts(Capture& capture, Micros t, const NetWareServer& server, std::uint32_t cable_network,
                               IpxFraming framing, const Link& broadcast, const std::vector<RipEntry>& routes) {
  const IpxAddress rip_from{cable_network, server.mac, kSocketRip};
  const IpxAddress rip_to{cable_network, kBroadcastMac, kSocketRip};
  capture.add(t, frame_ipx(broadcast, framing, ipx(kIpxRip, rip_to, rip_from, rip_response(routes))));
  const IpxAddress sap_from{cable_network, server.mac, kSocketSap};
  const IpxAddress sap_to{cable_network, kBroadcastMac, kSocketSap};
  const SapEntry entry{kSapFileServer, server.name, IpxAddress{server.internal_network, kIpxInternalNode, kSocketNcp}, 1};
  // The SAP frame follows the RIP frame by 3 ms, so a caller placing other traffic should count on
  // the burst lasting beyond t.
  capture.add(t + ms(3), frame_ipx(broadcast, framing, ipx(kIpxSap, sap_to, sap_from, sap_response(kSapGeneralResponse, {entry}))));
}

}  // namespace samples
