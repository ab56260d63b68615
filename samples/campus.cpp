// The Token Ring campus capture: ring 0x010 of a source-routed campus, bridged to a backbone and
// from there to a data centre, a second building and its lab ring.
#include <string>
#include <vector>

#include "ip_frames.h"
#include "llc_frames.h"
#include "netbios_session.h"
#include "netware_session.h"
#include "scenarios.h"
#include "sessions.h"
#include "text_fill.h"

namespace samples {

namespace {

// Rings and bridges (largest frame each bridge passes):
//   0x010 local ring (the analyser)  --B1 (8144) / B2 (2052, parallel)--  0x100 backbone
//   0x100 --B3 (4472)-- 0x200 data centre;  0x100 --B4 (4472)-- 0x300 building C --B5 (1500)-- 0x301 lab
constexpr std::uint16_t kLocalRing = 0x010, kBackbone = 0x100, kDataCentre = 0x200, kBuildingC = 0x300, kLab = 0x301;
constexpr std::uint32_t kIpxNetwork = 0x0000CA01;  // one IPX network for all bridged rings (802.2 framing)

using Route = std::vector<RouteDesignator>;

// A designator pairs a ring with the bridge leading to the next ring, so the last one has bridge
// 0. The route to the data centre reads ring 0x010, bridge 1, ring 0x100, bridge 3, ring 0x200.
const Route kToBackbone = {{kLocalRing, 1}, {kBackbone, 0}};
const Route kToBackboneParallel = {{kLocalRing, 2}, {kBackbone, 0}};
const Route kToDataCentre = {{kLocalRing, 1}, {kBackbone, 3}, {kDataCentre, 0}};
const Route kToDataCentreParallel = {{kLocalRing, 2}, {kBackbone, 3}, {kDataCentre, 0}};
const Route kToLab = {{kLocalRing, 1}, {kBackbone, 4}, {kBuildingC, 5}, {kLab, 0}};
// Routes as collected by explorers that start elsewhere and end on the local ring.
const Route kFromBackbone = {{kBackbone, 1}, {kLocalRing, 0}};
// These lists end at the local ring, so a local station that sends over one must have it read
// backwards, with `reverse` set in routed().
const Route kFromBuildingC = {{kBuildingC, 4}, {kBackbone, 1}, {kLocalRing, 0}};
const Route kFromBuildingCParallel = {{kBuildingC, 4}, {kBackbone, 2}, {kLocalRing, 0}};
const Route kFromDataCentre = {{kDataCentre, 3}, {kBackbone, 1}, {kLocalRing, 0}};
const Route kFromDataCentreParallel = {{kDataCentre, 3}, {kBackbone, 2}, {kLocalRing, 0}};
const Route kFromLab = {{kLab, 5}, {kBuildingC, 4}, {kBackbone, 1}, {kLocalRing, 0}};
const Route kToBuildingC = {{kLocalRing, 1}, {kBackbone, 4}, {kBuildingC, 0}};

// With `reverse` set, the direction bit tells bridges to read the designators from last to first.
// Both directions of a conversation can therefore share one list, which is never rewritten back to
// front.
Rif routed(const Route& route, std::uint8_t largest_frame, bool reverse = false) {
  return Rif{Routing::Specific, reverse, largest_frame, route};
}

// An explorer as its originator sends it: no route designators yet.
Rif explorer(Routing routing, std::uint8_t largest_frame) { return Rif{routing, false, largest_frame, {}}; }

// An explorer that crossed bridges before reaching the local ring.
Rif explored(Routing routing, const Route& route, std::uint8_t largest_frame) {
  return Rif{routing, false, largest_frame, route};
}

// Takes the sender first, while Link stores the destination first. Leaving out the routing field
// means both stations are on the same ring, or that a broadcast stays there.
Link tr(const Mac& from, const Mac& to, std::optional<Rif> rif = std::nullopt) {
  return Link{Lan::TokenRing, to, from, std::move(rif)};
}

// Stations used just for SNA or NetBIOS leave the IP part at its defaults, so they must not be
// passed to the ARP, TCP, UDP or ping helpers.
struct Station {
  std::string name;
  IpStation ip;  // mac, and the IP layer where it has one
};

// Everything the conversations share. They draw from one generator and take ports and DNS ids from
// common counters, so the order in which campus_trace runs them decides the contents of those that
// follow.
struct Campus {
  Capture capture{Lan::TokenRing, {}};
  Prng prng{0x43414D5055533031ULL};
  std::uint16_t port = 1100;
  std::uint16_t dns_id = 0x0C01;

