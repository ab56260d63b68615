// Writes a synthetic Ethernet capture of N frames twice, as a LANdecoder trace (.ENF) and as a
// pcap file. Deterministic: the same arguments give the same bytes, and a shorter capture is the
// start of a longer one.
//
//   bench_synth_capture FRAMES DIR [STATIONS]
//       frames drawn one by one: an office mix of TCP, UDP and ICMP over IP, ARP, IPX in its four
//       encapsulations, spanning tree and NetBIOS, between 300 stations (or STATIONS)
//   bench_synth_capture --mix FRAMES DIR [STATIONS]
//       conversations: TCP sessions, UDP, DNS queries and answers, ICMP echoes, ARP requests and
//       replies, IPX over Ethernet II, raw 802.3, 802.2 and SNAP, spanning tree BPDUs, between
//       200 stations (or STATIONS) in bursts, a few conversations interleaved. Prints the
//       stations and the MAC and IP pairs the capture holds.
#include <pcap/pcap.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The single state behind all random choices. Its seed is fixed, so adding, removing or reordering
// one Next call changes the frames generated after it.
std::uint64_t g_state = 0x9E3779B97F4A7C15ULL;
// Steps a linear congruential generator whose modulus is the natural wrap at 64 bits, and returns
// the top 31 bits, 0 to 2147483647. The low bits of such a generator repeat with short periods, so
// they are dropped before callers take remainders.
std::uint32_t Next() {
  g_state = g_state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<std::uint32_t>(g_state >> 33);
}

// Appends a locally administered address holding all 32 bits of the station number: station 300
// gives 02:00:00:00:01:2C.
void Mac(Bytes& f, std::uint32_t station) {
  f.insert(f.end(), {0x02, 0x00, static_cast<std::uint8_t>(station >> 24), static_cast<std::uint8_t>(station >> 16),
                     static_cast<std::uint8_t>(station >> 8), static_cast<std::uint8_t>(station)});
}
// Takes the low 24 bits of the number under network 10, so station 300 becomes 10.0.1.44. Station
// numbers that differ only above bit 23 share an address here, though not in Mac.
void Ip(Bytes& f, std::uint32_t station) {
  f.insert(f.end(), {10, static_cast<std::uint8_t>(station >> 16), static_cast<std::uint8_t>(station >> 8),
                     static_cast<std::uint8_t>(station)});
}
void U16(Bytes& f, unsigned v) { f.insert(f.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}); }

Bytes Ipv4(std::uint32_t src, std::uint32_t dst, std::uint8_t protocol, int payload) {
  Bytes f;
  Mac(f, dst);
  Mac(f, src);
  U16(f, 0x0800);
  f.insert(f.end(), {0x45, 0x00});
  // The total length covers the IP header and payload but not the 14 Ethernet bytes: a payload of
  // 64 gives 84 in a frame of 98 bytes.
  U16(f, static_cast<unsigned>(20 + payload));
  f.insert(f.end(), {0x12, 0x34, 0x40, 0x00, 64, protocol, 0, 0});
  // IP puts the source first, the reverse of the Ethernet addresses above.
  Ip(f, src);
  Ip(f, dst);
  f.resize(f.size() + static_cast<std::size_t>(payload), 0);
  return f;
}

// A request is broadcast with the target's hardware address zeroed, since that is what it asks
// for; a reply goes straight to the target. Both take 42 bytes before padding to 60.
Bytes Arp(std::uint32_t sender, std::uint32_t senderIp, std::uint32_t target, bool reply) {
  Bytes f;
  if (reply)
    Mac(f, target);
  else
    f.insert(f.end(), 6, 0xFF);
  Mac(f, sender);
  U16(f, 0x0806);
  f.insert(f.end(), {0x00, 0x01, 0x08, 0x00, 0x06, 0x04, 0x00, static_cast<std::uint8_t>(reply ? 2 : 1)});
  Mac(f, sender);
  Ip(f, senderIp);
  if (reply)
    Mac(f, target);
  else
    f.insert(f.end(), 6, 0x00);
  Ip(f, target);
  f.resize(60, 0);
  return f;
}

