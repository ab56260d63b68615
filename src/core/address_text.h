// Text forms of bytes and addresses, and the small comparison helpers that go with them.
#pragma once
#include <cstdint>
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

// Two upper-case hexadecimal digits, high digit first (0 gives 00, 171 gives AB).
std::string HexByte(std::uint8_t byte);
// 'H' or 'h': the high four bits of the byte; 'L' or 'l': the low four bits; any other letter 0.
int Nibble(char letter, std::uint8_t byte);

// MAC form: FF-FF-FF-FF-FF-FF (MAC, ARP hardware and IPX node addresses).
std::string MacText(const Mac& octets);
// IP form: dotted decimal without leading zeros, e.g. 10.0.0.1.
std::string IpText(const Ip4& octets);
// IPX network form: eight hexadecimal digits, e.g. 0000ABCD.
std::string NetText(const Ip4& octets);
// The same forms into inline texts, from digit tables (every frame formats a dozen addresses);
// the texts above are made through these.
void AssignMacText(MacText17& out, const Mac& octets);
void AssignIpText(IpText15& out, const Ip4& octets);
void AssignNetText(NetText8& out, const Ip4& octets);
// Compares growing prefixes of a and b by character code; true as soon as a's prefix sorts first.
// A text that is a prefix of the other gives false; an empty a against a non-empty b gives true.
bool TextBefore(std::string_view a, std::string_view b);

}  // namespace kv
