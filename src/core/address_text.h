// Text forms of bytes and addresses, and the small comparison helpers that go with them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/address.h"
#include "core/fixed_text.h"

namespace kv {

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
// The same forms written into an existing text, reusing its storage.
void AssignMacText(std::string& out, const Mac& octets);
void AssignIpText(std::string& out, const Ip4& octets);
void AssignNetText(std::string& out, const Ip4& octets);
// The same forms into inline texts, from digit tables (every frame formats a dozen addresses).
void AssignMacText(FixedText<17>& out, const Mac& octets);
void AssignIpText(FixedText<15>& out, const Ip4& octets);
void AssignNetText(FixedText<8>& out, const Ip4& octets);
// One octet of a form appended to a text that holds the octets before it (index counts from 0),
// for texts built octet by octet.
enum class AddressForm { Mac, Ip, Net };
void AppendOctet(std::string& out, AddressForm form, std::size_t index, std::uint8_t octet);

// Compares growing prefixes of a and b by character code; true as soon as a's prefix sorts first.
// A text that is a prefix of the other gives false; an empty a against a non-empty b gives true.
bool TextBefore(std::string_view a, std::string_view b);

}  // namespace kv
