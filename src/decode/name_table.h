// Protocol numbers and their names as data, with the lookup every decoder uses.
#pragma once
#include <cstddef>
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

// True when every name of the table fits a text of `length` characters.
constexpr bool NamesFit(std::span<const NamedValue> table, std::size_t length) {
  for (const NamedValue& row : table)
    if (row.name.size() > length) return false;
  return true;
}

}  // namespace kv::decode
