// An open-addressing hash index with a fixed slot count, kept beside a table to find its entries.
#pragma once
#include <cstdint>
#include <vector>

namespace kv::stats {

// Slots hold a value (an entry's number or address) with the low 32 bits of its hash; a slot
// whose value is Value{} is free, so values are never Value{}. The index never removes single values;
// it is cleared with its table. It doubles its slots before half are used, so a search ends after
// a few probes whatever the table holds, and its memory follows the number of values; a full table
// of a capacity that is a power of two (-T:1024) holds a quarter of its slots, not a half, so the
// failed searches of the frames it refuses end sooner.
template <typename Value>
struct HashIndex {
  struct Slot {
    std::uint32_t hash = 0;
    Value value{};
  };
  std::vector<Slot> slots;
  std::size_t count = 0;

  void Clear() {
    slots.clear();
    slots.shrink_to_fit();
    count = 0;
  }
  // The first value of this hash for which match(value) holds, or nullptr.
  template <typename Match>
  const Value* Find(std::uint64_t hash, Match match) const {
    const Slot* const first = slots.data();
    const Slot* const end = first + slots.size();
    if (first == end) return nullptr;
    const auto tag = static_cast<std::uint32_t>(hash);
    for (const Slot* s = first + (tag & (slots.size() - 1));;) {
      if (s->value == Value{}) return nullptr;
      if (s->hash == tag && match(s->value)) return &s->value;
      if (++s == end) s = first;
    }
  }
  template <typename Match>
  Value* Find(std::uint64_t hash, Match match) {
    return const_cast<Value*>(static_cast<const HashIndex&>(*this).Find(hash, match));
  }
  void Insert(std::uint64_t hash, const Value& value) {
    if ((count + 1) * 2 >= slots.size()) Grow();
    Place(slots, static_cast<std::uint32_t>(hash), value);
    ++count;
  }

 private:
  static void Place(std::vector<Slot>& to, std::uint32_t tag, const Value& value) {
    const std::size_t mask = to.size() - 1;
    std::size_t i = tag & mask;
    while (!(to[i].value == Value{})) i = (i + 1) & mask;
    to[i] = Slot{tag, value};
  }
  // The slot of a value depends on the low bits of its hash only, which the slot keeps, so the
  // values move to the doubled slots without their keys.
  void Grow() {
    std::vector<Slot> bigger(slots.empty() ? 16 : slots.size() * 2);
    for (const Slot& s : slots)
      if (!(s.value == Value{})) Place(bigger, s.hash, s.value);
    slots.swap(bigger);
  }
};

// Two words multiplied to 128 bits, the halves folded: every bit of either word reaches the low
// bits, which pick the slot (the mix of wyhash). A word of 0 would lose the other, so the callers
// first xor each with a constant; a key word equal to it only makes a collision, which the
// match sorts out.
inline std::uint64_t Mum(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
}

// Spreads the bits of a key (the finaliser of splitmix64).
constexpr std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

}  // namespace kv::stats
