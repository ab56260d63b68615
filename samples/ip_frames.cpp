// IP-family packet builders with their lengths and checksums.
#include "ip_frames.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace samples {

// Each call takes the next identification from the sending host and advances its counter, which
// wraps from 65535 to 0. The order of calls for one host therefore decides the numbers seen in the
// trace.
Bytes ipv4(IpHost& from, const Ip4& to, std::uint8_t protocol, const Bytes& payload, bool dont_fragment) {
  const std::size_t total = 20 + payload.size();
  // Checked before the cast to 16 bits below; the largest payload that passes is 65515 bytes.
  if (total > 0xFFFF) throw std::invalid_argument("IP datagram too long");
  Bytes out;
  put8(out, 0x45);  // version 4, five 32-bit words
  put8(out, 0x00);
  put16(out, static_cast<std::uint16_t>(total));
  put16(out, from.next_id++);
  put16(out, dont_fragment ? 0x4000 : 0x0000);
  put8(out, from.ttl);
  put8(out, protocol);
  put16(out, 0);
  put(out, from.address);
  put(out, to);
  // The checksum field at offset 10 was written as zero and the payload is not yet appended, so
  // the sum covers just the 20 header bytes.
  set16(out, 10, internet_checksum(out.data(), out.size()));
  put(out, payload);
  return out;
}

namespace {
// Sums the 12 bytes of addresses, protocol and length that UDP and TCP checksums cover but do not
// send. The result is the starting value for internet_checksum over the segment itself.
std::uint32_t pseudo_header_sum(const Ip4& src, const Ip4& dst, std::uint8_t protocol, std::size_t length) {
  Bytes pseudo;
  put(pseudo, src);
  put(pseudo, dst);
  put8(pseudo, 0);
  put8(pseudo, protocol);
  put16(pseudo, static_cast<std::uint16_t>(length));
  return ones_complement_sum(pseudo.data(), pseudo.size());
}
}  // namespace

// The addresses go into the checksum only, so they must be the ones later given to ipv4. Data may
// have at most 65507 bytes if the result is to fit into a datagram there.
Bytes udp(const Ip4& src, const Ip4& dst, std::uint16_t src_port, std::uint16_t dst_port, const Bytes& data) {
  Bytes out;
  put16(out, src_port);
  put16(out, dst_port);
  put16(out, static_cast<std::uint16_t>(8 + data.size()));
  put16(out, 0);
  put(out, data);
  std::uint16_t sum = internet_checksum(out.data(), out.size(), pseudo_header_sum(src, dst, kProtoUdp, out.size()));
  // In ones' complement arithmetic 0xFFFF equals zero, so the receiver's check still works out.
  set16(out, 6, sum == 0 ? 0xFFFF : sum);  // 0 would mean "no checksum"
  return out;
}

Bytes tcp(const Ip4& src, const Ip4& dst, const TcpSegment& s, const Bytes& data) {
  // The MSS option adds four bytes, which keeps the header a multiple of 32-bit words.
  const std::size_t header = s.mss != 0 ? 24 : 20;
  Bytes out;
  put16(out, s.src_port);
  put16(out, s.dst_port);
  put32(out, s.seq);
  put32(out, s.ack);
  // The upper half-byte holds the header length in words: 20 bytes give 0x50, 24 bytes give 0x60.
  put8(out, static_cast<std::uint8_t>((header / 4) << 4));
  put8(out, s.flags);
  put16(out, s.window);
  put16(out, 0);  // checksum
  put16(out, 0);  // urgent pointer
  if (s.mss != 0) {
    // Option kind 2 with a total length of 4, counting these two bytes and the value.
    put8(out, 2);
    put8(out, 4);
    put16(out, s.mss);
  }
  put(out, data);
  set16(out, 16, internet_checksum(out.data(), out.size(), pseudo_header_sum(src, dst, kProtoTcp, out.size())));
  return out;
}

