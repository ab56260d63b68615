// TCP and LLC type 2 connections, ARP exchanges and pings.
#include "sessions.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace samples {

// Writes both sides of TCP, LLC type 2, ARP and ping conversations into a capture, working out
// when each frame appears instead of waiting for anything. A call takes a start time and returns
// the time of its last frame, and a peer's turnaround stands for the time it needs to answer.
// TcpSession keeps the next sequence number of both sides, so connect, send and close must be
// called in the order of a real connection. LlcConnection does the same with its send counts,
// which open resets. wire_time gives the microseconds a frame occupies the LAN, which spaces TCP
// segments.
Micros wire_time(Lan lan, std::size_t size) {
  // Preamble, FCS and the interframe gap on Ethernet; start/end delimiters, FCS and token on Token Ring.
  if (lan == Lan::Ethernet) return ((size + 24) * 8) / 10 + 10;
  // Dividing by 16 gives microseconds at 16 Mbit/s, as the 10 above does for Ethernet. A frame of
  // 1514 bytes takes 768 here and 1240 there.
  return ((size + 10) * 8) / 16 + 6;
}

TcpSession::TcpSession(Capture& capture, Prng& prng, TcpPeer client, TcpPeer server)
    : capture_(capture), client_(std::move(client)), server_(std::move(server)) {
  // The initial sequence numbers come from the seeded generator, client first, so the same seed
  // gives the same numbers.
  client_state_.next_seq = static_cast<std::uint32_t>(prng.next());
  server_state_.next_seq = static_cast<std::uint32_t>(prng.next());
}

// Only writes the segment; it does not change the sequence state. Callers must advance next_seq
// themselves after a SYN, a FIN or data.
void TcpSession::emit(Side from, Micros t, std::uint8_t flags, std::uint32_t seq, std::uint32_t ack,
                      const Bytes& data, std::uint16_t mss_option) {
  TcpPeer& s = peer(from);
  TcpPeer& r = peer(other(from));
  TcpSegment segment;
  segment.src_port = s.port;
  segment.dst_port = r.port;
  segment.seq = seq;
  segment.ack = ack;
  segment.flags = flags;
  segment.window = s.window;
  segment.mss = mss_option;
  const Bytes datagram = ipv4(*s.host, r.host->address, kProtoTcp, tcp(s.host->address, r.host->address, segment, data),
                              true);
  if (keep_whole_) capture_.add_whole(t, frame_typed(s.link, kTypeIp, datagram));
  else capture_.add(t, frame_typed(s.link, kTypeIp, datagram));
}

Micros TcpSession::connect(Micros t) {
  State& c = client_state_;
  State& s = server_state_;
  emit(Side::Client, t, kTcpSyn, c.next_seq, 0, {}, client_.mss);
  // A SYN uses up one sequence number. Starting from 1000 and 5000, the server acknowledges 1001,
  // and the client's last segment has sequence 1001 and acknowledges 5001.
  ++c.next_seq;
  t += server_.turnaround;
  emit(Side::Server, t, kTcpSyn | kTcpAck, s.next_seq, c.next_seq, {}, server_.mss);
  ++s.next_seq;
  t += client_.turnaround;
  emit(Side::Client, t, kTcpAck, c.next_seq, s.next_seq, {});
  return t;
}

