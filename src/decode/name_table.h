// Protocol numbers and their names as data, with the lookup every decoder uses.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv::decode {

struct NamedValue {
  int value;
  std::string_view name;
};

// The name of a value, or `otherwise` when the table does not list it.
constexpr std::string_view NameOf(std::span<const NamedValue> table, int value, std::string_view otherwise) {
  for (const NamedValue& row : table)
    if (row.value == value) return row.name;
  return otherwise;
}

// The same lookup for a byte, by an index of all 256 values built from the table (the first row
// of a value wins, as in NameOf): for the fields read once per frame.
template <std::size_t N>
class ByteNames {
 public:
  constexpr explicit ByteNames(const NamedValue (&table)[N]) {
    static_assert(N < 255, "row numbers fit a byte");
    rows_.fill(kNone);
    for (std::size_t i = N; i-- > 0;) {
      const int value = table[i].value;
      if (value >= 0 && value < 256) rows_[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t i = 0; i < N; ++i) names_[i] = table[i].name;
  }
  constexpr std::string_view operator()(std::uint8_t value, std::string_view otherwise) const {
    const std::uint8_t row = rows_[value];
    return row == kNone ? otherwise : names_[row];
  }

 private:
  static constexpr std::uint8_t kNone = 255;
  std::array<std::uint8_t, 256> rows_{};
  std::array<std::string_view, N> names_{};
};

// True when every name of the table fits a text of `length` characters.
constexpr bool NamesFit(std::span<const NamedValue> table, std::size_t length) {
  for (const NamedValue& row : table)
    if (row.name.size() > length) return false;
  return true;
}

}  // namespace kv::decode
