// Address octets as the frames carry them.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

namespace kv {

using Mac = std::array<std::uint8_t, 6>;
using Ip4 = std::array<std::uint8_t, 4>;
using Ip6 = std::array<std::uint8_t, 16>;

// The MAC broadcast address FF-FF-FF-FF-FF-FF.
constexpr bool IsBroadcast(const Mac& address) {
  return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0xFF; });
}

}  // namespace kv
