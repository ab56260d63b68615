// The two office captures: a busy two and a half minutes on the segment, and a shorter stretch an
// hour and a half later in which a replaced PC comes up with its predecessor's address.
#include <string>
#include <vector>

#include "office_apps.h"
#include "office_net.h"
#include "scenarios.h"

namespace samples {

using namespace office;

namespace {

std::vector<Pc*> ip_pcs(Net& n, std::string_view left_out) {
  std::vector<Pc*> out;
  for (Pc& p : n.pcs)
    if (p.has_ip && p.name != left_out) out.push_back(&p);
  return out;
}

std::vector<Pc*> ipx_pcs(Net& n, std::string_view left_out) {
  std::vector<Pc*> out;
  for (Pc& p : n.pcs)
    if (p.ipx && p.name != left_out) out.push_back(&p);
  return out;
}

const char* const kSites[] = {"www.example.com", "www.example.org", "www.example.net"};

void web_browsing(Office& o, const std::vector<Pc*>& users, Micros from, Micros until, int visits) {
  const Micros step = (until - from) / static_cast<Micros>(visits + 1);
  for (int i = 0; i < visits; ++i) {
    Pc& user = *users[o.prng.below(static_cast<std::uint32_t>(users.size()))];
    const char* site = kSites[o.prng.below(3)];
    // One draw per statement: the order in which arguments are evaluated differs between compilers.
    const Micros start = from + step * static_cast<Micros>(i) + ms(o.prng.range(0, 4000));
    const int pages = static_cast<int>(o.prng.range(1, 2));
    web_visit(o, start, user, remote(o.net, site), site, pages);
  }
}

void netware_traffic(Office& o, const std::vector<Pc*>& clients, Micros from, Micros until, int files) {
  for (Pc* c : clients) {
    const Micros start = from + ms(o.prng.range(0, 20000));
    const int count = static_cast<int>(o.prng.range(2, static_cast<std::uint64_t>(files)));
    netware_workday(o, start, *c, false, count, until);
  }
}

std::vector<Pc*> without(std::vector<Pc*> pcs, std::initializer_list<std::string_view> names) {
  std::erase_if(pcs, [&](const Pc* p) {
    for (std::string_view n : names)
      if (p->name == n) return true;
    return false;
  });
  return pcs;
}

Capture finish(Office& o, std::uint64_t seed) {
  Prng slicing(seed);
  finish_capture(o.capture, slicing, 10, {64, 128});
  return std::move(o.capture);
}

}  // namespace

Capture office_trace() {
  Office o{Capture{Lan::Ethernet, {}}, Prng(0x4B4F525653414D31ULL), make_net(kOfficeStartUnix)};
  o.clock_at_start = kOfficeStartUnix;
  Net& n = o.net;
  const Micros end = seconds(150);

  bridge_background(o, 0, end);
  router_background(o, 0, end);
  time_service(o, 0, end);
  file_server_background(o, 0, end);
  browser_announcements(o, 0, end);

  // Bindings learnt early in the capture; the address conflicts further down are measured against them.
  arp_for(o, ms(300), pc(n, "pc-anna").station, n.router);
  arp_for(o, ms(1200), n.sunny, pc(n, "pc-admin").station);
  arp_for(o, ms(2600), pc(n, "pc-bernd").station, n.router);
  arp_for(o, ms(3900), n.router, pc(n, "pc-max").station);
  arp_for(o, ms(5200), pc(n, "pc-julia").station, n.sunny);
  arp_for(o, seconds(19), pc(n, "pc-uwe").station, n.sunny);
  arp_for(o, seconds(54), pc(n, "pc-karl").station, n.printer);
  arp_for(o, seconds(88), n.router, pc(n, "pc-sven").station);
  arp_for(o, seconds(127), pc(n, "mac-hanna").station, n.router);

  const std::vector<Pc*> users = ip_pcs(n, "pc-bernd-new");
  web_browsing(o, users, seconds(2), seconds(140), 24);
  telnet_session(o, seconds(8), pc(n, "pc-admin"), 6);
  intranet_visit(o, seconds(12), pc(n, "pc-karl"), 2);
  mail_session(o, seconds(15), pc(n, "pc-carla"));
  ftp_download(o, seconds(20), pc(n, "pc-uwe"), 160 * 1024);
  name_query_broadcast(o, seconds(26), pc(n, "pc-lena"), nullptr);
  wrong_dns_server(o, seconds(33), pc(n, "pc-emil"));
  mail_session(o, seconds(48), pc(n, "pc-max"));
  print_job(o, seconds(55), pc(n, "pc-karl"), 24 * 1024);
  name_query_broadcast(o, seconds(61), pc(n, "pc-paula"), &pc(n, "pc-carla"));
  ping_from(o, seconds(64), pc(n, "pc-admin"), n.router, 4);
  intranet_visit(o, seconds(85), pc(n, "pc-tina"), 1);
  ping_from(o, seconds(90), pc(n, "pc-admin"), n.sunny, 4);
  mail_session(o, seconds(95), pc(n, "pc-sven"));
  print_job(o, seconds(118), pc(n, "pc-frida"), 12 * 1024);
  mail_session(o, seconds(130), pc(n, "pc-nina"));

  // Duplicate MAC address: sunny answers for its second address, 192.168.10.6.
  Pc& gustav = pc(n, "pc-gustav");
  IpStation alias{n.sunny.mac, n.sunny_alias};
  Micros t = arp_for(o, seconds(40), gustav.station, alias,
                     "dup/MAC 08-00-20-7A-3C-05 answers for 192.168.10.6 (bound to 192.168.10.5)");
  intranet_visit(o, t + ms(1), gustav, 2);

  // Duplicate IP address: the new laptop comes up with pc-anna's address, pc-anna defends it, and
  // the laptop's user later gives it an address of its own.
  Pc& laptop = n.laptop;
  gratuitous_arp(o, seconds(70), laptop.station,
                 "dup/IP 192.168.10.23 claimed by 00-C0-4F-9A-77-01 (bound to 00-A0-24-4B-10-17)");
  gratuitous_arp(o, seconds(70) + ms(2), pc(n, "pc-anna").station);
  laptop.station.ip.address = ip(192, 168, 10, 61);
  gratuitous_arp(o, seconds(100), laptop.station);
  t = arp_for(o, seconds(100) + ms(900), laptop.station, n.router);
  t = ping(o.capture, t + ms(5), laptop.station.ip, link(laptop.station.mac, n.router.mac), n.router.ip, 2, 400, 0x0100);
  web_visit(o, t + seconds(3), laptop, remote(n, "www.example.com"), "www.example.com", 2);
  ping_from(o, seconds(115), pc(n, "pc-admin"), laptop.station, 4);

  // NetWare: most clients were logged in before the capture; three log in while it runs.
  netware_traffic(o, without(ipx_pcs(n, "pc-bernd-new"), {"pc-ivan", "mac-quinn", "pc-walter", "pc-otto"}), seconds(1), end, 6);
  netware_workday(o, seconds(5), pc(n, "pc-ivan"), true, 3, end);
  netware_workday(o, seconds(30), pc(n, "mac-quinn"), true, 3, end);
  netware_workday(o, seconds(80), pc(n, "pc-walter"), true, 3, end);
  // pc-otto logged in long ago and has been idle since: the server checks whether it is still there.
  Pc& otto = pc(n, "pc-otto");
  otto.netware.ncp.connection = 38;
  NetWareSession idle(o.capture, otto.netware, n.file_server);
  idle.watchdog(seconds(97));

  netbeui_work(o, seconds(10), pc(n, "pc-carla"), true, 8);
  netbeui_work(o, seconds(29), pc(n, "pc-lena"), true, 6);
  netbeui_work(o, seconds(35), pc(n, "pc-julia"), false, 12);
  netbeui_work(o, seconds(72), pc(n, "pc-paula"), true, 10);
  netbeui_work(o, seconds(105), pc(n, "pc-vera"), true, 8);

  return finish(o, 0x534C494345303031ULL);
}

Capture office2_trace() {
  Office o{Capture{Lan::Ethernet, {}}, Prng(0x4B4F525653414D32ULL), make_net(kOffice2StartUnix)};
  o.clock_at_start = kOffice2StartUnix;
  Net& n = o.net;
  const Micros end = seconds(40);

  bridge_background(o, 0, end);
  router_background(o, 0, end);
  time_service(o, 0, end);
  file_server_background(o, 0, end);

  // pc-bernd has been replaced; the new PC took over its address 192.168.10.31.
  Pc& bernd = pc(n, "pc-bernd-new");
  gratuitous_arp(o, seconds(3), bernd.station,
                 "192.168.10.31 now at 00-AA-00-3B-9C-31 (dup/IP when read after OFFICE.ENF)");
  Micros t = arp_for(o, seconds(3) + ms(700), bernd.station, n.router);
  web_visit(o, t + seconds(2), bernd, remote(n, "www.example.org"), "www.example.org", 1);
  netware_workday(o, seconds(6), bernd, true, 2, end);

  arp_for(o, ms(800), pc(n, "pc-anna").station, n.router);
  arp_for(o, seconds(11), n.sunny, pc(n, "pc-tina").station);
  n.laptop.station.ip.address = ip(192, 168, 10, 61);  // the address it was given in the first capture
  gratuitous_arp(o, seconds(14), n.laptop.station);

  std::vector<Pc*> users = ip_pcs(n, "pc-bernd");
  web_browsing(o, users, seconds(1), seconds(36), 4);
  mail_session(o, seconds(9), pc(n, "pc-rita"));
  telnet_session(o, seconds(16), pc(n, "pc-uwe"), 2);
  std::vector<Pc*> readers;
  for (const char* name : {"pc-admin", "pc-dora", "pc-frida", "mac-hanna"}) readers.push_back(&pc(n, name));
  netware_traffic(o, readers, seconds(1), end, 3);
  netbeui_work(o, seconds(12), pc(n, "pc-vera"), true, 6);

  return finish(o, 0x534C494345303032ULL);
}

}  // namespace samples
