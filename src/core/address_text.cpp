// Text forms of bytes and addresses, and the small comparison helpers that go with them.
#include "core/address_text.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kv {

std::string HexByte(std::uint8_t byte) { return {kHexPairs.chars[byte][0], kHexPairs.chars[byte][1]}; }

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

std::string Ip6Text(const Ip6& octets) {
  char text[INET6_ADDRSTRLEN];
  // The C library writes the RFC 5952 form: lower case, the longest zero run compressed.
  if (!inet_ntop(AF_INET6, octets.data(), text, sizeof text)) return "::";
  return text;
}

void AssignIp6Text(Ip6Text45& out, const Ip6& octets) {
  char text[INET6_ADDRSTRLEN];
  if (!inet_ntop(AF_INET6, octets.data(), text, sizeof text)) text[0] = '\0';
  out = std::string_view(text);
}

}  // namespace kv
