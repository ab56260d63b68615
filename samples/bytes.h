// Byte buffers, address types and the big-endian writers shared by the frame builders.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace samples {

using Bytes = std::vector<std::uint8_t>;

// Time on the capture's clock, in microseconds since the capture started.
using Micros = std::uint64_t;

constexpr Micros ms(std::uint64_t n) { return n * 1000; }
constexpr Micros seconds(std::uint64_t n) { return n * 1000000; }

struct Mac {
  std::array<std::uint8_t, 6> octet{};
  friend bool operator==(const Mac&, const Mac&) = default;
};

struct Ip4 {
  std::array<std::uint8_t, 4> octet{};
  friend bool operator==(const Ip4&, const Ip4&) = default;
};

constexpr Mac kBroadcastMac{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Mac kZeroMac{};

constexpr Mac mac(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e, std::uint8_t f) {
  return Mac{{a, b, c, d, e, f}};
}

constexpr Ip4 ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return Ip4{{a, b, c, d}};
}

void put8(Bytes& out, std::uint8_t value);
void put16(Bytes& out, std::uint16_t value);  // network order
void put32(Bytes& out, std::uint32_t value);  // network order
void put16le(Bytes& out, std::uint16_t value);
void put32le(Bytes& out, std::uint32_t value);
void put64le(Bytes& out, std::uint64_t value);
void put(Bytes& out, const Bytes& data);
void put(Bytes& out, const Mac& address);
void put(Bytes& out, const Ip4& address);
void put_text(Bytes& out, std::string_view text);
// Writes text cut or filled with `fill` to exactly `width` bytes.
void put_fixed_text(Bytes& out, std::string_view text, std::size_t width, std::uint8_t fill = 0);
void put_zeros(Bytes& out, std::size_t count);

void set16(Bytes& out, std::size_t offset, std::uint16_t value);  // network order

Bytes text_bytes(std::string_view text);

// One's-complement sum of RFC 1071, folded; `initial` carries a pseudo-header sum.
std::uint32_t ones_complement_sum(const std::uint8_t* data, std::size_t size, std::uint32_t initial = 0);
std::uint16_t internet_checksum(const std::uint8_t* data, std::size_t size, std::uint32_t initial = 0);

// Code page 037 for the letters, digits and punctuation that 3270 screens carry.
Bytes ebcdic(std::string_view text);

}  // namespace samples