  // Local ring, in ring order (each station's upstream neighbour is the one before it).
  Station pc01{"TRPC01", {mac(0x40, 0x00, 0x00, 0x10, 0x00, 0x01), {ip(10, 10, 16, 11), 64, 0x0100}}};
  Station pc02{"TRPC02", {mac(0x40, 0x00, 0x00, 0x10, 0x00, 0x02), {ip(10, 10, 16, 12), 64, 0x0200}}};
  Station pc03{"TRPC03", {mac(0x40, 0x00, 0x00, 0x10, 0x00, 0x03), {ip(10, 10, 16, 13), 64, 0x0300}}};
  Station pc04{"TRPC04", {mac(0x40, 0x00, 0x00, 0x10, 0x00, 0x04), {ip(10, 10, 16, 14), 64, 0x0400}}};
  Station os2pc05{"OS2PC05", {mac(0x10, 0x00, 0x5A, 0xE1, 0x05, 0x05), {ip(10, 10, 16, 15), 64, 0x0500}}};
  Station os2pc06{"OS2PC06", {mac(0x10, 0x00, 0x5A, 0xE1, 0x05, 0x06), {ip(10, 10, 16, 16), 64, 0x0600}}};
  Station os2pc07{"OS2PC07", {mac(0x00, 0x04, 0xAC, 0xE2, 0x07, 0x07), {ip(10, 10, 16, 17), 64, 0x0700}}};
  Station pc08{"PC08", {mac(0x00, 0x04, 0xAC, 0xE2, 0x08, 0x08), {ip(10, 10, 16, 18), 32, 0x0800}}};
  NetWareServer fs_ring{"FS_RING16", mac(0x10, 0x00, 0x5A, 0x4C, 0x01, 0x16), 0x0C00A016, 900, 1024,
                        kCampusStartUnix};