// IPX between two nodes in one of four encapsulations: Ethernet type, raw 802.3, 802.2, SNAP.
Bytes Ipx(std::uint32_t src, std::uint32_t dst, int kind, int payload) {
  // An IPX header starts with FF FF in place of a checksum. In raw 802.3 framing (kind 2, where
  // head stays empty) these bytes follow the length field directly and are what readers recognise
  // the framing by.
  Bytes ipx = {0xFF, 0xFF};
  U16(ipx, static_cast<unsigned>(30 + payload));
  ipx.insert(ipx.end(), {0x00, 0x11, 0x00, 0x00, 0x00, 0x01});
  Mac(ipx, dst);
  U16(ipx, 0x0451);
  ipx.insert(ipx.end(), {0x00, 0x00, 0x00, 0x02});
  Mac(ipx, src);
  U16(ipx, 0x4003);
  ipx.resize(ipx.size() + static_cast<std::size_t>(payload), 0);
  Bytes head;
  if (kind == 1) head = {0xE0, 0xE0, 0x03};
  if (kind == 3) head = {0xAA, 0xAA, 0x03, 0x00, 0x00, 0x00, 0x81, 0x37};
  Bytes f;
  Mac(f, dst);
  Mac(f, src);
  // Kind 0 stores a type here, the others a length. The largest length is 8 + 30 + 539 = 577,
  // below 0x0600, so it can't be mistaken for a type. It is taken before padding, so a payload of
  // 10 in 802.2 gives 43.
  U16(f, kind == 0 ? 0x8137 : static_cast<unsigned>(head.size() + ipx.size()));
  f.insert(f.end(), head.begin(), head.end());
  f.insert(f.end(), ipx.begin(), ipx.end());
  if (f.size() < 60) f.resize(60, 0);
  return f;
}

Bytes Llc(std::uint32_t src, std::uint8_t sap, bool multicast) {
  Bytes f;
  if (multicast)
    f.insert(f.end(), {0x01, 0x80, 0xC2, 0x00, 0x00, 0x00});
  else
    f.insert(f.end(), 6, 0xFF);
  Mac(f, src);
  // The length counts the three LLC bytes and 35 zero bytes. With the 14-byte header that makes
  // 52, and the last 8 bytes of the frame are padding.
  U16(f, 38);
  f.insert(f.end(), {sap, sap, 0x03});
  f.resize(60, 0);
  return f;
}

// Draws one conversation step between a client from all stations and a server from the first 20,
// or from all of them if there are fewer. The station count must be at least 1, as it is used as a
// divisor.
Bytes Frame(std::uint32_t stations) {
  const std::uint32_t servers = stations < 20 ? stations : 20;
  const std::uint32_t client = 1 + Next() % stations, server = 1 + Next() % servers;
  const bool up = Next() % 2 == 0;
  const std::uint32_t src = up ? client : server, dst = up ? server : client;
  // The limits below are cumulative percentages: 38 TCP, 24 UDP, 6 ICMP, 6 ARP, 20 IPX, 3 spanning
  // tree and 3 NetBIOS.
  const std::uint32_t r = Next() % 100;
  if (r < 38) return Ipv4(src, dst, 6, static_cast<int>(Next() % 1460));
  if (r < 62) return Ipv4(src, dst, 17, static_cast<int>(8 + Next() % 500));
  if (r < 68) return Ipv4(src, dst, 1, 64);
  if (r < 74) return Arp(src, src, dst, Next() % 2 == 0);
  if (r < 94) return Ipx(src, dst, static_cast<int>(Next() % 4), static_cast<int>(Next() % 540));
  return Llc(src, r < 97 ? 0x42 : 0xF0, r < 97);
}


