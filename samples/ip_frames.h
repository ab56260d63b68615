// IP-family packet builders: IPv4, UDP, TCP, ICMP, ARP and the small UDP applications (DNS, NTP,
// syslog, NetBIOS name service) of the sample traces.
#pragma once

#include <cstdint>
#include <string_view>

#include "bytes.h"

namespace samples {

constexpr std::uint8_t kProtoIcmp = 1;
constexpr std::uint8_t kProtoTcp = 6;
constexpr std::uint8_t kProtoUdp = 17;

// The IP layer of one host as the capture sees it: its address, the identification counter, the
// TTL its datagrams carry on the captured LAN (lower for hosts behind a router).
struct IpHost {
  Ip4 address;
  std::uint8_t ttl = 128;
  std::uint16_t next_id = 1;
};

Bytes ipv4(IpHost& from, const Ip4& to, std::uint8_t protocol, const Bytes& payload, bool dont_fragment = false);

Bytes udp(const Ip4& src, const Ip4& dst, std::uint16_t src_port, std::uint16_t dst_port, const Bytes& data);

constexpr std::uint8_t kTcpFin = 0x01, kTcpSyn = 0x02, kTcpRst = 0x04, kTcpPsh = 0x08, kTcpAck = 0x10;

struct TcpSegment {
  std::uint16_t src_port = 0;
  std::uint16_t dst_port = 0;
  std::uint32_t seq = 0;
  std::uint32_t ack = 0;
  std::uint8_t flags = 0;
  std::uint16_t window = 0;
  std::uint16_t mss = 0;  // the MSS option, sent with SYN; 0 for none
};

Bytes tcp(const Ip4& src, const Ip4& dst, const TcpSegment& segment, const Bytes& data);

constexpr std::uint8_t kIcmpEchoReply = 0, kIcmpUnreachable = 3, kIcmpEchoRequest = 8;
constexpr std::uint8_t kIcmpPortUnreachable = 3;

Bytes icmp_echo(std::uint8_t type, std::uint16_t identifier, std::uint16_t sequence, const Bytes& data);
// Quotes the offending datagram's IP header and the first 8 bytes behind it (RFC 792).
Bytes icmp_unreachable(std::uint8_t code, const Bytes& offending_datagram);
// The 32 bytes that Windows ping sends.
Bytes windows_ping_data();

constexpr std::uint16_t kArpHwEthernet = 1;
constexpr std::uint16_t kArpHwIeee802 = 6;
constexpr std::uint16_t kArpRequest = 1, kArpReply = 2;

// RFC 826 for 6-byte hardware and 4-byte IP addresses.
Bytes arp(std::uint16_t hardware_type, std::uint16_t operation, const Mac& sender_hw, const Ip4& sender_ip,
          const Mac& target_hw, const Ip4& target_ip);

Bytes dns_query(std::uint16_t id, std::string_view name);
Bytes dns_answer(std::uint16_t id, std::string_view name, const Ip4& address, std::uint32_t ttl);

// NTP v3; mode 3 is a client request, mode 4 the server's answer.
Bytes ntp_packet(std::uint8_t mode, std::uint8_t stratum, std::uint64_t unix_time_us, std::uint64_t origin_unix_us);

Bytes syslog_message(std::uint8_t priority, std::string_view text);

// NetBIOS name service (RFC 1002) queries and positive answers for the name's workstation form.
Bytes nbns_query(std::uint16_t id, std::string_view name, bool broadcast);
Bytes nbns_answer(std::uint16_t id, std::string_view name, const Ip4& address);

}  // namespace samples
