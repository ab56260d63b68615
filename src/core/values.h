// Typed switch and state values, the LAN kind and the one place that knows its address layout.
#pragma once
#include <cstdint>
#include <string_view>

namespace kv {

// A switch or flag; shown as "ON" / "OFF".
enum class Switch : std::uint8_t { Off, On };
// A file's state: a trace list mark, an open state, or a summary report already written ("DON").
enum class FileState : std::uint8_t { Off, On, Done };
// The LAN of the trace file being read; Unknown ("?") until a header has given it.
enum class LanKind : std::uint8_t { Unknown, Ethernet, TokenRing };

// How a frame's stored bytes begin: with the MAC header of the trace's LAN (Ethernet or Token
// Ring), or, in captures of other link types, with a link header that carries no MAC addresses
// (BSD loopback: a four-byte address family, in the capturing host's byte order for NULL and in
// network order for LOOP; raw IP: no link header at all) or a Linux cooked header (SLL, SLL2)
// with the sender's address.
enum class LinkLayer : std::uint8_t { Lan, BsdNull, BsdLoop, RawIp, LinuxCooked, LinuxCooked2 };

constexpr bool IsOn(Switch s) { return s == Switch::On; }
constexpr Switch SwitchOf(bool on) { return on ? Switch::On : Switch::Off; }

constexpr std::string_view SwitchText(Switch s) { return s == Switch::On ? "ON" : "OFF"; }
constexpr std::string_view FileStateText(FileState s) {
  switch (s) {
    case FileState::On: return "ON";
    case FileState::Done: return "DON";
    case FileState::Off: break;
  }
  return "OFF";
}
constexpr std::string_view LanKindText(LanKind lan) {
  switch (lan) {
    case LanKind::Ethernet: return "ETH";
    case LanKind::TokenRing: return "TOK";
    case LanKind::Unknown: break;
  }
  return "?";
}

// Frame offsets of the MAC addresses by LAN kind; an unknown kind holds none.
struct MacLayout {
  bool known;
  int destination;
  int source;
};

constexpr MacLayout LayoutOf(LanKind lan) {
  switch (lan) {
    case LanKind::Ethernet: return {true, 0, 6};
    case LanKind::TokenRing: return {true, 2, 8};
    case LanKind::Unknown: break;
  }
  return {false, 0, 0};
}

}  // namespace kv
