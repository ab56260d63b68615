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
  return address[0] == 0xFF && (address[1] & address[2] & address[3] & address[4] & address[5]) == 0xFF;
}

}  // namespace kv
