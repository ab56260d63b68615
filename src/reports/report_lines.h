// The line writer of every report file and the banner lines that open each header block.
#pragma once
#include <algorithm>
#include <array>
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

// One line: every field followed by the separator, the last one too, then CR LF.
template <typename Fields>
void WriteFieldLine(platform::TextWriter& out, std::string_view separator, const Fields& fields) {
  // Put together in place, CR LF included, and handed over at once: most lines are written once
  // per frame. A line longer than the buffer goes over in pieces.
  std::array<char, 512> line;
  std::size_t n = 0;
  const auto put = [&](std::string_view text) {
    if (text.size() > line.size() - n) {
      out.Write({line.data(), n});
      n = 0;
      if (text.size() > line.size()) {
        out.Write(text);
        return;
      }
    }
    if (text.size() > 8) {
      std::memcpy(line.data() + n, text.data(), text.size());
      n += text.size();
    } else {
      for (const char c : text) line[n++] = c;  // separators and short fields: no call
    }
  };
  for (const auto& field : fields) {
    put(field);
    put(separator);
  }
  put("\r\n");
  out.Write({line.data(), n});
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
