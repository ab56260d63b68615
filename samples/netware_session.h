// A NetWare client's dealings with a file server: finding it (SAP), finding the route (RIP),
// attaching, reading files with NCP, the server's watchdog; plus the server's periodic broadcasts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"
#include "ipx_frames.h"
#include "link_frames.h"
#include "prng.h"

namespace samples {

struct NetWareServer {
  std::string name;
  Mac mac;
  std::uint32_t internal_network = 0;
  Micros turnaround = 800;
  std::uint16_t buffer_size = 1024;  // what the server accepts in Negotiate Buffer Size
  std::uint64_t clock_at_start = 0;  // the server's clock (Unix seconds) when the capture starts
};

struct NetWareClient {
  IpxAddress address;  // cable network, node = the client's MAC, the shell's socket
  IpxFraming framing = IpxFraming::Llc;
  Link to_server;       // directed frames to the server's LAN adapter
  Link from_server;     // the server's directed frames back
  Link query;           // where the client's broadcasts go
  NcpHeader ncp;
  Micros turnaround = 600;
  std::uint16_t buffer_size = 1024;  // what the shell proposes in Negotiate Buffer Size
};

class NetWareSession {
 public:
  NetWareSession(Capture& capture, NetWareClient& client, const NetWareServer& server);

  // Each starts at `t` and returns the time of its last frame.
  Micros find_server(Micros t);  // Get Nearest Server and its answer
  Micros find_route(Micros t);   // RIP request for the server's internal network and its answer
  Micros attach(Micros t);       // create the connection, negotiate the buffer size
  Micros server_time(Micros t);
  Micros read_file(Micros t, Prng& prng, std::uint32_t handle, std::size_t size);
  Micros close_file(Micros t, std::uint32_t handle);
  Micros detach(Micros t);
  Micros watchdog(Micros t);

  IpxAddress server_ncp_address() const;

 private:
  Micros request(Micros t, std::uint16_t type, std::uint8_t function, const Bytes& data, const Bytes& reply,
                 Micros server_work = 0);
  void send_to_server(Micros t, std::uint8_t packet_type, const IpxAddress& dst, const Bytes& data);
  void send_to_client(Micros t, std::uint8_t packet_type, const IpxAddress& src, const Bytes& data);

  Capture& capture_;
  NetWareClient& client_;
  const NetWareServer& server_;
};

// The server's periodic RIP and SAP broadcasts on one cable network.
void netware_server_broadcasts(Capture& capture, Micros t, const NetWareServer& server, std::uint32_t cable_network,
                               IpxFraming framing, const Link& broadcast, const std::vector<RipEntry>& routes);

}  // namespace samples
