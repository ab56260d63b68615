// Text forms of bytes and addresses, and the small comparison helpers that go with them.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/address.h"
#include "core/fixed_text.h"

namespace kv {

// The text forms of addresses, kept inline: MAC form (17 characters), IP form (up to 15), IPX
// network form (8).
using MacText17 = FixedText<17>;
using IpText15 = FixedText<15>;
using NetText8 = FixedText<8>;
// IPv6 in its RFC 5952 text form: at most 39 characters (45 with an embedded IPv4 address).
using Ip6Text45 = FixedText<45>;

// Two upper-case hexadecimal digits, high digit first (0 gives 00, 171 gives AB).
std::string HexByte(std::uint8_t byte);
// 'H' or 'h': the high four bits of the byte; 'L' or 'l': the low four bits; any other letter 0.
constexpr int Nibble(char letter, std::uint8_t byte) {
  switch (letter) {
    case 'H':
    case 'h': return byte >> 4;
    case 'L':
    case 'l': return byte & 0x0F;
    default: return 0;
  }
}

// MAC form: FF-FF-FF-FF-FF-FF (MAC, ARP hardware and IPX node addresses).
std::string MacText(const Mac& octets);
// IP form: dotted decimal without leading zeros, e.g. 10.0.0.1.
std::string IpText(const Ip4& octets);
// IPX network form: eight hexadecimal digits, e.g. 0000ABCD.
std::string NetText(const Ip4& octets);
// IPv6 form (RFC 5952): lower-case hex groups, the longest run of two or more zero groups as
// "::", an IPv4-mapped address with its dotted tail, e.g. 2001:db8::1, ::ffff:10.0.0.1.
std::string Ip6Text(const Ip6& octets);
void AssignIp6Text(Ip6Text45& out, const Ip6& octets);
// The digit tables of the inline forms below, and their moves: one of four bytes per octet.
struct DottedOctets {
  // "0." to "255." for every octet value, as four bytes, and the length of the number.
  std::array<std::array<char, 4>, 256> chars{};
  std::array<std::uint8_t, 256> length{};
  constexpr DottedOctets() {
    for (int v = 0; v < 256; ++v) {
      int n = 0;
      if (v >= 100) chars[v][n++] = static_cast<char>('0' + v / 100);
      if (v >= 10) chars[v][n++] = static_cast<char>('0' + v / 10 % 10);
      chars[v][n++] = static_cast<char>('0' + v % 10);
      length[v] = static_cast<std::uint8_t>(n);
      chars[v][n] = '.';
    }
  }
};
inline constexpr DottedOctets kDotted;
struct HexPairs {
  // The two hex digits of every byte value, and after them the MAC form's dash: one four-byte
  // move per octet (the fourth byte is overwritten by the next octet's move).
  std::array<std::array<char, 4>, 256> chars{};
  constexpr HexPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int v = 0; v < 256; ++v) chars[v] = {kDigits[v >> 4], kDigits[v & 0x0F], '-', '\0'};
  }
};
inline constexpr HexPairs kHexPairs;
inline void PutHexPair(char* at, std::uint8_t octet) { std::memcpy(at, kHexPairs.chars[octet].data(), 4); }
inline std::size_t PutDotted(char* text, std::size_t n, std::uint8_t octet) {
  std::memcpy(text + n, kDotted.chars[octet].data(), 4);
  return n + kDotted.length[octet] + 1u;
}

// The same forms into inline texts, from the digit tables (every frame formats a dozen
// addresses), written out move by move in place; the texts above are made through these.
inline void AssignMacText(MacText17& out, const Mac& octets) {
  // Five moves of four bytes: digits and dash; the last octet's two digits alone.
  out.assign_in_place([&octets](char* text) {
    PutHexPair(text, octets[0]);
    PutHexPair(text + 3, octets[1]);
    PutHexPair(text + 6, octets[2]);
    PutHexPair(text + 9, octets[3]);
    PutHexPair(text + 12, octets[4]);
    std::memcpy(text + 15, kHexPairs.chars[octets[5]].data(), 2);
    return std::size_t{17};
  });
}
inline void AssignIpText(IpText15& out, const Ip4& octets) {
  // Each octet is written with a dot after it in one four-byte move, the last one without it.
  out.assign_in_place([&octets](char* text) {
    std::size_t n = PutDotted(text, 0, octets[0]);
    n = PutDotted(text, n, octets[1]);
    n = PutDotted(text, n, octets[2]);
    std::memcpy(text + n, kDotted.chars[octets[3]].data(), 3);
    return n + kDotted.length[octets[3]];
  });
}
inline void AssignNetText(NetText8& out, const Ip4& octets) {
  out.assign_in_place([&octets](char* text) {
    PutHexPair(text, octets[0]);
    PutHexPair(text + 2, octets[1]);
    PutHexPair(text + 4, octets[2]);
    std::memcpy(text + 6, kHexPairs.chars[octets[3]].data(), 2);
    return std::size_t{8};
  });
}
// Compares growing prefixes of a and b by character code; true as soon as a's prefix sorts first.
// A text that is a prefix of the other gives false; an empty a against a non-empty b gives true.
bool TextBefore(std::string_view a, std::string_view b);

}  // namespace kv