  // Elsewhere on the campus.
  NetWareServer fs_main{"FS_MAIN", mac(0x10, 0x00, 0x5A, 0x6E, 0x10, 0x01), 0x0C00A100, 4000, 4096,
                        kCampusStartUnix};
  Station aix1{"aix1", {mac(0x10, 0x00, 0x5A, 0xA1, 0x00, 0x01), {ip(10, 10, 1, 1), 60, 0x3300}}};
  Station fep{"FEP3745", {mac(0x40, 0x00, 0x37, 0x45, 0x00, 0x01), {}}};
  Station as400{"AS400", {mac(0x40, 0x00, 0x94, 0x04, 0x00, 0x01), {}}};
  Station lansrv3{"LANSRV3", {mac(0x10, 0x00, 0x5A, 0xC3, 0x00, 0x03), {}}};
  Station pcc31{"PCC31", {mac(0x10, 0x00, 0x5A, 0xC3, 0x01, 0x31), {}}};
  Station labhost{"labhost", {mac(0x00, 0x04, 0xAC, 0x30, 0x01, 0x01), {ip(10, 10, 48, 1), 255, 0x4400}}};
  Station labws22{"LABWS22", {mac(0x00, 0x04, 0xAC, 0x30, 0x01, 0x22), {}}};
};

// Increments before returning, so the first port handed out is 1101. Telnet, FTP control and data
// connections and DNS queries all draw from this one sequence.
std::uint16_t next_port(Campus& c) { return ++c.port; }

// Adds one poll round every 7 seconds from 2.3 s on. A round is one Active Monitor Present frame
// followed by a Standby Monitor Present frame from each of the other eight stations.
void ring_polls(Campus& c, Micros until) {
  const Station* order[] = {&c.pc01, &c.pc02, &c.pc03, &c.pc04, &c.os2pc05, &c.os2pc06, &c.os2pc07, &c.pc08};
  std::vector<Mac> ring;
  for (const Station* s : order) ring.push_back(s->ip.mac);
  // The server must come last: it closes the ring and so becomes the upstream neighbour of TRPC01.
  ring.push_back(c.fs_ring.mac);
  // TRPC01 is the active monitor; every other station answers the poll in ring order.
  for (Micros t = ms(2300); t < until; t += seconds(7)) {
    c.capture.add(t, token_ring(kFcActiveMonitorPresent, kBroadcastMac, ring[0], std::nullopt,
                                ring_poll_vector(0x05, ring.back(), 0x00000001)));
    // Each answer follows the last by 18 ms plus less than 3 ms of jitter, so the eight answers
    // are over within about 165 ms, long before the next round begins.
    Micros at = t + ms(18);
    for (std::size_t i = 1; i < ring.size(); ++i) {
      // Station i names station i - 1 as its upstream neighbour. The last value is its place in
      // the ring, 2 for TRPC02 up to 9 for FS_RING16, after the monitor's 1.
      c.capture.add(at, token_ring(kFcStandbyMonitorPresent, kBroadcastMac, ring[i], std::nullopt,
                                   ring_poll_vector(0x06, ring[i - 1], static_cast<std::uint32_t>(i + 1))));
      at += ms(18) + c.prng.below(3000);
    }
  }
}

// SNA: an LLC connection between a PC's 3270 emulation and a host, carrying FID2 data.
struct SnaSession {
  // The two directions number their messages separately, both from 1. A counter moves on when a
  // message is built, so the messages of one direction carry consecutive numbers.
  LlcConnection llc;
  std::uint8_t lu;
  std::uint16_t outbound = 1;
  std::uint16_t inbound = 1;
};

// Finds the host and returns the time at which a connection may open. `first` and `second` both
// run from the PC's ring to the host's. The caller must pass `first` on to sna_work, since that is
// the route the PC keeps.
Micros sna_discovery(Campus& c, Micros t, Station& pc, Station& host, const Route& first, const Route& second) {
  // TEST to the null SAP as an all-routes explorer; an answer comes back over each route.
  c.capture.add(t, token_ring(kFcLlc, host.ip.mac, pc.ip.mac, explorer(Routing::AllRoutes, kLf4472),
                              llc_u(kSapNull, kSapNull, kLlcTest)));
  const Micros answer = t + ms(24);
  c.capture.add(answer, token_ring(kFcLlc, pc.ip.mac, host.ip.mac, routed(first, kLf4472, true),
                                   llc_u(kSapNull, kSapNull | kSapResponse, kLlcTest)));
  // The second answer came over the parallel bridge, so it is slightly later and carries that
  // bridge's smaller frame limit of 2052.
  c.capture.add(answer + ms(3), token_ring(kFcLlc, pc.ip.mac, host.ip.mac, routed(second, kLf2052, true),
                                           llc_u(kSapNull, kSapNull | kSapResponse, kLlcTest)));
  // The first answer's route is kept: XID exchange over it.
  t = answer + ms(40);
  c.capture.add(t, token_ring(kFcLlc, host.ip.mac, pc.ip.mac, routed(first, kLf4472), llc_u(kSapSna, kSapSna, kLlcXid, xid_basic(7))));
  t += ms(20);
  // The response bit in the source SAP marks this XID as the answer to the one before. The
  // direction bit is set because the route is listed from the PC's side.
  c.capture.add(t, token_ring(kFcLlc, pc.ip.mac, host.ip.mac, routed(first, kLf4472, true),
                              llc_u(kSapSna, kSapSna | kSapResponse, kLlcXid, xid_basic(7))));
  return t + ms(5);
}

// Plays up to `transactions` exchanges of one Enter and one screen. `until` is tested before each
// exchange, so the last one can still end some seconds later. With `open` false no connection
// setup is added, which gives a session that was running before the capture began.
Micros sna_work(Campus& c, Micros t, Station& pc, Station& host, const Rif& route, bool open, int transactions,
                Micros until) {
  const Link out = tr(pc.ip.mac, host.ip.mac, route);
  // The session address comes from the last octet of the PC's MAC address, so the four PCs get
  // different ones: TRPC02 gets 4. The delays are 1 ms for the PC on this ring and 20 ms for the
  // distant host.
  SnaSession s{LlcConnection(c.capture, {out, kSapSna, ms(1)}, {answer_link(out), kSapSna, ms(20)}),
               static_cast<std::uint8_t>(2 + pc.ip.mac.octet[5])};
  if (open) t = s.llc.open(t) + ms(2);
  const char* const kScreens[][2] = {{"CICS  MAIN MENU", "SELECT OPTION ===>"},
                                     {"CUSTOMER INQUIRY", "CUST NO 004711  STATUS ACTIVE"},
                                     {"ORDER ENTRY", "ORDER 88213 ACCEPTED"},
                                     {"STOCK LEVELS", "ITEM 1200-A  ON HAND 340"}};
  const char* const kTyped[] = {"2", "004711", "ORDER 88213", "1200-A", "PF3"};
  for (int i = 0; i < transactions && t < until; ++i) {
    t += ms(c.prng.range(1500, 6000));
    // The two address arguments swap places in the reply below: 0x00 and the PC's number here, the
    // PC's number and 0x00 there. What is typed and which screen returns are drawn independently.
    const Bytes enter = sna_fid2(0x00, s.lu, s.inbound++, sna_data_rh(true), tn3270_enter(kTyped[c.prng.below(5)]));
    t = s.llc.send(Side::Client, t, enter, false);
    t += ms(c.prng.range(60, 400));
    const auto& screen = kScreens[c.prng.below(4)];
    const Bytes reply = sna_fid2(s.lu, 0x00, s.outbound++, sna_data_rh(true), tn3270_screen(screen[0], screen[1]));
    t = s.llc.send(Side::Server, t, reply, false);
    // The PC acknowledges the screen at once, because its next Enter, which could carry the
    // acknowledgement, is at least 1.5 seconds away.
    t = s.llc.receive_ready(Side::Client, t + ms(1), true);
  }
  return t;
}

// `route` must be listed from the asker's ring to the owner's, because the answer is sent with the
// direction bit set. Returns the time of the answer, after which the asker can send to the owner
// directly.
Micros explorer_arp(Campus& c, Micros t, Station& asker, Station& owner, const Route& route, std::uint8_t lf) {
  // ARP requests go out as single-route broadcasts; the owner answers over the route it came in on.
  c.capture.add(t, token_ring(kFcLlc, kBroadcastMac, asker.ip.mac, explorer(Routing::SingleRoute, kLfInitial),
                              snap(0, kTypeArp, arp(kArpHwIeee802, kArpRequest, asker.ip.mac, asker.ip.ip.address,
                                                    kZeroMac, owner.ip.ip.address))));
  t += ms(6);
  // Sender and target swap places against the request, and the owner's hardware address now fills
  // the field that was zero.
  c.capture.add(t, token_ring(kFcLlc, asker.ip.mac, owner.ip.mac, routed(route, lf, true),
                              snap(0, kTypeArp, arp(kArpHwIeee802, kArpReply, owner.ip.mac, owner.ip.ip.address,
                                                    asker.ip.mac, asker.ip.ip.address))));
  return t;
}

// The peer points at the station's own IP state, so the Station must outlive the session, and
// successive conversations of one station work on the same state.
TcpPeer tr_peer(Station& s, Link link, std::uint16_t port, std::uint16_t mss, Micros turnaround) {
  TcpPeer p;
  p.host = &s.ip.ip;
  p.link = std::move(link);
  p.port = port;
  p.window = 16384;
  p.mss = mss;
  p.turnaround = turnaround;
  return p;
}

// Plays a login banner, `commands` typed commands and the close. `rtt` is both the host's
// turnaround and the wait before each echo, which makes the distant lab host look slower than aix1
// on the backbone.
Micros telnet_to(Campus& c, Micros t, Station& pc, Station& host, const Link& out, std::uint16_t mss, Micros rtt,
                 int commands) {
  TcpSession s(c.capture, c.prng, tr_peer(pc, out, next_port(c), mss, ms(1)),
               tr_peer(host, answer_link(out), 23, mss, rtt));
  t = s.connect(t);
  // The options are settled before the login prompt. The server takes on echoing, which is why
  // each key typed below comes back from it.
  t = s.send(Side::Server, t + ms(4), Bytes{255, 253, 24, 255, 251, 1, 255, 251, 3});
  t = s.send(Side::Client, t + ms(1), Bytes{255, 252, 24, 255, 253, 1, 255, 253, 3});
  t = s.send(Side::Server, t + ms(5), text_bytes("\r\nAIX Version 4\r\nlogin: "), true);
  for (int i = 0; i < commands; ++i) {
    t += ms(c.prng.range(800, 3000));
    // Each letter travels in a segment of its own and is echoed before the next one is typed, so a
    // command costs twelve tiny data segments before its output starts.
    for (int k = 0; k < 6; ++k) {
      const Micros typing = ms(c.prng.range(100, 350));
      const Bytes key{static_cast<std::uint8_t>('a' + c.prng.below(26))};
      t = s.send(Side::Client, t + typing, key);
      t = s.send(Side::Server, t + rtt, key);  // the echo
    }
    t = s.send(Side::Client, t + ms(300), Bytes{'\r', 0});
    // The output runs to a few thousand characters, which can exceed one segment of 1960 or 1400
    // bytes.
    t = s.send(Side::Server, t + rtt + ms(20), text_bytes("\r\n" + filler_text(c.prng, c.prng.range(200, 3000)) + "\r\n$ "),
               true);
  }
  return s.close(Side::Client, t + ms(500));
}

// An active-mode transfer: the control connection stays open while the host opens a second
// connection back to the PC for the file. All steps share the one clock `t`, so nothing on the two
// connections overlaps.
Micros ftp_get(Campus& c, Micros t, Station& pc, Station& host, const Link& out, std::uint16_t mss, std::size_t size) {
  TcpSession control(c.capture, c.prng, tr_peer(pc, out, next_port(c), mss, ms(1)),
                     tr_peer(host, answer_link(out), 21, mss, ms(2)));
  t = control.connect(t);
  // Captures `t` by reference, so each line starts `think` after the previous one has finished. It
  // also adds the line end that FTP commands and replies need.
  const auto say = [&](Side who, std::string text, Micros think) {
    t = control.send(who, t + think, text_bytes(text + "\r\n"));
  };
  say(Side::Server, "220 aix1 FTP server (Version 4.1) ready.", ms(6));
  say(Side::Client, "USER anonymous", ms(700));
  say(Side::Server, "331 Guest login ok, send ident as password.", ms(2));
  say(Side::Client, "PASS guest@", ms(900));
  say(Side::Server, "230 Guest login ok, access restrictions apply.", ms(10));
  say(Side::Client, "TYPE I", ms(100));
  say(Side::Server, "200 Type set to I.", ms(1));
  // Drawn right after the control port, so it is the next number up. It must be fixed before the
  // PORT command, which tells the host where to connect.
  const std::uint16_t data_port = next_port(c);
  const Ip4& a = pc.ip.ip.address;
  say(Side::Client,
      "PORT " + std::to_string(a.octet[0]) + "," + std::to_string(a.octet[1]) + "," + std::to_string(a.octet[2]) +
          "," + std::to_string(a.octet[3]) + "," + std::to_string(data_port >> 8) + "," +
          std::to_string(data_port & 0xFF),
      ms(20));
  say(Side::Server, "200 PORT command successful.", ms(1));
  say(Side::Client, "RETR pub/drivers.zip", ms(20));
  say(Side::Server, "150 Opening BINARY mode data connection for pub/drivers.zip (" + std::to_string(size) + " bytes).",
      ms(3));
  // The roles turn round here: the host connects from port 20 to the PC's announced port, so
  // Side::Client is the host on this connection and sends the file.
  TcpSession data(c.capture, c.prng, tr_peer(host, answer_link(out), 20, mss, ms(2)),
                  tr_peer(pc, out, data_port, mss, ms(1)));
  t = data.connect(t + ms(1));
  Bytes file;
  // Takes one draw per byte, so changing a file size shifts all random values used by later
  // conversations.
  for (std::size_t i = 0; i < size; ++i) file.push_back(static_cast<std::uint8_t>(c.prng.next()));
  t = data.send(Side::Client, t + ms(1), file, true);
  // In this mode the end of the file is marked by closing the data connection, so the close comes
  // before the 226 reply.
  t = data.close(Side::Client, t + ms(1));
  say(Side::Server, "226 Transfer complete.", ms(1));
  say(Side::Client, "QUIT", seconds(1));
  say(Side::Server, "221 Goodbye.", ms(1));
  return control.close(Side::Server, t + ms(1));
}

// The time returned includes the pause of some seconds after the last answer.
Micros dns_queries(Campus& c, Micros t, Station& pc, Station& server, const Link& out, int count) {
  const char* const kNames[] = {"aix1.campus.example", "labhost.campus.example", "mail.campus.example",
                                "news.campus.example"};
  const Ip4 kAnswers[] = {ip(10, 10, 1, 1), ip(10, 10, 48, 1), ip(10, 10, 1, 25), ip(10, 10, 1, 119)};
  for (int i = 0; i < count; ++i) {
    // One index picks both the name and its address, so the two arrays must keep the same order
    // and length. The answer repeats the query's id and swaps the ports, which is how the two are
    // matched.
    const std::uint32_t k = c.prng.below(4);
    const std::uint16_t id = c.dns_id++;
    const std::uint16_t port = next_port(c);
    c.capture.add(t, udp_frame(out, pc.ip.ip, server.ip.ip.address, port, 53, dns_query(id, kNames[k])));
    t += ms(4);
    c.capture.add(t, udp_frame(answer_link(out), server.ip.ip, pc.ip.ip.address, 53, port,
                               dns_answer(id, kNames[k], kAnswers[k], 3600)));
    t += seconds(c.prng.range(3, 9));
  }
  return t;
}

// Known servers are reached over `to_server`, while searches go out as a single-route broadcast.
// The buffer size differs by caller: 1024 for clients of the ring's own server, 4096 for those of
// FS_MAIN.
NetWareClient netware_client(Station& pc, const Link& to_server, std::uint16_t buffer) {
  NetWareClient client;
  client.address = {kIpxNetwork, pc.ip.mac, 0x4003};
  client.framing = IpxFraming::Llc;
  client.to_server = to_server;
  client.from_server = answer_link(to_server);
  client.query = tr(pc.ip.mac, kBroadcastMac, explorer(Routing::SingleRoute, kLfInitial));
  client.turnaround = ms(1);
  client.buffer_size = buffer;
  return client;
}

// Reads and closes up to `files` files with pauses of seconds between them. As in sna_work,
// `until` is checked before each file, not within one.
Micros netware_reading(Campus& c, Micros t, NetWareClient& client, const NetWareServer& server, bool login, int files,
                       Micros until) {
  NetWareSession session(c.capture, client, server);
  if (login) {
    // The three steps must keep this order: a client has to know a server before it asks for the
    // route to it, and needs the route before it can attach.
    t = session.find_server(t) + ms(2);
    t = session.find_route(t) + ms(2);
    t = session.attach(t) + ms(2);
  } else {
    // Without a login the client is put in the middle of an existing session. Its connection
    // number follows its MAC address, so TRPC01 gets 5 and PC08 gets 12, and its sequence number
    // starts at a random value.
    client.ncp.connection = static_cast<std::uint16_t>(4 + client.address.node.octet[5]);
    client.ncp.sequence = static_cast<std::uint8_t>(c.prng.below(256));
  }
  for (int i = 0; i < files && t < until; ++i) {
    const auto handle = static_cast<std::uint32_t>(0x2A000000 + c.prng.below(0x10000));
    const std::size_t kilobytes = c.prng.range(1, 6);
    // Adds a part of 0 to 1023 bytes to the whole kilobytes, so the last block of a file is
    // usually short. Three kilobytes and 500 bytes give 3572.
    const std::size_t size = kilobytes * 1024 + c.prng.below(1024);
    t = session.read_file(t, c.prng, handle, size) + ms(1);
    t = session.close_file(t, handle);
    if (c.prng.percent(30)) t = session.server_time(t + ms(300));
    t += ms(c.prng.range(2000, 7000));
  }
  return t;
}

// Two paths are set up: `directed` for traffic with the partner once it is found, and a
// single-route explorer to the NetBIOS functional address for the name query that finds it.
NetBiosStation netbios_station(const Station& s, const Link& directed, Micros turnaround) {
  return NetBiosStation{{s.name, 0x00}, {directed, kSapNetBios, turnaround},
                        tr(s.ip.mac, kNetBiosFunctional, explorer(Routing::SingleRoute, kLfInitial))};
}

// Runs a whole session: name search, connection, `reads` file reads, a keep-alive and the end.
// `back` runs from the server's ring to the local one. An empty `back_parallel` means a single
// path, as for the lab workstation.
Micros netbios_to_server(Campus& c, Micros t, Station& pc, Station& server, const Route& back, const Route& back_parallel,
                         std::uint8_t lf, std::uint8_t lf_parallel, int reads, std::uint16_t correlator) {
  // The server's NAME_RECOGNIZED is an all-routes explorer; the PC keeps the first route and sends
  // over it with the direction bit set, since the designators run from the server's ring to its own.
  const Link pc_out = tr(pc.ip.mac, server.ip.mac, routed(back, lf, true));
  NetBiosStation caller = netbios_station(pc, pc_out, ms(1));
  // The called side has no query link, since it answers the search and does not start one.
  NetBiosStation called{{server.name, 0x20}, {answer_link(pc_out), kSapNetBios, ms(12)}, {}};
  // Holds one copy of the server's answer for each path it took, the first being the one whose
  // route `pc_out` uses. A second entry with the parallel bridge's frame limit is added below when
  // such a path exists.
  std::vector<Link> recognized{tr(server.ip.mac, pc.ip.mac, explored(Routing::AllRoutes, back, lf))};
  if (!back_parallel.empty())
    recognized.push_back(tr(server.ip.mac, pc.ip.mac, explored(Routing::AllRoutes, back_parallel, lf_parallel)));
  NetBiosSession session(c.capture, caller, called, recognized, correlator);
  t = session.find(t) + ms(3);
  t = session.connect(t) + ms(2);
  const auto file = static_cast<std::uint16_t>(0x0200 + c.prng.below(0x40));
  for (int i = 0; i < reads; ++i) {
    // The reads walk through the file in blocks of 1024 bytes: read 3 starts at offset 3072.
    t = session.smb_read(t, c.prng, file, static_cast<std::uint32_t>(i) * 1024, 1024) + ms(1);
    // Pauses after reads 2, 5, 8 and so on, which groups the reads in threes.
    if (i % 3 == 2) t += ms(c.prng.range(500, 3000));
  }
  // The keep-alive comes after three seconds in which neither side has sent anything in this
  // session.
  t = session.alive(t + seconds(3));
  return session.end(t + seconds(1));
}

Micros netbios_from_building_c(Campus& c, Micros t, int reads) {
  // PCC31 in building C looks for OS2PC05: its query reaches the local ring along the spanning tree.
  Station& pc = c.pcc31;
  Station& peer = c.os2pc05;
  // The list runs from the local ring to building C but PCC31 sends the other way, so the
  // direction bit is set.
  const Link in = tr(pc.ip.mac, peer.ip.mac, routed(kToBuildingC, kLf4472, true));
  NetBiosStation caller{{pc.name, 0x00}, {in, kSapNetBios, ms(12)},
                        tr(pc.ip.mac, kNetBiosFunctional, explored(Routing::SingleRoute, kFromBuildingC, kLf4472))};
  // The turnarounds are the reverse of netbios_to_server: the called PC is on the local ring and
  // takes 1 ms, while the caller across the bridges takes 12.
  NetBiosStation called{{peer.name, 0x20}, {answer_link(in), kSapNetBios, ms(1)}, {}};
  // This explorer starts on the local ring, so it is captured before any bridge has added a
  // designator. That is why it is one frame with an empty route and not a copy per path.
  std::vector<Link> recognized{tr(peer.ip.mac, pc.ip.mac, explorer(Routing::AllRoutes, kLfInitial))};
  NetBiosSession session(c.capture, caller, called, recognized, 0x3100);
  t = session.find(t) + ms(20);
  t = session.connect(t) + ms(12);
  for (int i = 0; i < reads; ++i) t = session.smb_read(t, c.prng, 0x0042, static_cast<std::uint32_t>(i) * 1024, 1024) + ms(12);
  return session.end(t + seconds(1));
}

// With the capture's 100 seconds the rounds fall at 4 s and 64 s. Both servers list their own
// network with the lower figures, 1 and 2, and the other's with 2 and 3.
void netware_broadcasts(Campus& c, Micros until) {
  for (Micros t = seconds(4); t < until; t += seconds(60)) {
    netware_server_broadcasts(c.capture, t, c.fs_ring, kIpxNetwork, IpxFraming::Llc, tr(c.fs_ring.mac, kBroadcastMac),
                              {{c.fs_ring.internal_network, 1, 2}, {c.fs_main.internal_network, 2, 3}});
    // FS_MAIN sends 2.1 seconds after the ring's server. Its broadcast has crossed bridge 1, so it
    // carries a route, while the local server's has no routing field.
    netware_server_broadcasts(c.capture, t + ms(2100), c.fs_main, kIpxNetwork, IpxFraming::Llc,
                              tr(c.fs_main.mac, kBroadcastMac, explored(Routing::SingleRoute, kFromBackbone, kLf8144)),
                              {{c.fs_main.internal_network, 1, 2}, {c.fs_ring.internal_network, 2, 3}});
  }
}

}  // namespace

// Adds the conversations one after another, though their start times overlap, so the capture is
// not built in time order. Because they share one generator, moving a call changes the random
// contents of those after it. finish_capture must come last, when all frames exist.
Capture campus_trace() {
  Campus c;
  // Limits the polls, the broadcasts and the starts of SNA exchanges and file reads. The other
  // conversations end by their own counts.
  const Micros end = seconds(100);
  ring_polls(c, end);
  netware_broadcasts(c, end);

  // SNA: TRPC02 and TRPC04 find the front end processor during the capture; the others were in session.
  Micros t = sna_discovery(c, seconds(4), c.pc02, c.fep, kToDataCentre, kToDataCentreParallel);
  // `t` is the time discovery ended, so the connection opens after the host has answered. The
  // route must be the first one given to sna_discovery.
  sna_work(c, t, c.pc02, c.fep, routed(kToDataCentre, kLf4472), true, 24, end);
  t = sna_discovery(c, seconds(30), c.pc04, c.fep, kToDataCentre, kToDataCentreParallel);
  sna_work(c, t, c.pc04, c.fep, routed(kToDataCentre, kLf4472), true, 18, end);
  // TRPC01 was already connected, so it needs neither discovery nor connection setup and starts at
  // second 1.
  sna_work(c, seconds(1), c.pc01, c.fep, routed(kToDataCentre, kLf4472), false, 30, end);
  // The AS/400 looks for TRPC03 with an all-routes TEST; a copy arrives over each parallel bridge.
  c.capture.add(seconds(12), token_ring(kFcLlc, c.pc03.ip.mac, c.as400.ip.mac,
                                        explored(Routing::AllRoutes, kFromDataCentre, kLf4472),
                                        llc_u(kSapNull, kSapNull, kLlcTest)));
  // The same TEST again, 2 ms later, with bridge 2 in its route and that bridge's frame limit.
  c.capture.add(seconds(12) + ms(2), token_ring(kFcLlc, c.pc03.ip.mac, c.as400.ip.mac,
                                                explored(Routing::AllRoutes, kFromDataCentreParallel, kLf2052),
                                                llc_u(kSapNull, kSapNull, kLlcTest)));
  // TRPC03 answers 1 ms after the second copy, but over the route of the first. The direction bit
  // is set because that route was collected on the way here.
  c.capture.add(seconds(12) + ms(3), token_ring(kFcLlc, c.as400.ip.mac, c.pc03.ip.mac,
                                                routed(kFromDataCentre, kLf4472, true),
                                                llc_u(kSapNull, kSapNull | kSapResponse, kLlcTest)));
  // TRPC03 keeps the route of the first copy, whose designators run from the AS/400's ring.
  sna_work(c, seconds(14), c.pc03, c.as400, routed(kFromDataCentre, kLf4472, true), true, 24, end);

  // NetBIOS: two OS/2 PCs use LANSRV3 in building C, one a lab workstation three bridges away.
  netbios_to_server(c, seconds(6), c.os2pc05, c.lansrv3, kFromBuildingC, kFromBuildingCParallel, kLf4472, kLf2052, 14,
                    0x0501);
  netbios_to_server(c, seconds(21), c.os2pc06, c.lansrv3, kFromBuildingC, kFromBuildingCParallel, kLf4472, kLf2052, 10,
                    0x0601);
  // There is no parallel bridge on the way to the lab, so the second route is empty and its limit
  // goes unused. The limit of 1500 is that of bridge 5, the smallest on the path.
  netbios_to_server(c, seconds(35), c.os2pc07, c.labws22, kFromLab, {}, kLf1500, kLf1500, 8, 0x0701);
  netbios_from_building_c(c, seconds(45), 4);
  // A second session between the same two stations, with a correlator of its own so that its
  // frames differ from those of the session at 6 s.
  netbios_to_server(c, seconds(58), c.os2pc05, c.lansrv3, kFromBuildingC, kFromBuildingCParallel, kLf4472, kLf2052, 12,
                    0x0541);
  netbios_to_server(c, seconds(74), c.os2pc06, c.lansrv3, kFromBuildingC, kFromBuildingCParallel, kLf4472, kLf2052, 10,
                    0x0641);

  // IP over SNAP: aix1 on the backbone, labhost three bridges away.
  const Link pc08_aix1 = tr(c.pc08.ip.mac, c.aix1.ip.mac, routed(kToBackbone, kLf8144));
  t = explorer_arp(c, seconds(2), c.pc08, c.aix1, kToBackbone, kLf8144);
  // The login starts 5 ms after the ARP answer, because PC08 can't address aix1 before it has it.
  // The transfer at 40 s needs no new request.
  t = telnet_to(c, t + ms(5), c.pc08, c.aix1, pc08_aix1, 1960, ms(2), 5);
  ftp_get(c, seconds(40), c.pc08, c.aix1, pc08_aix1, 1960, 48 * 1024);
  ftp_get(c, seconds(66), c.os2pc05, c.aix1, tr(c.os2pc05.ip.mac, c.aix1.ip.mac, routed(kToBackbone, kLf8144)), 1960,
          64 * 1024);
  // aix1 asks for TRPC01 in its turn: the broadcast reaches the ring along the spanning tree.
  c.capture.add(seconds(9), token_ring(kFcLlc, kBroadcastMac, c.aix1.ip.mac,
                                       explored(Routing::SingleRoute, kFromBackbone, kLf8144),
                                       snap(0, kTypeArp, arp(kArpHwIeee802, kArpRequest, c.aix1.ip.mac,
                                                             c.aix1.ip.ip.address, kZeroMac, c.pc01.ip.ip.address))));
  c.capture.add(seconds(9) + ms(1), token_ring(kFcLlc, c.aix1.ip.mac, c.pc01.ip.mac,
                                               routed(kFromBackbone, kLf8144, true),
                                               snap(0, kTypeArp, arp(kArpHwIeee802, kArpReply, c.pc01.ip.mac,
                                                                     c.pc01.ip.ip.address, c.aix1.ip.mac,
                                                                     c.aix1.ip.ip.address))));
  // TRPC01 learned this route from the broadcast of aix1, so it reads the list backwards and sends
  // its DNS queries without an ARP request of its own.
  const Link pc01_aix1 = tr(c.pc01.ip.mac, c.aix1.ip.mac, routed(kFromBackbone, kLf8144, true));
  dns_queries(c, seconds(10), c.pc01, c.aix1, pc01_aix1, 9);
  t = explorer_arp(c, seconds(15), c.os2pc05, c.aix1, kToBackbone, kLf8144);
  dns_queries(c, t + ms(2), c.os2pc05, c.aix1, tr(c.os2pc05.ip.mac, c.aix1.ip.mac, routed(kToBackbone, kLf8144)), 4);
  t = explorer_arp(c, seconds(18), c.pc03, c.aix1, kToBackbone, kLf8144);
  ping(c.capture, t + ms(3), c.pc03.ip.ip, tr(c.pc03.ip.mac, c.aix1.ip.mac, routed(kToBackbone, kLf8144)), c.aix1.ip.ip,
       4, ms(2), 0x0300);
  // All traffic to the lab is held to the 1500 bytes that bridge 5 passes. The telnet sessions
  // over this link use segments of 1400: with 40 bytes of TCP and IP headers and 8 of SNAP that is
  // 1448, which still fits.
  const Link pc07_lab = tr(c.os2pc07.ip.mac, c.labhost.ip.mac, routed(kToLab, kLf1500));
  t = explorer_arp(c, seconds(25), c.os2pc07, c.labhost, kToLab, kLf1500);
  t = ping(c.capture, t + ms(3), c.os2pc07.ip.ip, pc07_lab, c.labhost.ip.ip, 4, ms(9), 0x0700);
  telnet_to(c, t + seconds(1), c.os2pc07, c.labhost, pc07_lab, 1400, ms(9), 3);
  telnet_to(c, seconds(80), c.os2pc07, c.labhost, pc07_lab, 1400, ms(9), 4);

  // IPX over 802.2: three clients of the ring's own server, two of FS_MAIN on the backbone.
  NetWareClient w01 = netware_client(c.pc01, tr(c.pc01.ip.mac, c.fs_ring.mac), 1024);
  // Clients of the ring's own server pass no route, as their frames cross no bridge. The two
  // clients of FS_MAIN below need the backbone route.
  NetWareClient w04 = netware_client(c.pc04, tr(c.pc04.ip.mac, c.fs_ring.mac), 1024);
  NetWareClient w08 = netware_client(c.pc08, tr(c.pc08.ip.mac, c.fs_ring.mac), 1024);
  NetWareClient w02 = netware_client(c.pc02, tr(c.pc02.ip.mac, c.fs_main.mac, routed(kToBackbone, kLf8144)), 4096);
  NetWareClient w06 = netware_client(c.os2pc06, tr(c.os2pc06.ip.mac, c.fs_main.mac, routed(kToBackbone, kLf8144)), 4096);
  // TRPC04's shell searches for a server with a single-route broadcast; the ring's own server answers.
  netware_reading(c, seconds(27), w04, c.fs_ring, true, 10, end);
  // These four clients were attached before the capture began, so their traffic starts directly
  // with file reads.
  netware_reading(c, seconds(3), w01, c.fs_ring, false, 12, end);
  netware_reading(c, seconds(8), w08, c.fs_ring, false, 12, end);
  netware_reading(c, seconds(5), w02, c.fs_main, false, 7, end);
  netware_reading(c, seconds(16), w06, c.fs_main, false, 7, end);

  // Slicing has a generator of its own, so the number of draws made by the conversations does not
  // shift its sequence.
  Prng slicing(0x534C494345545231ULL);
  // The campus analyser keeps at least 96 bytes: enough for the longest routing field and the
  // headers behind it.
  finish_capture(c.capture, slicing, 10, {96, 128});
  // The capture is a member of a local object, which a plain return would copy with all its
  // frames; the move hands them over instead.
  return std::move(c.capture);
}

}  // namespace samples
