// The line writer of every report file and the banner lines that open each header block.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/text.h"
#include "platform/text_writer.h"

namespace kv::reports {

// 40 asterisks separated by single blanks.
inline constexpr std::string_view kStarLine =
    "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
inline constexpr std::string_view kVersionLine = "Korvantel v1.13";
// The banner line that heads every report file (and the end screen).
inline constexpr std::string_view kBanner =
    "Korvantel v1.13 - LAN trace statistics, station and conversation reports";

// One line: every field followed by the separator, the last one too, then CR LF. The line is
// put together in the writer's buffer and handed over whole.
template <typename Fields>
void WriteFieldLine(platform::TextWriter& out, std::string_view separator, const Fields& fields) {
  std::size_t size = 2;
  for (const auto& field : fields) size += std::string_view(field).size() + separator.size();
  char* at = out.Reserve(size);
  if (separator.size() == 1) {
    // The usual one-character separator: no length to ask.
    const char c = separator[0];
    for (const auto& field : fields) {
      const std::string_view text(field);
      CopyText(at, text);
      at += text.size();
      *at++ = c;
    }
  } else {
    for (const auto& field : fields) {
      const std::string_view text(field);
      CopyText(at, text);
      at += text.size();
      CopyText(at, separator);
      at += separator.size();
    }
  }
  at[0] = '\r';
  at[1] = '\n';
  out.Commit(at + 2);
}

inline void WriteCsvLine(platform::TextWriter& out, std::string_view separator,
                         std::initializer_list<std::string_view> fields) {
  WriteFieldLine(out, separator, fields);
}

inline void WriteCsvLine(platform::TextWriter& out, std::string_view separator, const std::vector<std::string>& fields) {
  WriteFieldLine(out, separator, fields);
}

// A separator of at most three characters as one four-byte block.
struct SeparatorBlock {
  std::array<char, 4> chars{};
  std::size_t size = 0;
};

// A record line put together in the writer's buffer with moves of known size: a field kept in a
// block (a fixed text, a number's buffer) is copied as its whole block and the line goes on after
// its text, and so is the separator; the room asked for covers the blocks (RoomFor).
class RecordPen {
 public:
  RecordPen(char* at, const SeparatorBlock& separator) : at_(at), separator_(separator) {}
  // The room of a line whose fields take at most `blocks` bytes: a separator block after each of
  // its `fields` and CR LF.
  static constexpr std::size_t RoomFor(std::size_t blocks, std::size_t fields) { return blocks + 4 * fields + 2; }

  // The first n characters of a block of M.
  template <std::size_t M>
  void Block(const char* block, std::size_t n) {
    std::memcpy(at_, block, M);
    at_ += n;
    Separate();
  }
  template <std::size_t N>
  void Field(const FixedText<N>& text) { Block<N>(text.data(), text.size()); }
  template <std::size_t N>
  void Field(const char (&literal)[N]) { Block<N - 1>(literal, N - 1); }
  void Field(std::string_view text) {
    CopyText(at_, text);
    at_ += text.size();
    Separate();
  }
  // CR LF; returns the end of the line.
  char* End() {
    at_[0] = '\r';
    at_[1] = '\n';
    return at_ + 2;
  }

 private:
  void Separate() {
    std::memcpy(at_, separator_.chars.data(), 4);
    at_ += separator_.size;
  }
  char* at_;
  SeparatorBlock separator_;
};

// Spacer, star line, spacer, banner, version: the first five lines of every header block.
void WriteBannerLines(platform::TextWriter& out, std::string_view spacer);

}  // namespace kv::reports