// Cuts the data into segments of the smaller MSS and has the receiver acknowledge every second
// one. With `ack_last` false an odd last segment stays unacknowledged, and the receiver's next
// segment or a call to ack covers it. Empty data writes nothing.
Micros TcpSession::send(Side from, Micros t, const Bytes& data, bool ack_last) {
  if (data.empty()) return t;
  TcpPeer& sender = peer(from);
  TcpPeer& receiver = peer(other(from));
  State& s = state(from);
  State& r = state(other(from));
  const std::size_t mss = std::min(sender.mss, receiver.mss);

  struct Ack {
    Micros seen;             // when the acknowledgement is on the LAN
    std::size_t acked_upto;  // data bytes it covers
  };
  std::vector<Ack> acks;
  // Counts from this call's first byte, so the window check treats data from earlier calls as
  // already acknowledged.
  std::size_t offset = 0;
  int unacknowledged = 0;
  Micros next_free = t;
  Micros last = t;
  while (offset < data.size()) {
    const std::size_t length = std::min(mss, data.size() - offset);
    const bool final_segment = offset + length == data.size();
    Micros when = next_free;
    // The receiver's window bounds the data in flight; wait for the acknowledgement that opens it.
    if (offset + length > receiver.window) {
      // The bytes that must be acknowledged before this segment fits. With a window of 8192 and an
      // MSS of 1460 the sixth segment ends at 8760, so 568 bytes are needed, and the first
      // acknowledgement, for 2920, is enough.
      const std::size_t needed = offset + length - receiver.window;
      auto opening = std::find_if(acks.begin(), acks.end(), [&](const Ack& a) { return a.acked_upto >= needed; });
      // Acknowledgements come after two segments, so a window of 2000 with an MSS of 1460 would
      // block the second segment before any exists.
      if (opening == acks.end()) throw std::logic_error("TCP window smaller than two segments");
      when = std::max(when, opening->seen + sender.turnaround);
    }
    const Bytes segment(data.begin() + static_cast<std::ptrdiff_t>(offset),
                        data.begin() + static_cast<std::ptrdiff_t>(offset + length));
    emit(from, when, kTcpAck | (final_segment ? kTcpPsh : 0), s.next_seq, r.next_seq, segment);
    // Advanced before the acknowledgement below is written, since that must cover this segment
    // too.
    s.next_seq += static_cast<std::uint32_t>(length);
    offset += length;
    // The 54 bytes are the Ethernet, IP and TCP headers without options.
    Micros gap = wire_time(sender.link.lan, length + 54);
    // A slow path beyond the LAN sets the pace if it takes longer: 1460 bytes at 256 kbit/s give
    // (1500 * 8 * 1000) / 256 = 46875 microseconds. Zero means no such limit.
    if (sender.path_kbit != 0) gap = std::max<Micros>(gap, (length + 40) * 8 * 1000 / sender.path_kbit);
    next_free = when + gap;
    last = std::max(last, when);
    ++unacknowledged;
    if (unacknowledged == 2 || (final_segment && ack_last)) {
      // This can be later than the next data segment, so frames are not added in time order and
      // `last` has to be kept as a maximum.
      const Micros seen = when + receiver.turnaround;
      emit(other(from), seen, kTcpAck, r.next_seq, s.next_seq, {});
      acks.push_back({seen, offset});
      last = std::max(last, seen);
      unacknowledged = 0;
    }
  }
  return last;
}

Micros TcpSession::ack(Side who, Micros t) {
  emit(who, t, kTcpAck, state(who).next_seq, state(other(who)).next_seq, {});
  return t;
}

// Either side may begin. Each FIN uses up one sequence number, like a SYN, so both counts are
// advanced before the other side acknowledges.
Micros TcpSession::close(Side first, Micros t) {
  State& a = state(first);
  State& b = state(other(first));
  emit(first, t, kTcpFin | kTcpAck, a.next_seq, b.next_seq, {});
  ++a.next_seq;
  t += turnaround(other(first));
  emit(other(first), t, kTcpFin | kTcpAck, b.next_seq, a.next_seq, {});
  ++b.next_seq;
  t += turnaround(first);
  emit(first, t, kTcpAck, a.next_seq, b.next_seq, {});
  return t;
}

LlcConnection::LlcConnection(Capture& capture, LlcPeer client, LlcPeer server)
    : capture_(capture), client_(std::move(client)), server_(std::move(server)) {}

Micros LlcConnection::open(Micros t) {
  capture_.add(t, frame_llc(client_.link, llc_u(server_.sap, client_.sap, kLlcSabme)));
  t += server_.turnaround;
  capture_.add(t, frame_llc(server_.link, llc_u(client_.sap, server_.sap | kSapResponse, kLlcUa)));
  // Both sides count from zero after SABME and UA, so reopening a connection starts the numbering
  // afresh.
  client_vs_ = server_vs_ = 0;
  return t;
}

