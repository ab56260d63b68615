// An open-addressing hash index with a fixed slot count, kept beside a table to find its entries.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace kv::stats {

// Slots hold a value (an entry number, or a key) with the full hash. The index never removes
// single values; it is cleared with its table. With at most half the slots used, a search
// ends after a few probes whatever the table holds.
template <typename Value>
struct HashIndex {
  struct Slot {
    std::uint64_t hash = 0;
    Value value{};
    bool used = false;
  };
  std::vector<Slot> slots;

  // Room for `capacity` values at a load of at most one half.
  void Reserve(int capacity) {
    std::size_t n = 16;
    while (n < static_cast<std::size_t>(capacity) * 2) n *= 2;
    if (slots.size() < n) slots.assign(n, Slot{});
  }
  void Clear() {
    for (Slot& s : slots) s = Slot{};
  }
  // The first value of this hash for which match(value) holds, or nullptr.
  template <typename Match>
  const Value* Find(std::uint64_t hash, Match match) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots[i];
      if (!s.used) return nullptr;
      if (s.hash == hash && match(s.value)) return &s.value;
    }
  }
  // Precondition: Reserve was called for at least the number of values inserted.
  void Insert(std::uint64_t hash, const Value& value) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].used) i = (i + 1) & mask;
    slots[i] = Slot{hash, value, true};
  }
};

// Spreads the bits of a key (the finaliser of splitmix64).
constexpr std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

// FNV-1a over a text, continuing from a hash, so that texts read one after the other hash
// as their concatenation.
inline std::uint64_t HashText(std::uint64_t hash, std::string_view text) {
  // Eight characters at a time, then the rest one by one; the length ends the text, so that
  // texts joined differently hash differently.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 29;
  }
  for (; i < text.size(); ++i) {
    hash ^= static_cast<std::uint8_t>(text[i]);
    hash *= 0x100000001B3ULL;
  }
  return (hash ^ text.size()) * 0x100000001B3ULL;
}
inline constexpr std::uint64_t kHashStart = 0xCBF29CE484222325ULL;

}  // namespace kv::stats
