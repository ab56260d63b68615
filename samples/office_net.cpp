// The office segment's stations and the traffic kinds of its captures.
#include "office_net.h"

#include <stdexcept>


namespace samples::office {

namespace {

// Sets up the office segment's fixed stations and writes each kind of traffic into the capture as
// frames with computed times. make_net turns the kPcs table into Pc records and adds the servers,
// and pc and remote find stations by name afterwards. The traffic functions start at a given time
// and return one, so that calls can be chained, while the background functions fill a span from
// `from` to `until` by themselves. They share the Office with its capture, random generator, DNS
// ids, client ports and correlator, so changing the order of calls changes the numbers and times
// of later frames.
struct PcPlan {
  const char* name;
  Mac mac;
  std::uint8_t ip_last;  // 0: no TCP/IP
  // Empty for a PC without IPX; its netware member then keeps its defaults, so netware_workday
  // needs a PC that has a value here.
  std::optional<IpxFraming> ipx;
  // Gives the PC its NetBIOS name and links, which netbeui_work needs, and a turn in
  // browser_announcements.
  bool netbeui;
};

// The row order matters: make_net hands out starting IP ids row by row, and browser_announcements
// goes through the PCs in this order. A row inserted in the middle shifts the ids of the rows
// after it.
const PcPlan kPcs[] = {
    {"pc-admin", mac(0x00, 0xA0, 0x24, 0x4B, 0x10, 0x21), 21, IpxFraming::Llc, false},
    {"pc-anna", mac(0x00, 0xA0, 0x24, 0x4B, 0x10, 0x17), 23, IpxFraming::Llc, false},
    {"pc-carla", mac(0x00, 0x60, 0x97, 0x2C, 0x01, 0x22), 22, IpxFraming::Llc, true},
    {"pc-dora", mac(0x00, 0x00, 0xC0, 0x7E, 0x11, 0x24), 24, IpxFraming::Raw8023, false},
    {"pc-emil", mac(0x00, 0x80, 0x5F, 0xA1, 0x22, 0x25), 25, IpxFraming::Raw8023, false},
    {"pc-frida", mac(0x00, 0xAA, 0x00, 0x51, 0x33, 0x26), 26, IpxFraming::EthernetII, false},
    {"pc-gustav", mac(0x08, 0x00, 0x09, 0x6B, 0x44, 0x27), 27, IpxFraming::EthernetII, false},
    {"mac-hanna", mac(0x08, 0x00, 0x07, 0x1F, 0x55, 0x28), 28, IpxFraming::Snap, false},
    {"pc-ivan", mac(0x00, 0x00, 0xC0, 0x2B, 0x66, 0x29), 0, IpxFraming::Raw8023, false},
    {"pc-julia", mac(0x00, 0x60, 0x97, 0x2C, 0x01, 0x30), 30, IpxFraming::Llc, true},
    {"pc-bernd", mac(0x00, 0x00, 0xC0, 0x5D, 0x42, 0x31), 31, IpxFraming::Llc, false},
    {"pc-karl", mac(0x00, 0xA0, 0x24, 0x4B, 0x10, 0x32), 32, IpxFraming::Llc, false},
    {"pc-lena", mac(0x00, 0x40, 0x05, 0x3C, 0x77, 0x33), 33, std::nullopt, true},
    {"pc-max", mac(0x00, 0x00, 0xE8, 0x12, 0x88, 0x34), 34, std::nullopt, false},
    {"pc-nina", mac(0x00, 0xC0, 0x4F, 0x21, 0x99, 0x35), 35, IpxFraming::Llc, false},
    {"pc-otto", mac(0x00, 0x80, 0x5F, 0xA1, 0x22, 0x36), 0, IpxFraming::Raw8023, false},
    {"pc-paula", mac(0x00, 0x20, 0xAF, 0x5B, 0xAA, 0x37), 37, IpxFraming::Llc, true},
    {"mac-quinn", mac(0x08, 0x00, 0x07, 0x1F, 0x55, 0x38), 38, IpxFraming::Snap, false},
    {"pc-rita", mac(0x00, 0xAA, 0x00, 0x51, 0x33, 0x39), 39, IpxFraming::EthernetII, false},
    {"pc-sven", mac(0x00, 0x00, 0xC0, 0x7E, 0x11, 0x40), 40, std::nullopt, false},
    {"pc-tina", mac(0x00, 0x60, 0x97, 0x2C, 0x01, 0x41), 41, IpxFraming::Llc, false},
    {"pc-uwe", mac(0x08, 0x00, 0x09, 0x6B, 0x44, 0x42), 42, std::nullopt, false},
    {"pc-vera", mac(0x00, 0xA0, 0x24, 0x4B, 0x10, 0x43), 43, IpxFraming::Llc, true},
    {"pc-walter", mac(0x00, 0x40, 0x05, 0x3C, 0x77, 0x44), 44, IpxFraming::Raw8023, false},
    // Takes pc-bernd's place (and address) between the two office captures.
    {"pc-bernd-new", mac(0x00, 0xAA, 0x00, 0x3B, 0x9C, 0x31), 31, IpxFraming::Llc, false},
};

// Changes ASCII letters only and does not depend on the locale, so "pc-carla" becomes "PC-CARLA"
// with the hyphen kept.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}


}  // namespace

// Increments before it returns, so the first port handed out is 1031; after 4999 the count goes
// back to 1030. Ports are shared by the whole office, not counted per client.
std::uint16_t next_port(Office& o) {
  if (++o.client_port > 4999) o.client_port = 1030;
  return o.client_port;
}

std::uint32_t cable_network(IpxFraming framing) {
  switch (framing) {
    case IpxFraming::EthernetII: return kNetEthernetII;
    case IpxFraming::Llc: return kNet8022;
    case IpxFraming::Snap: return kNetSnap;
    case IpxFraming::Raw8023: return kNetRaw8023;
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

// The arguments run from sender to receiver, but Link is filled with the destination first, as in
// the frame header.
Link link(const Mac& from, const Mac& to) { return Link{Lan::Ethernet, to, from, std::nullopt}; }

Net make_net(std::uint64_t clock_at_start) {
  Net n;
  n.router = {mac(0x00, 0x00, 0x0C, 0x3A, 0x11, 0x01), {ip(192, 168, 10, 1), 255, 0x2C01}};
  n.bridge = mac(0x00, 0x00, 0x0C, 0x5E, 0x20, 0x00);
  n.bridge_port = mac(0x00, 0x00, 0x0C, 0x5E, 0x20, 0x03);
  n.sunny = {mac(0x08, 0x00, 0x20, 0x7A, 0x3C, 0x05), {ip(192, 168, 10, 5), 255, 0x6A10}};
  // Has an IP side only. Frames for this address must carry sunny's MAC, as both addresses sit on
  // one adapter.
  n.sunny_alias = {ip(192, 168, 10, 6), 255, 0x1F00};
  n.printer = {mac(0x08, 0x00, 0x09, 0x4E, 0x21, 0x09), {ip(192, 168, 10, 9), 64, 0x0101}};
  n.file_server = {"OFFICE_FS1", mac(0x00, 0x00, 0x1B, 0x1C, 0x2D, 0x01), kServerInternalNet, 700, 1024,
                   clock_at_start};
  const Mac lan_manager = mac(0x00, 0x60, 0x8C, 0x12, 0x34, 0x56);
  // The destination of the session link is still zero here, because it depends on the client;
  // netbeui_work fills it in on a copy.
  n.lan_manager = {{"LMSRV", 0x20}, {link(lan_manager, kZeroMac), kSapNetBios, 900},
                   link(lan_manager, kNetBiosEthernetMulticast)};
  n.laptop.name = "laptop-jo";
  // The address ends in 23, as pc-anna's does, so the conflict is part of the data. The laptop is
  // kept outside `pcs`: pc() does not find it and it makes no browser announcement.
  n.laptop.station = {mac(0x00, 0xC0, 0x4F, 0x9A, 0x77, 0x01), {ip(192, 168, 10, 23), 128, 0x0004}};
  n.laptop.has_ip = true;

  std::uint16_t id = 0x0400;
  for (const PcPlan& plan : kPcs) {
    Pc p;
    p.name = plan.name;
    p.station.mac = plan.mac;
    p.has_ip = plan.ip_last != 0;
    // The Macintoshes' MacTCP sends with TTL 60 and offers a smaller window than Windows.
    const bool macintosh = p.name.starts_with("mac-");
    p.station.ip = {ip(192, 168, 10, plan.ip_last), static_cast<std::uint8_t>(macintosh ? 60 : 128), id};
    // Spreads the starting IP ids so that the stations do not count in step: 0x0400 for the first
    // PC, 0x0537 for the second. PCs without TCP/IP use up a step too.
    id = static_cast<std::uint16_t>(id + 0x0137);
    p.ipx = plan.ipx;
    p.netbeui = plan.netbeui;
    p.window = macintosh ? 4096 : 8192;
    // Gives each PC a fixed answering time between 300 and 900 microseconds, taken from its MAC.
    // For pc-admin the last byte is 0x21, or 33; 33 % 7 is 5, which makes 800.
    p.turnaround = 300 + (plan.mac.octet[5] % 7) * 100;
    if (p.ipx) {
      // The IPX network number must belong to the same frame type as the framing on the next line,
      // so both are taken from the plan's one value.
      p.netware.address = {cable_network(*plan.ipx), plan.mac, 0x4003};
      p.netware.framing = *plan.ipx;
      p.netware.to_server = link(plan.mac, n.file_server.mac);
      p.netware.from_server = link(n.file_server.mac, plan.mac);
      p.netware.query = link(plan.mac, kBroadcastMac);
      p.netware.turnaround = p.turnaround;
    }
    if (p.netbeui) {
      std::string nb = upper(p.name);
      p.netbios = {{nb, 0x00}, {link(plan.mac, lan_manager), kSapNetBios, p.turnaround},
                   link(plan.mac, kNetBiosEthernetMulticast)};
    }
    n.pcs.push_back(std::move(p));
  }

  n.remote = {
      {"www.example.com", {ip(198, 51, 100, 80), 49, 0x3E00}, ms(90), 256},
      {"www.example.org", {ip(203, 0, 113, 10), 113, 0x7100}, ms(140), 256},
      {"www.example.net", {ip(203, 0, 113, 25), 241, 0x0900}, ms(70), 384},
      {"ntp.corp", {ip(10, 20, 0, 123), 254, 0x5000}, ms(12), 2048},
      {"dns.corp", {ip(10, 20, 0, 53), 254, 0x5100}, ms(12), 2048},
  };
  return n;
}

// Compares the full name, case included, and throws rather than returning a default. The reference
// points into the vector, so adding or removing PCs can leave it dangling.
Pc& pc(Net& net, std::string_view name) {
  for (Pc& p : net.pcs)
    if (p.name == name) return p;
  throw std::invalid_argument("no such PC");
}

RemoteHost& remote(Net& net, std::string_view name) {
  for (RemoteHost& r : net.remote)
    if (r.name == name) return r;
  throw std::invalid_argument("no such remote host");
}

// The request is broadcast and the reply goes straight back to the asker. The note ends up on the
// reply, not on the request.
Micros arp_for(Office& o, Micros t, IpStation& asker, IpStation& owner, std::string note) {
  return arp_exchange(o.capture, t, kArpHwEthernet, asker, link(asker.mac, kBroadcastMac), owner.mac,
                      owner.ip.address, link(owner.mac, asker.mac), kLanAnswer, std::move(note));
}

Micros gratuitous_arp(Office& o, Micros t, IpStation& station, std::string note) {
  // Sender and target address are the same, which is what makes the request gratuitous. No reply
  // is written, so the start time is also the time of the last frame.
  o.capture.add(t, frame_typed(link(station.mac, kBroadcastMac), kTypeArp,
                               arp(kArpHwEthernet, kArpRequest, station.mac, station.ip.address, kZeroMac,
                                   station.ip.address)),
                std::move(note));
  return t;
}

Micros dns_lookup(Office& o, Micros t, Pc& client, std::string_view name, const Ip4& answer) {
  IpStation& sunny = o.net.sunny;
  const std::uint16_t id = o.dns_id++;
  const std::uint16_t port = next_port(o);
  o.capture.add(t, udp_frame(link(client.station.mac, sunny.mac), client.station.ip, sunny.ip.address, port, 53,
                             dns_query(id, name)));
  t += ms(1);
  if (o.prng.percent(30)) {
    // Not in sunny's cache: it asks the company's name server first.
    RemoteHost& corp = remote(o.net, "dns.corp");
    // The forwarded query is a transaction of its own with its own id: if the client's is 0x1A2B,
    // this one is 0x1A2C. The answer to the client must go back to the first id and to the
    // client's port.
    const std::uint16_t forward_id = o.dns_id++;
    // The name server is behind the router, so the frame goes to the router's MAC while the IP
    // destination is the name server.
    o.capture.add(t, udp_frame(link(sunny.mac, o.net.router.mac), sunny.ip, corp.ip.address, 32771, 53,
                               dns_query(forward_id, name)));
    t += corp.round_trip + ms(2);
    o.capture.add(t, udp_frame(link(o.net.router.mac, sunny.mac), corp.ip, sunny.ip.address, 53, 32771,
                               dns_answer(forward_id, name, answer, 86400)));
    t += 600;
  }
  o.capture.add(t, udp_frame(link(sunny.mac, client.station.mac), sunny.ip, client.station.ip.address, 53, port,
                             dns_answer(id, name, answer, 3600)));
  return t;
}

Micros wrong_dns_server(Office& o, Micros t, Pc& client) {
  IpStation& printer = o.net.printer;
  const std::uint16_t id = o.dns_id++;
  const std::uint16_t port = next_port(o);
  // The client's second name server entry points at the printer, which has no name service.
  const Bytes query =
      ipv4(client.station.ip, printer.ip.address, kProtoUdp,
           udp(client.station.ip.address, printer.ip.address, port, 53, dns_query(id, "www.example.net")));
  o.capture.add(t, frame_typed(link(client.station.mac, printer.mac), kTypeIp, query));
  t += ms(3);
  o.capture.add(t, frame_typed(link(printer.mac, client.station.mac), kTypeIp,
                               ipv4(printer.ip, client.station.ip.address, kProtoIcmp,
                                    icmp_unreachable(kIcmpPortUnreachable, query))));
  // The client turns to sunny one second after the error. dns_lookup takes a new id and a new
  // port, so this is a separate query and not a repeat of the first.
  return dns_lookup(o, t + seconds(1), client, "www.example.net", remote(o.net, "www.example.net").ip.address);
}

Micros ping_from(Office& o, Micros t, Pc& client, IpStation& target, int count) {
  return ping(o.capture, t, client.station.ip, link(client.station.mac, target.mac), target.ip, count, kLanAnswer,
              0x0200);
}

Micros name_query_broadcast(Office& o, Micros t, Pc& client, Pc* owner) {
  const Ip4 subnet_broadcast = ip(192, 168, 10, 255);
  // Drawn once before the loop, so the three attempts carry the same id and read as repeats of one
  // query. It uses the DNS counter with 0x8000 added: 0x1A2B gives 0x9A2B.
  const std::uint16_t id = static_cast<std::uint16_t>(0x8000 + o.dns_id++);
  const std::string wanted = owner != nullptr ? upper(owner->name) : "LMSRV";
  for (int attempt = 0; attempt < (owner != nullptr ? 1 : 3); ++attempt) {
    o.capture.add(t, udp_frame(link(client.station.mac, kBroadcastMac), client.station.ip, subnet_broadcast, 137, 137,
                               nbns_query(id, wanted, true)));
    // Without an owner the queries go out at 0, 750 and 1500 ms, and the wait after the third is
    // counted too, so the result is `t` plus 2250 ms.
    if (owner == nullptr) t += ms(750);
  }
  if (owner == nullptr) return t;
  t += owner->turnaround + ms(1);
  // The query was broadcast, but the owner answers the client directly, with the same id and name.
  o.capture.add(t, udp_frame(link(owner->station.mac, client.station.mac), owner->station.ip,
                             client.station.ip.address, 137, 137, nbns_answer(id, wanted, owner->station.ip.address)));
  return t;
}

// `until` is tested only before a file is begun, so a read that has started runs to its end even
// if that lies beyond it.
Micros netware_workday(Office& o, Micros t, Pc& client, bool login, int files, Micros until) {
  NetWareSession session(o.capture, client.netware, o.net.file_server);
  if (login) {
    t = session.find_server(t) + client.turnaround;
    t = session.find_route(t) + client.turnaround;
    t = session.attach(t) + client.turnaround;
    t = session.server_time(t) + ms(50);
  } else if (client.netware.ncp.connection == 0xFFFF) {
    // Logged in before the capture began.
    client.netware.ncp.connection = static_cast<std::uint16_t>(2 + client.station.mac.octet[5] % 200);
    client.netware.ncp.sequence = static_cast<std::uint8_t>(o.prng.below(256));
  }
  for (int i = 0; i < files && t < until; ++i) {
    const auto handle = static_cast<std::uint32_t>(0x1C000000 + o.prng.below(0x10000));
    const std::size_t kilobytes = o.prng.range(1, 14);
    // Gives sizes from 1024 to 15359 bytes, mostly not a multiple of 1024, so the last block of a
    // read is usually a short one.
    const std::size_t size = kilobytes * 1024 + o.prng.below(1024);
    t = session.read_file(t, o.prng, handle, size) + client.turnaround;
    t = session.close_file(t, handle);
    if (o.prng.percent(25)) t = session.server_time(t + ms(200));
    // The pause of 1.5 to 9 seconds follows the last file as well, so work chained to the returned
    // time does not start right behind it.
    t += ms(o.prng.range(1500, 9000));
  }
  return t;
}

Micros netbeui_work(Office& o, Micros t, Pc& client, bool find, int reads) {
  // A copy, so that setting the client's MAC as destination below leaves the shared server entry
  // unchanged. It must be set before the session is built, since the link is passed on there.
  NetBiosStation server = o.net.lan_manager;
  server.llc.link.dst = client.station.mac;
  NetBiosSession session(o.capture, client.netbios, server, {server.llc.link}, o.correlator);
  // Moves the shared value on by 0x40, so that successive sessions start from different
  // correlators: 0x0100, then 0x0140.
  o.correlator = static_cast<std::uint16_t>(o.correlator + 0x40);
  if (find) t = session.find(t) + client.turnaround;
  t = session.connect(t) + client.turnaround;
  const auto file = static_cast<std::uint16_t>(0x0100 + o.prng.below(0x80));
  for (int i = 0; i < reads; ++i) {
    t = session.smb_read(t, o.prng, file, static_cast<std::uint32_t>(i) * 1024, 1024) + client.turnaround;
    // Pauses after every fourth read, when `i` is 3, 7, 11 and so on, so the reads come in bursts.
    if (i % 4 == 3) t += ms(o.prng.range(200, 1500));
  }
  t = session.alive(t + seconds(2));
  return session.end(t + seconds(o.prng.range(1, 3)));
}

// Three independent series, written one after the other. Each starts again near `from`, so frames
// are not added to the capture in time order. The different start offsets keep the series from
// beginning together.
void router_background(Office& o, Micros from, Micros until) {
  IpStation& router = o.net.router;
  const Mac cdp_multicast = mac(0x01, 0x00, 0x0C, 0xCC, 0xCC, 0xCC);
  for (Micros t = from + ms(4100); t < until; t += seconds(60))
    o.capture.add(t, frame_llc(link(router.mac, cdp_multicast),
                               cdp_announcement("cisco-gw", "Ethernet0", "IOS (tm) 2500 Software (C2500-IS-L), Version 11.1(9)",
                                                "cisco 2514", router.ip.address)));
  for (Micros t = from + ms(2750); t < until; t += seconds(10))
    o.capture.add(t, ethernet_ii(router.mac, router.mac, kTypeLoopback, loopback_reply()));
  const char* messages[] = {
      "31: 1w2d: %LINEPROTO-5-UPDOWN: Line protocol on Interface Serial1, changed state to up",
      "32: 1w2d: %SYS-5-CONFIG_I: Configured from console by vty0 (192.168.10.21)",
      "33: 1w2d: %SEC-6-IPACCESSLOGP: list 110 denied tcp 203.0.113.66(1712) -> 192.168.10.5(23), 1 packet",
  };
  Micros t = from + seconds(17);
  for (const char* m : messages) {
    if (t >= until) break;
    o.capture.add(t, udp_frame(link(router.mac, o.net.sunny.mac), router.ip, o.net.sunny.ip.address, 514, 514,
                               syslog_message(189, m)));
    t += seconds(o.prng.range(25, 50));
  }
}

void time_service(Office& o, Micros from, Micros until) {
  RemoteHost& ntp = remote(o.net, "ntp.corp");
  IpStation& sunny = o.net.sunny;
  for (Micros t = from + ms(8200); t < until; t += seconds(64)) {
    // Time in microseconds since the Unix epoch: `clock_at_start` counts seconds, `t` microseconds
    // from the capture's start.
    const std::uint64_t now = o.clock_at_start * 1000000 + t;
    o.capture.add(t, udp_frame(link(sunny.mac, o.net.router.mac), sunny.ip, ntp.ip.address, 123, 123,
                               ntp_packet(3, 0, now, 0)));
    // Only the request is checked against `until`; its reply may fall a little after it.
    const Micros back = t + ntp.round_trip;
    // The server's time is set halfway through the round trip, 6 ms after the request for a round
    // trip of 12 ms. The request's own time goes back with it, so the client can match the two.
    o.capture.add(back, udp_frame(link(o.net.router.mac, sunny.mac), ntp.ip, sunny.ip.address, 123, 123,
                                  ntp_packet(4, 2, now + ntp.round_trip / 2, now)));
  }
}

void bridge_background(Office& o, Micros from, Micros until) {
  StpConfig config;
  // Root and sender are the same bridge, so the switch announces itself as the root. Nothing
  // changes between hellos, and one config serves for the whole span.
  config.root = o.net.bridge;
  config.bridge = o.net.bridge;
  config.port = 0x8003;
  for (Micros t = from + ms(1300); t < until; t += seconds(2))
    o.capture.add(t, frame_llc(link(o.net.bridge_port, mac(0x01, 0x80, 0xC2, 0x00, 0x00, 0x00)), stp_config_bpdu(config)));
}

void file_server_background(Office& o, Micros from, Micros until) {
  const NetWareServer& fs = o.net.file_server;
  // A frame type missing from this list would get no broadcasts and no route in the others' RIP
  // entries. A new one must be added here and in cable_network.
  const IpxFraming framings[] = {IpxFraming::EthernetII, IpxFraming::Llc, IpxFraming::Snap, IpxFraming::Raw8023};
  for (Micros t = from + seconds(6); t < until; t += seconds(60)) {
    Micros at = t;
    for (IpxFraming f : framings) {
      // Each cable network hears of the internal network and of the other three frame types.
      std::vector<RipEntry> routes{{fs.internal_network, 1, 2}};
      for (IpxFraming g : framings)
        if (g != f) routes.push_back({cable_network(g), 1, 2});
      netware_server_broadcasts(o.capture, at, fs, cable_network(f), f, link(fs.mac, kBroadcastMac), routes);
      // Sets the four networks' broadcasts of one round apart, at 0, 11, 22 and 33 ms.
      at += ms(11);
    }
  }
}

// Each NetBEUI PC announces itself at most once per call, 15 to 40 seconds after the one before.
// When `until` is reached, the PCs further down the list stay silent.
void browser_announcements(Office& o, Micros from, Micros until) {
  const NetBiosName workgroup{"OFFICE", 0x1D};
  Micros t = from + seconds(9);
  for (Pc& p : o.net.pcs) {
    if (!p.netbeui) continue;
    if (t >= until) break;
    Bytes announcement{0x01};  // a host announcement: opcode, update count, period, name, version
    put8(announcement, 0);
    put32le(announcement, 720000);
    put_fixed_text(announcement, p.netbios.name.name, 16);
    netbios_datagram(o.capture, t, p.netbios, workgroup, announcement);
    t += seconds(o.prng.range(15, 40));
  }
}

}  // namespace samples::office
