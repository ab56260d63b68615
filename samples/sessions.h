// Conversations that span several frames: TCP connections, LLC type 2 connections, ARP exchanges
// and pings. Each puts its frames into a Capture at the times the analyser would see them.
#pragma once

#include <cstdint>
#include <string>

#include "bytes.h"
#include "capture.h"
#include "ip_frames.h"
#include "link_frames.h"
#include "prng.h"

namespace samples {

enum class Side { Client, Server };

// Time a frame of `size` bytes occupies the LAN (10 Mbit/s Ethernet, 16 Mbit/s Token Ring).
Micros wire_time(Lan lan, std::size_t size);

// One end of a TCP connection. `turnaround` is the time from a frame to this end being seen on the
// captured LAN until this end's answer is seen there: short for a station on the LAN, a round trip
// for a host behind the router. `path_kbit` limits how fast its data reaches the LAN (0: no limit).
struct TcpPeer {
  IpHost* host = nullptr;
  Link link;  // frames this end sends
  std::uint16_t port = 0;
  std::uint16_t window = 8192;
  std::uint16_t mss = 1460;
  Micros turnaround = 500;
  std::uint32_t path_kbit = 0;
};

class TcpSession {
 public:
  TcpSession(Capture& capture, Prng& prng, TcpPeer client, TcpPeer server);

  // Each operation starts at `t` and returns the time of its last frame.
  Micros connect(Micros t);
  // The receiver acknowledges every second segment, and the last one only with `ack_last`;
  // otherwise the next segment it sends carries the acknowledgement.
  Micros send(Side from, Micros t, const Bytes& data, bool ack_last = false);
  Micros ack(Side who, Micros t);
  Micros close(Side first, Micros t);

  // Keeps the session's frames out of reach of the slice setting.
  void keep_whole() { keep_whole_ = true; }

  TcpPeer& peer(Side side) { return side == Side::Client ? client_ : server_; }
  Micros turnaround(Side side) const { return side == Side::Client ? client_.turnaround : server_.turnaround; }

 private:
  struct State {
    std::uint32_t next_seq = 0;
  };
  void emit(Side from, Micros t, std::uint8_t flags, std::uint32_t seq, std::uint32_t ack, const Bytes& data,
            std::uint16_t mss_option = 0);
  State& state(Side side) { return side == Side::Client ? client_state_ : server_state_; }

  Capture& capture_;
  TcpPeer client_;
  TcpPeer server_;
  State client_state_;
  State server_state_;
  bool keep_whole_ = false;
};

inline Side other(Side side) { return side == Side::Client ? Side::Server : Side::Client; }

// One end of an LLC type 2 connection between two SAPs.
struct LlcPeer {
  Link link;  // frames this end sends
  std::uint8_t sap = 0;
  Micros turnaround = 1000;
};

class LlcConnection {
 public:
  LlcConnection(Capture& capture, LlcPeer client, LlcPeer server);

  Micros open(Micros t);  // SABME from the client, UA from the server
  // An information frame; with `acknowledge` the receiver answers with Receive Ready.
  Micros send(Side from, Micros t, const Bytes& info, bool acknowledge);
  Micros receive_ready(Side who, Micros t, bool response);
  Micros close(Side who, Micros t);  // DISC, then UA

  Micros turnaround(Side side) const { return side == Side::Client ? client_.turnaround : server_.turnaround; }

 private:
  LlcPeer& peer(Side side) { return side == Side::Client ? client_ : server_; }
  std::uint8_t& send_count(Side side) { return side == Side::Client ? client_vs_ : server_vs_; }

  Capture& capture_;
  LlcPeer client_;
  LlcPeer server_;
  std::uint8_t client_vs_ = 0;  // N(S) of the next I-frame; the peer's N(R) follows from it
  std::uint8_t server_vs_ = 0;
};

// A station that speaks IP: its hardware address beside its IP layer.
struct IpStation {
  Mac mac;
  IpHost ip;
};

// ARP request from `asker` (broadcast over `request_link`) and the reply from `owner` over
// `reply_link`, with `reply_sender_ip` as the address the owner answers for.
Micros arp_exchange(Capture& capture, Micros t, std::uint16_t hardware_type, IpStation& asker,
                    const Link& request_link, const Mac& owner_mac, const Ip4& reply_sender_ip,
                    const Link& reply_link, Micros turnaround, std::string note = {});

// Windows-style pings: `count` echo requests one second apart, each answered after `turnaround`.
Micros ping(Capture& capture, Micros t, IpHost& from, const Link& link, IpHost& to, int count, Micros turnaround,
            std::uint16_t identifier);

// A UDP datagram in its frame.
Bytes udp_frame(const Link& link, IpHost& from, const Ip4& to, std::uint16_t src_port, std::uint16_t dst_port,
                const Bytes& data);

}  // namespace samples
