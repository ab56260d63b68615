// The office Ethernet segment: its stations and addresses, and the kinds of traffic they make.
// Both office captures are built from these.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture.h"
#include "ip_frames.h"
#include "link_frames.h"
#include "netbios_session.h"
#include "netware_session.h"
#include "prng.h"
#include "sessions.h"

namespace samples::office {

// IPX network numbers of the segment, one per frame type the file server binds.
constexpr std::uint32_t kNetEthernetII = 0x00000E01;
constexpr std::uint32_t kNet8022 = 0x00000E02;
constexpr std::uint32_t kNetRaw8023 = 0x00000E03;
constexpr std::uint32_t kNetSnap = 0x00000E05;
constexpr std::uint32_t kServerInternalNet = 0x0C0FFEE1;

std::uint32_t cable_network(IpxFraming framing);

struct Pc {
  std::string name;
  IpStation station;
  bool has_ip = false;
  std::optional<IpxFraming> ipx;
  bool netbeui = false;
  std::uint16_t window = 8192;
  Micros turnaround = 500;
  NetWareClient netware;
  NetBiosStation netbios;
};

// A host behind the router, as the segment sees it.
struct RemoteHost {
  std::string name;
  IpHost ip;
  Micros round_trip;
  std::uint32_t path_kbit;
};

struct Net {
  IpStation router;
  Mac bridge;       // the switch's bridge address (spanning tree root)
  Mac bridge_port;  // the address its BPDUs come from
  IpStation sunny;   // Unix server: DNS, FTP, telnet, mail
  IpHost sunny_alias;  // a second address on the same adapter: the intranet web server
  IpStation printer;
  NetWareServer file_server;
  NetBiosStation lan_manager;
  std::vector<Pc> pcs;
  Pc laptop;  // the newcomer that first takes pc-anna's address
  std::vector<RemoteHost> remote;
};

Net make_net(std::uint64_t clock_at_start);
Pc& pc(Net& net, std::string_view name);
RemoteHost& remote(Net& net, std::string_view name);

struct Office {
  Capture capture;
  Prng prng;
  Net net;
  std::uint64_t clock_at_start = 0;  // Unix seconds at the capture's start
  std::uint16_t dns_id = 0x1A2B;
  std::uint16_t client_port = 1030;
  std::uint16_t correlator = 0x0100;
};

Link link(const Mac& from, const Mac& to);

// How long a station on the segment takes to answer a frame.
constexpr Micros kLanAnswer = 400;

// The next ephemeral port for a client connection or query.
std::uint16_t next_port(Office& o);

// Traffic kinds; each starts at `t` and returns the time of its last frame.
Micros arp_for(Office& o, Micros t, IpStation& asker, IpStation& owner, std::string note = {});
// A station announcing its own address, as it does when its TCP/IP starts.
Micros gratuitous_arp(Office& o, Micros t, IpStation& station, std::string note = {});
Micros dns_lookup(Office& o, Micros t, Pc& client, std::string_view name, const Ip4& answer);
// A query to the printer, which answers with ICMP port unreachable; then the right server.
Micros wrong_dns_server(Office& o, Micros t, Pc& client);
Micros ping_from(Office& o, Micros t, Pc& client, IpStation& target, int count);
// NetBIOS name service broadcast for `owner`'s name, which it answers; with no owner, a query for
// the LAN Manager server that nobody answers, tried three times.
Micros name_query_broadcast(Office& o, Micros t, Pc& client, Pc* owner);
// With `login` the client first finds the file server and attaches; then it reads up to `files`
// files, stopping at `until`.
Micros netware_workday(Office& o, Micros t, Pc& client, bool login, int files, Micros until);
// A NetBEUI session with the LAN Manager server, with `find` preceded by a name query.
Micros netbeui_work(Office& o, Micros t, Pc& client, bool find, int reads);
void router_background(Office& o, Micros from, Micros until);  // CDP, keepalives, syslog
void time_service(Office& o, Micros from, Micros until);       // sunny's NTP polls
void bridge_background(Office& o, Micros from, Micros until);  // spanning tree hellos
void file_server_background(Office& o, Micros from, Micros until);  // RIP and SAP every 60 s
void browser_announcements(Office& o, Micros from, Micros until);

}  // namespace samples::office