// The mix of conversations. Station 1 is the router, 2 the DNS server, 3 to 6 the NetWare
// servers (one per IPX encapsulation), 7 to 20 the other servers, the
// last two the bridges that send the spanning tree BPDUs; the rest are clients. Each burst is
// one conversation of a client: with a server, or with a neighbour (a station up to 8 numbers
// away), so that the pairs stay those of an office and not every station with every other. The
// clients take their turns in a scrambled order, so that every station talks.
class Mix {
 public:
  explicit Mix(std::uint32_t stations) : stations_(stations) {}

  Bytes Frame() {
    Conversation& c = active_[Next() % kActive];
    if (c.left == 0) Start(c);
    --c.left;
    const bool reply = c.sent++ % 2 == 1;
    const std::uint32_t src = reply ? c.b : c.a, dst = reply ? c.a : c.b;
    Bytes f = Build(c, src, dst, reply);
    Note(f);
    if (c.kind == Kind::Tcp || c.kind == Kind::Udp || c.kind == Kind::Dns)
      conversations_.insert({static_cast<int>(c.kind == Kind::Tcp), c.a, c.b, c.port});
    return f;
  }

  void PrintCounts() const {
    std::printf("Stations: %zu, MAC pairs: %zu, IP pairs: %zu, TCP and UDP conversations: %zu\n", macStations_.size(),
                macPairs_.size(), ipPairs_.size(), conversations_.size());
  }

 private:
  enum class Kind { Tcp, Udp, Dns, Icmp, Arp, Ipx, Stp };
  struct Conversation {
    Kind kind = Kind::Tcp;
    std::uint32_t a = 0, b = 0;  // the client (first sender) and its partner
    int left = 0, sent = 0;
    unsigned port = 0;  // the client's port: one per partner and kind
    unsigned id = 0;    // the DNS query's and the ICMP echo's identifier
  };
  static constexpr int kActive = 4;
  static constexpr std::uint32_t kRouter = 1, kDns = 2, kFirstNetware = 3, kLastServer = 20;

  // The next client: a walk through every station number in a scrambled order (a step that is
  // odd and so prime to any power of two, over the next power of two, skipping the numbers
  // past the last station).
  std::uint32_t NextClient() {
    std::uint32_t span = 1;
    while (span < stations_) span <<= 1;
    for (;;) {
      walk_ = (walk_ + 0x9E3779B1u) & (span - 1);
      const std::uint32_t s = walk_ + 1;
      if (s > kLastServer && s <= stations_ - 2) return s;
    }
  }
  std::uint32_t Neighbour(std::uint32_t client) const {
    const std::uint32_t step = 1 + Next() % 8;
    const std::uint32_t n = client + step <= stations_ - 2 ? client + step : client - step;
    return n > kLastServer ? n : client + step;
  }
  std::uint32_t Server() const { return 1 + Next() % kLastServer; }

  void Start(Conversation& c) {
    c.sent = 0;
    c.a = NextClient();
    c.id = Next() % 65536;
    const std::uint32_t r = Next() % 100;
    if (r < 30) {  // a TCP session with a server, through the router or with a neighbour
      c.kind = Kind::Tcp;
      c.b = r < 22 ? Server() : Neighbour(c.a);
      c.left = 2 + static_cast<int>(Next() % 11);
    } else if (r < 42) {
      c.kind = Kind::Udp;
      c.b = Server();
      c.left = 1 + static_cast<int>(Next() % 6);
    } else if (r < 58) {
      c.kind = Kind::Dns;
      c.b = kDns;
      c.left = 2;
    } else if (r < 64) {
      c.kind = Kind::Icmp;
      c.b = r < 61 ? kRouter : Neighbour(c.a);
      c.left = 2 * (1 + static_cast<int>(Next() % 2));
    } else if (r < 76) {  // who has the partner: the request to everyone, the reply to the asker
      c.kind = Kind::Arp;
      c.b = r < 70 ? Server() : Neighbour(c.a);
      c.left = 2;
    } else if (r < 96) {
      c.kind = Kind::Ipx;
      c.b = kFirstNetware + Next() % 4;
      c.left = 2 + static_cast<int>(Next() % 7);
    } else {  // the bridges' BPDUs, one at a time
      c.kind = Kind::Stp;
      c.a = stations_ - 1 + Next() % 2;
      c.b = 0;
      c.left = 1;
    }
    c.port = ClientPort(c);
  }

