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

#include "platform/files.h"

namespace kv::reports {

// 40 asterisks separated by single blanks.
inline constexpr std::string_view kStarLine =
    "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *";
inline constexpr std::string_view kVersionLine = "Korvantel v1.13";
// The banner line that heads every report file (and the end screen).
inline constexpr std::string_view kBanner =
    "Korvantel v1.13 - LAN trace statistics, station and conversation reports";

// Copies a text of up to 32 characters with a few fixed-size moves instead of a call; longer
// texts go to memcpy.
inline void CopyText(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n > 32) {
    std::memcpy(to, from, n);
  } else if (n > 16) {
    // Two sixteen-byte moves that overlap in the middle (a MAC address text is 17).
    struct Block {
      char bytes[16];
    } head, tail;
    std::memcpy(&head, from, 16);
    std::memcpy(&tail, from + n - 16, 16);
    std::memcpy(to, &head, 16);
    std::memcpy(to + n - 16, &tail, 16);
  } else if (n >= 8) {
    // Two eight-byte moves that overlap in the middle.
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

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

// Spacer, star line, spacer, banner, version: the first five lines of every header block.
void WriteBannerLines(platform::TextWriter& out, std::string_view spacer);

}  // namespace kv::reports