Bytes icmp_echo(std::uint8_t type, std::uint16_t identifier, std::uint16_t sequence, const Bytes& data) {
  Bytes out{type, 0, 0, 0};
  put16(out, identifier);
  put16(out, sequence);
  put(out, data);
  // ICMP over IPv4 has no pseudo header, so the message alone is summed.
  set16(out, 2, internet_checksum(out.data(), out.size()));
  return out;
}

Bytes icmp_unreachable(std::uint8_t code, const Bytes& offending_datagram) {
  // The low half-byte of the first byte is the header length in words: 0x45 gives 5 * 4 = 20. For
  // a UDP datagram the quote then ends after 28 bytes, just behind the UDP header, so the sender
  // can match the ports.
  const std::size_t header = static_cast<std::size_t>(offending_datagram.at(0) & 0x0F) * 4;
  Bytes out{kIcmpUnreachable, code, 0, 0, 0, 0, 0, 0};
  const std::size_t quoted = std::min(offending_datagram.size(), header + 8);
  for (std::size_t i = 0; i < quoted; ++i) out.push_back(offending_datagram[i]);
  set16(out, 2, internet_checksum(out.data(), out.size()));
  return out;
}

// The letters run from a to w and start again at a: 23 + 9 = 32.
Bytes windows_ping_data() { return text_bytes("abcdefghijklmnopqrstuvwabcdefghi"); }

Bytes arp(std::uint16_t hardware_type, std::uint16_t operation, const Mac& sender_hw, const Ip4& sender_ip,
          const Mac& target_hw, const Ip4& target_ip) {
  Bytes out;
  put16(out, hardware_type);
  // Protocol type IPv4, followed by the lengths of the hardware and protocol addresses that come
  // below.
  put16(out, 0x0800);
  put8(out, 6);
  put8(out, 4);
  put16(out, operation);
  put(out, sender_hw);
  put(out, sender_ip);
  put(out, target_hw);
  put(out, target_ip);
  return out;
}