  // A client keeps one connection (one UDP port) to each partner: its bursts with that partner
  // are exchanges on it, as a mail client's or a file share's are, so the conversations of the
  // mix stay those of its station pairs.
  static unsigned ClientPort(const Conversation& c) {
    std::uint64_t x = (std::uint64_t{c.a} << 32 | c.b) * 0x9E3779B97F4A7C15ULL + static_cast<unsigned>(c.kind);
    x ^= x >> 29;
    return 1024 + static_cast<unsigned>(x % 60000);
  }

  static void Tcp(Bytes& f, unsigned sport, unsigned dport, std::uint8_t flags) {
    U16(f, sport);
    U16(f, dport);
    f.insert(f.end(), {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x50, flags, 0xFA, 0xF0, 0, 0, 0, 0});
  }
  static void Udp(Bytes& f, unsigned sport, unsigned dport, int length) {
    U16(f, sport);
    U16(f, dport);
    U16(f, static_cast<unsigned>(8 + length));
    U16(f, 0);
  }
  // An IP frame of the protocol with the transport header and payload given.
  static Bytes Ip(std::uint32_t src, std::uint32_t dst, std::uint8_t protocol, const Bytes& transport) {
    Bytes f = Ipv4(src, dst, protocol, 0);
    f[16] = static_cast<std::uint8_t>((20 + transport.size()) >> 8);
    f[17] = static_cast<std::uint8_t>(20 + transport.size());
    f.insert(f.end(), transport.begin(), transport.end());
    if (f.size() < 60) f.resize(60, 0);
    return f;
  }
  // A question for a name in the office's domain, and with `answer` its address record.
  static Bytes Dns(std::uint32_t id, std::uint32_t host, bool answer) {
    Bytes m;
    U16(m, id & 0xFFFF);
    m.insert(m.end(), {static_cast<std::uint8_t>(answer ? 0x81 : 0x01), static_cast<std::uint8_t>(answer ? 0x80 : 0x00),
                       0x00, 0x01, 0x00, static_cast<std::uint8_t>(answer ? 1 : 0), 0x00, 0x00, 0x00, 0x00});
    const std::string label = "host" + std::to_string(host);
    m.push_back(static_cast<std::uint8_t>(label.size()));
    m.insert(m.end(), label.begin(), label.end());
    m.insert(m.end(), {6, 'o', 'f', 'f', 'i', 'c', 'e', 5, 'l', 'o', 'c', 'a', 'l', 0, 0x00, 0x01, 0x00, 0x01});
    if (answer) {
      m.insert(m.end(), {0xC0, 0x0C, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0E, 0x10, 0x00, 0x04});
      ::Ip(m, host);
    }
    return m;
  }

  Bytes Build(const Conversation& c, std::uint32_t src, std::uint32_t dst, bool reply) {
    switch (c.kind) {
      case Kind::Tcp: {
        // Requests are short, answers fill frames; the session's first frames are the handshake.
        Bytes t;
        const unsigned server = c.b <= kLastServer ? 80 : 445;
        Tcp(t, reply ? server : c.port, reply ? c.port : server, c.sent <= 2 ? 0x02 : 0x18);
        const int payload = c.sent <= 2 ? 0 : (reply ? 512 + static_cast<int>(Next() % 949) : static_cast<int>(Next() % 200));
        t.resize(t.size() + static_cast<std::size_t>(payload), 0);
        return Ip(src, dst, 6, t);
      }
      case Kind::Udp: {
        Bytes t;
        const int payload = 16 + static_cast<int>(Next() % 480);
        Udp(t, reply ? 161 : c.port, reply ? c.port : 161, payload);
        t.resize(t.size() + static_cast<std::size_t>(payload), 0);
        return Ip(src, dst, 17, t);
      }
      case Kind::Dns: {
        const Bytes m = Dns(c.id, Server(), reply);
        Bytes t;
        Udp(t, reply ? 53 : c.port, reply ? c.port : 53, static_cast<int>(m.size()));
        t.insert(t.end(), m.begin(), m.end());
        return Ip(src, dst, 17, t);
      }
      case Kind::Icmp: {
        Bytes t = {static_cast<std::uint8_t>(reply ? 0 : 8), 0, 0, 0};
        U16(t, c.id);
        U16(t, static_cast<unsigned>(c.sent / 2));
        t.resize(64, 0);
        return Ip(src, dst, 1, t);
      }
      case Kind::Arp:
        return Arp(src, src, dst, reply);
      case Kind::Ipx:
        return Ipx(src, dst, static_cast<int>(c.b - kFirstNetware), reply ? 256 + static_cast<int>(Next() % 256) : 32);
      case Kind::Stp:
        return Llc(src, 0x42, true);
    }
    return {};
  }

