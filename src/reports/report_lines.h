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

#include "core/text.h"
#include "platform/files.h"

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

// Spacer, star line, spacer, banner, version: the first five lines of every header block.
void WriteBannerLines(platform::TextWriter& out, std::string_view spacer);

}  // namespace kv::reports