namespace {
void put_dns_name(Bytes& out, std::string_view name) {
  while (!name.empty()) {
    const std::size_t dot = name.find('.');
    const std::string_view label = name.substr(0, dot);
    put8(out, static_cast<std::uint8_t>(label.size()));
    put_text(out, label);
    // Without this exit npos + 1 would wrap to 0, nothing would be removed and the last label
    // would repeat forever.
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  put8(out, 0);
}

void put_dns_header(Bytes& out, std::uint16_t id, std::uint16_t flags, std::uint16_t answers) {
  put16(out, id);
  put16(out, flags);
  put16(out, 1);  // one question
  put16(out, answers);
  put16(out, 0);
  put16(out, 0);
}

// RFC 1001 first-level encoding: the name blank-padded to 15 characters plus its type byte, each
// half-byte written as a letter from 'A'.
void put_netbios_name(Bytes& out, std::string_view name, std::uint8_t suffix) {
  std::string padded(name.substr(0, 15));
  // Longer names were cut to 15 characters above, so with the suffix there are always 16 bytes,
  // which become the 32 letters announced below. 'A' (0x41) turns into "EB", a blank (0x20) into
  // "CA".
  padded.resize(15, ' ');
  padded.push_back(static_cast<char>(suffix));
  put8(out, 32);
  for (char c : padded) {
    // Made unsigned first, so that characters above 0x7F do not give a negative shift result.
    const auto b = static_cast<std::uint8_t>(c);
    put8(out, static_cast<std::uint8_t>('A' + (b >> 4)));
    put8(out, static_cast<std::uint8_t>('A' + (b & 0x0F)));
  }
  put8(out, 0);
}
}  // namespace

Bytes dns_query(std::uint16_t id, std::string_view name) {
  Bytes out;
  put_dns_header(out, id, 0x0100, 0);  // standard query, recursion desired
  put_dns_name(out, name);
  put16(out, 1);  // A
  put16(out, 1);  // IN
  return out;
}

Bytes dns_answer(std::uint16_t id, std::string_view name, const Ip4& address, std::uint32_t ttl) {
  Bytes out;
  put_dns_header(out, id, 0x8180, 1);  // response, recursion desired and available
  put_dns_name(out, name);
  put16(out, 1);
  put16(out, 1);
  // A compression pointer: the top two bits mark it and the rest is offset 12, right behind the
  // 12-byte header. The question name must therefore stay first after the header.
  put16(out, 0xC00C);  // the name of the question
  put16(out, 1);
  put16(out, 1);
  put32(out, ttl);
  put16(out, 4);
  put(out, address);
  return out;
}

namespace {
constexpr std::uint64_t kNtpEpochOffset = 2208988800ULL;  // seconds from 1900 to 1970

void put_ntp_time(Bytes& out, std::uint64_t unix_time_us) {
  // Zero stands for an unknown time in NTP and must not be shifted by the epoch offset.
  if (unix_time_us == 0) {
    put32(out, 0);
    put32(out, 0);
    return;
  }
  put32(out, static_cast<std::uint32_t>(unix_time_us / 1000000 + kNtpEpochOffset));
  // The fraction counts units of 1/2^32 second: 500000 microseconds give 0x80000000. The remainder
  // is below 2^20, so the shift fits into 64 bits.
  put32(out, static_cast<std::uint32_t>(((unix_time_us % 1000000) << 32) / 1000000));
}
}  // namespace

// Builds the 48-byte packet without authentication. A server answer passes the client's transmit
// time as origin_unix_us, which lets the client match it to its request; zero leaves the field
// empty.
Bytes ntp_packet(std::uint8_t mode, std::uint8_t stratum, std::uint64_t unix_time_us, std::uint64_t origin_unix_us) {
  Bytes out;
  put8(out, static_cast<std::uint8_t>((3 << 3) | mode));  // no leap warning, version 3
  put8(out, stratum);
  put8(out, 6);     // poll interval 64 s
  put8(out, 0xEC);  // precision about 60 ns
  put32(out, mode == 4 ? 0x00000A3D : 0);  // root delay
  put32(out, mode == 4 ? 0x00001F5C : 0);  // root dispersion
  if (mode == 4) put_fixed_text(out, "GPS", 4);  // reference clock
  else put32(out, 0);
  // The server's clock appears as last set 30 seconds earlier. In mode 4 unix_time_us must be at
  // least 30000000, or the unsigned subtraction wraps.
  put_ntp_time(out, mode == 4 ? unix_time_us - 30000000 : 0);  // reference time
  put_ntp_time(out, origin_unix_us);
  put_ntp_time(out, mode == 4 ? unix_time_us : 0);  // receive time
  put_ntp_time(out, unix_time_us);                  // transmit time
  return out;
}

Bytes syslog_message(std::uint8_t priority, std::string_view text) {
  Bytes out;
  put8(out, '<');
  // The priority is written as decimal digits, so 134 gives "<134>".
  put_text(out, std::to_string(priority));
  put8(out, '>');
  put_text(out, text);
  return out;
}

Bytes nbns_query(std::uint16_t id, std::string_view name, bool broadcast) {
  Bytes out;
  // The added bit 0x0010 marks a broadcast query.
  put_dns_header(out, id, broadcast ? 0x0110 : 0x0100, 0);
  put_netbios_name(out, name, 0x00);
  put16(out, 0x0020);  // NB
  put16(out, 0x0001);  // IN
  return out;
}

Bytes nbns_answer(std::uint16_t id, std::string_view name, const Ip4& address) {
  Bytes out;
  put16(out, id);
  put16(out, 0x8500);  // response, authoritative, recursion desired
  // No question and one answer, which is why put_dns_header, with its fixed question count of one,
  // is not used. With no question to point back to, the name is written out in full.
  put16(out, 0);
  put16(out, 1);
  put16(out, 0);
  put16(out, 0);
  put_netbios_name(out, name, 0x00);
  put16(out, 0x0020);
  put16(out, 0x0001);
  put32(out, 300000);
  // Two bytes of flags plus the four address bytes.
  put16(out, 6);
  put16(out, 0x0000);  // unique name, broadcast node
  put(out, address);
  return out;
}

}  // namespace samples