  // Counts what the capture holds: the sending stations, and the unordered MAC and IP pairs.
  void Note(const Bytes& f) {
    auto take = [&](std::size_t at, std::size_t n) {
      std::uint64_t v = 0;
      for (std::size_t i = 0; i < n; ++i) v = v << 8 | f[at + i];
      return v;
    };
    const std::uint64_t dst = take(0, 6), src = take(6, 6);
    macStations_.insert(src);
    macPairs_.insert({std::min(src, dst), std::max(src, dst)});
    if (take(12, 2) == 0x0800) {
      const std::uint64_t s = take(26, 4), d = take(30, 4);
      ipPairs_.insert(std::min(s, d) << 32 | std::max(s, d));
    }
  }

  std::uint32_t stations_;
  std::uint32_t walk_ = 0;
  Conversation active_[kActive];
  std::unordered_set<std::uint64_t> macStations_, ipPairs_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> macPairs_;
  std::set<std::tuple<int, std::uint32_t, std::uint32_t, unsigned>> conversations_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool mix = argc > 1 && std::string(argv[1]) == "--mix";
  if (mix) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--mix] FRAMES DIR [STATIONS]\n", argv[0]);
    return 2;
  }
  const long frames = std::atol(argv[1]);
  const std::string dir = argv[2];
  const std::uint32_t stations =
      argc > 3 ? static_cast<std::uint32_t>(std::atol(argv[3])) : (mix ? 200 : 300);
  if (stations < 30) {
    std::fprintf(stderr, "%s: at least 30 stations\n", argv[0]);
    return 2;
  }
  Mix conversations(stations);
  std::FILE* enf = std::fopen((dir + "/SYNTH.ENF").c_str(), "wb");
  if (!enf) return 1;
  Bytes header(98, 0);
  header[11] = 'e';
  std::fwrite(header.data(), 1, header.size(), enf);
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
  pcap_dumper_t* dump = pcap_dump_open(dead, (dir + "/SYNTH.pcap").c_str());
  if (!dump) return 1;
  for (long i = 0; i < frames; ++i) {
    const Bytes f = mix ? conversations.Frame() : Frame(stations);
    const unsigned stored = static_cast<unsigned>(f.size()) + 24;
    Bytes rec(30, 0);
    rec[2] = static_cast<std::uint8_t>(stored);
    rec[3] = static_cast<std::uint8_t>(stored >> 8);
    rec[28] = static_cast<std::uint8_t>(f.size());
    rec[29] = static_cast<std::uint8_t>(f.size() >> 8);
    std::fwrite(rec.data(), 1, rec.size(), enf);
    std::fwrite(f.data(), 1, f.size(), enf);
    pcap_pkthdr h{};
    h.ts.tv_sec = static_cast<long>(1798761600 + i / 1000);
    h.ts.tv_usec = static_cast<long>((i % 1000) * 1000);
    h.caplen = h.len = static_cast<bpf_u_int32>(f.size());
    pcap_dump(reinterpret_cast<u_char*>(dump), &h, f.data());
  }
  std::fclose(enf);
  pcap_dump_close(dump);
  pcap_close(dead);
  if (mix) conversations.PrintCounts();
  return 0;
}
