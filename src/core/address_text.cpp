// Text forms of bytes and addresses, and the small comparison helpers that go with them.
#include "core/address_text.h"

#include <algorithm>
#include <array>
#include <cstring>


namespace kv {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string HexByte(std::uint8_t byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]}; }

int Nibble(char letter, std::uint8_t byte) {
  switch (letter) {
    case 'H':
    case 'h': return byte >> 4;
    case 'L':
    case 'l': return byte & 0x0F;
    default: return 0;
  }
}

namespace {

// "0." to "255." for every octet value, as four bytes, and the length of the number.
struct DottedOctets {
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
constexpr DottedOctets kDotted;

// The two hex digits of every byte value.
struct HexPairs {
  std::array<std::array<char, 2>, 256> chars{};
  constexpr HexPairs() {
    for (int v = 0; v < 256; ++v) chars[v] = {kHexDigits[v >> 4], kHexDigits[v & 0x0F]};
  }
};
constexpr HexPairs kHexPairs;

}  // namespace

void AssignMacText(MacText17& out, const Mac& octets) {
  char text[17];
  for (std::size_t i = 0; i < 6; ++i) {
    std::memcpy(text + 3 * i, kHexPairs.chars[octets[i]].data(), 2);
    if (i < 5) text[3 * i + 2] = '-';
  }
  out.assign_from_buffer(text, sizeof text);
}

void AssignIpText(IpText15& out, const Ip4& octets) {
  // Each octet is written with a dot after it in one four-byte move; the last dot is dropped.
  char text[16] = {};
  std::size_t n = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint8_t v = octets[i];
    std::memcpy(text + n, kDotted.chars[v].data(), 4);
    n += kDotted.length[v] + 1u;
  }
  out.assign_from_buffer(text, n - 1);
}

void AssignNetText(NetText8& out, const Ip4& octets) {
  char text[8];
  for (std::size_t i = 0; i < 4; ++i) std::memcpy(text + 2 * i, kHexPairs.chars[octets[i]].data(), 2);
  out.assign_from_buffer(text, sizeof text);
}

std::string MacText(const Mac& octets) {
  MacText17 text;
  AssignMacText(text, octets);
  return std::string(text.view());
}

std::string IpText(const Ip4& octets) {
  IpText15 text;
  AssignIpText(text, octets);
  return std::string(text.view());
}

std::string NetText(const Ip4& octets) {
  NetText8 text;
  AssignNetText(text, octets);
  return std::string(text.view());
}

bool TextBefore(std::string_view a, std::string_view b) {
  // Growing prefixes up to the shorter length decide as the prefixes of that length do; the first
  // comparison takes one character even from an empty text, so "" sorts before any other text.
  const std::size_t n = std::max<std::size_t>(1, std::min(a.size(), b.size()));
  const std::string_view pa = a.substr(0, std::min(n, a.size()));
  const std::string_view pb = b.substr(0, std::min(n, b.size()));
  return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace kv
