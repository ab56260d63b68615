// A text of at most N characters kept inline; an assignment of a longer text keeps the beginning.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

namespace kv {

template <std::size_t N>
class FixedText {
 public:
  constexpr FixedText() = default;
  constexpr FixedText(std::string_view text) { assign(text); }        // NOLINT: a text converts
  constexpr FixedText(const char* text) { assign(std::string_view(text)); }  // NOLINT
  constexpr FixedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  constexpr FixedText& operator=(const char* text) { return *this = std::string_view(text); }
  constexpr void assign(std::string_view text) {
    size_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), size_, chars_.data());
  }
  // The first n characters of a buffer that holds at least N: all N are copied at once, a move of
  // known size.
  constexpr void assign_from_buffer(const char* buffer, std::size_t n) {
    std::copy_n(buffer, N, chars_.data());
    size_ = static_cast<std::uint8_t>(std::min(n, N));
  }
  // The text written in place: write(chars) puts its characters at chars (at most N) and returns
  // how many there are. Read at once after narrow writes, a copy through a buffer would wait for
  // them.
  template <typename Write>
  constexpr void assign_in_place(Write write) {
    size_ = static_cast<std::uint8_t>(std::min<std::size_t>(write(chars_.data()), N));
  }
  constexpr void clear() { size_ = 0; }
  // All N characters, of which the first size() are the text: a copy of all N is a move of known
  // size (the rest is left over from earlier texts).
  constexpr const char* data() const { return chars_.data(); }
  constexpr std::string_view view() const { return {chars_.data(), size()}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  friend constexpr bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const FixedText& t) { return out << t.view(); }

 private:
  std::array<char, N> chars_{};
  std::uint8_t size_ = 0;
};

}  // namespace kv
