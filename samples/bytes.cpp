// Big-endian writers, the Internet checksum and the EBCDIC conversion used by the frame builders.
#include "bytes.h"

namespace samples {

void put8(Bytes& out, std::uint8_t value) { out.push_back(value); }

// Shifts fix the byte order whatever the host's own is: 0x0800 becomes 08 00.
void put16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put32(Bytes& out, std::uint32_t value) {
  put16(out, static_cast<std::uint16_t>(value >> 16));
  put16(out, static_cast<std::uint16_t>(value));
}

void put16le(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32le(Bytes& out, std::uint32_t value) {
  put16le(out, static_cast<std::uint16_t>(value));
  put16le(out, static_cast<std::uint16_t>(value >> 16));
}

// The low half goes first and put32le orders the bytes within it, so the whole value comes out
// least significant byte first.
void put64le(Bytes& out, std::uint64_t value) {
  put32le(out, static_cast<std::uint32_t>(value));
  put32le(out, static_cast<std::uint32_t>(value >> 32));
}

// The two buffers must be different objects, because a vector can't insert a range of its own
// elements.
void put(Bytes& out, const Bytes& data) { out.insert(out.end(), data.begin(), data.end()); }

void put(Bytes& out, const Mac& address) {
  out.insert(out.end(), address.octet.begin(), address.octet.end());
}

void put(Bytes& out, const Ip4& address) {
  out.insert(out.end(), address.octet.begin(), address.octet.end());
}

void put_text(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Text that fills the width gets no terminator. With width 4, "abcdef" becomes "abcd" and "ab" is
// followed by two fill bytes.
void put_fixed_text(Bytes& out, std::string_view text, std::size_t width, std::uint8_t fill) {
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : fill);
}

void put_zeros(Bytes& out, std::size_t count) { out.insert(out.end(), count, 0); }

// Overwrites two bytes already in the buffer, for fields whose value is known only once later
// bytes exist. An offset past the end throws std::out_of_range instead of growing the buffer.
void set16(Bytes& out, std::size_t offset, std::uint16_t value) {
  out.at(offset) = static_cast<std::uint8_t>(value >> 8);
  out.at(offset + 1) = static_cast<std::uint8_t>(value);
}

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Adds big-endian 16-bit words and folds the carries back in until the sum fits 16 bits, so
// 0x1FFFE becomes 0xFFFF. To chain pieces through `initial`, each piece but the last must have an
// even size, or later bytes land in the wrong half of a word.
std::uint32_t ones_complement_sum(const std::uint8_t* data, std::size_t size, std::uint32_t initial) {
  std::uint32_t sum = initial;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += (static_cast<std::uint32_t>(data[i]) << 8) | data[i + 1];
  // A lone last byte counts as the high half of a word padded with zero: 00 01 F2 sums to 0x0001 +
  // 0xF200 = 0xF201.
  if (size % 2 != 0) sum += static_cast<std::uint32_t>(data[size - 1]) << 8;
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return sum;
}

std::uint16_t internet_checksum(const std::uint8_t* data, std::size_t size, std::uint32_t initial) {
  // The cast drops the upper ones that the complement sets. Running this over data that already
  // holds its correct checksum gives 0.
  return static_cast<std::uint16_t>(~ones_complement_sum(data, size, initial));
}

// Gives one output byte per character. The letters need three ranges per case because EBCDIC
// leaves gaps between them: 'i' is 0x89 but 'j' is 0x91. A space takes the default blank.
Bytes ebcdic(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  for (char c : text) {
    std::uint8_t e = 0x40;  // anything unmapped becomes a blank
    if (c >= 'a' && c <= 'i') e = static_cast<std::uint8_t>(0x81 + (c - 'a'));
    else if (c >= 'j' && c <= 'r') e = static_cast<std::uint8_t>(0x91 + (c - 'j'));
    else if (c >= 's' && c <= 'z') e = static_cast<std::uint8_t>(0xA2 + (c - 's'));
    else if (c >= 'A' && c <= 'I') e = static_cast<std::uint8_t>(0xC1 + (c - 'A'));
    else if (c >= 'J' && c <= 'R') e = static_cast<std::uint8_t>(0xD1 + (c - 'J'));
    else if (c >= 'S' && c <= 'Z') e = static_cast<std::uint8_t>(0xE2 + (c - 'S'));
    else if (c >= '0' && c <= '9') e = static_cast<std::uint8_t>(0xF0 + (c - '0'));
    else {
      switch (c) {
        case '.': e = 0x4B; break;
        case '(': e = 0x4D; break;
        case '+': e = 0x4E; break;
        case '&': e = 0x50; break;
        case '*': e = 0x5C; break;
        case ')': e = 0x5D; break;
        case ';': e = 0x5E; break;
        case '-': e = 0x60; break;
        case '/': e = 0x61; break;
        case ',': e = 0x6B; break;
        case '%': e = 0x6C; break;
        case '_': e = 0x6D; break;
        case '>': e = 0x6E; break;
        case '?': e = 0x6F; break;
        case ':': e = 0x7A; break;
        case '#': e = 0x7B; break;
        case '@': e = 0x7C; break;
        case '\'': e = 0x7D; break;
        case '=': e = 0x7E; break;
        default: break;
      }
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace samples