Micros LlcConnection::send(Side from, Micros t, const Bytes& info, bool acknowledge) {
  LlcPeer& s = peer(from);
  LlcPeer& r = peer(other(from));
  // The frame carries its own number and, as acknowledgement, the count of frames the other side
  // has sent so far.
  capture_.add(t, frame_llc(s.link, llc_i(r.sap, s.sap, send_count(from), send_count(other(from)), false, info)));
  ++send_count(from);
  // Send counts have seven bits, so 127 is followed by 0. This must be done before receive_ready,
  // which reads the count as the next frame expected.
  send_count(from) &= 0x7F;
  if (!acknowledge) return t;
  return receive_ready(other(from), t + turnaround(other(from)), true);
}

Micros LlcConnection::receive_ready(Side who, Micros t, bool response) {
  LlcPeer& s = peer(who);
  LlcPeer& r = peer(other(who));
  // The low bit of the source SAP tells a response from a command.
  const std::uint8_t ssap = response ? static_cast<std::uint8_t>(s.sap | kSapResponse) : s.sap;
  capture_.add(t, frame_llc(s.link, llc_rr(r.sap, ssap, send_count(other(who)), false)));
  return t;
}

Micros LlcConnection::close(Side who, Micros t) {
  LlcPeer& s = peer(who);
  LlcPeer& r = peer(other(who));
  capture_.add(t, frame_llc(s.link, llc_u(r.sap, s.sap, kLlcDisc)));
  t += turnaround(other(who));
  capture_.add(t, frame_llc(r.link, llc_u(s.sap, r.sap | kSapResponse, kLlcUa)));
  return t;
}

Bytes udp_frame(const Link& link, IpHost& from, const Ip4& to, std::uint16_t src_port, std::uint16_t dst_port,
                const Bytes& data) {
  return frame_typed(link, kTypeIp, ipv4(from, to, kProtoUdp, udp(from.address, to, src_port, dst_port, data)));
}

// `reply_sender_ip` is both the address asked for and the one the reply claims. The note is
// attached to the reply.
Micros arp_exchange(Capture& capture, Micros t, std::uint16_t hardware_type, IpStation& asker,
                    const Link& request_link, const Mac& owner_mac, const Ip4& reply_sender_ip,
                    const Link& reply_link, Micros turnaround, std::string note) {
  capture.add(t, frame_typed(request_link, kTypeArp,
                             arp(hardware_type, kArpRequest, asker.mac, asker.ip.address, kZeroMac, reply_sender_ip)));
  t += turnaround;
  capture.add(t,
              frame_typed(reply_link, kTypeArp,
                          arp(hardware_type, kArpReply, owner_mac, reply_sender_ip, asker.mac, asker.ip.address)),
              std::move(note));
  return t;
}

Micros ping(Capture& capture, Micros t, IpHost& from, const Link& link, IpHost& to, int count, Micros turnaround,
            std::uint16_t identifier) {
  const Link back = answer_link(link);
  Micros last = t;
  for (int i = 0; i < count; ++i) {
    // Windows puts its sequence counter in the high byte on the wire.
    const auto sequence = static_cast<std::uint16_t>((i + 1) << 8);
    // Requests leave one second apart, counted from `t` and not from the previous reply. A count
    // of zero writes nothing and returns `t`.
    const Micros sent = t + seconds(static_cast<std::uint64_t>(i));
    capture.add(sent, frame_typed(link, kTypeIp,
                                  ipv4(from, to.address, kProtoIcmp,
                                       icmp_echo(kIcmpEchoRequest, identifier, sequence, windows_ping_data()))));
    last = sent + turnaround;
    capture.add(last, frame_typed(back, kTypeIp,
                                  ipv4(to, from.address, kProtoIcmp,
                                       icmp_echo(kIcmpEchoReply, identifier, sequence, windows_ping_data()))));
  }
  return last;
}

}  // namespace samples
