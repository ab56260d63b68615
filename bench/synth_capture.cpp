// Writes a synthetic Ethernet capture of N frames twice, as a LANdecoder trace (.ENF) and as a
// pcap file: an office mix of TCP, UDP and ICMP over IP, ARP, IPX in its four encapsulations,
// spanning tree and NetBIOS, between a few hundred stations (or, with a station count, between
// that many). Deterministic: the same arguments give the same bytes.
//
//   bench_synth_capture FRAMES DIR [STATIONS]
#include <pcap/pcap.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FRAMES DIR [STATIONS]\n", argv[0]);
    return 2;
  }
  const long frames = std::atol(argv[1]);
  const std::string dir = argv[2];
  const std::uint32_t stations = argc > 3 ? static_cast<std::uint32_t>(std::atol(argv[3])) : 300;
  std::FILE* enf = std::fopen((dir + "/SYNTH.ENF").c_str(), "wb");
  if (!enf) return 1;
  Bytes header(98, 0);
  header[11] = 'e';
  std::fwrite(header.data(), 1, header.size(), enf);
  // No interface is opened: this handle just supplies the link type and snapshot length for the
  // file header written by the dumper.
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
  pcap_dumper_t* dump = pcap_dump_open(dead, (dir + "/SYNTH.pcap").c_str());
  if (!dump) return 1;
  for (long i = 0; i < frames; ++i) {
    const Bytes f = Frame(stations);
    // Both sizes go into the record low byte first. A frame of 60 bytes stores 84 as 54 00 and 60
    // as 3C 00.
    const unsigned stored = static_cast<unsigned>(f.size()) + 24;
    Bytes rec(30, 0);
    rec[2] = static_cast<std::uint8_t>(stored);
    rec[3] = static_cast<std::uint8_t>(stored >> 8);
    rec[28] = static_cast<std::uint8_t>(f.size());
    rec[29] = static_cast<std::uint8_t>(f.size() >> 8);
    std::fwrite(rec.data(), 1, rec.size(), enf);
    std::fwrite(f.data(), 1, f.size(), enf);
    pcap_pkthdr h{};
    // Frames are one millisecond apart. Frame 1500 falls at second 1 and 500000 microseconds, so
    // the microsecond part stays below a million.
    h.ts.tv_sec = static_cast<long>(1798761600 + i / 1000);
    h.ts.tv_usec = static_cast<long>((i % 1000) * 1000);
    h.caplen = h.len = static_cast<bpf_u_int32>(f.size());
    pcap_dump(reinterpret_cast<u_char*>(dump), &h, f.data());
  }
  std::fclose(enf);
  pcap_dump_close(dump);
  pcap_close(dead);
  return 0;
}
