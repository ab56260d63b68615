// The line writer of every report file and the banner lines that open each header block.
#pragma once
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
  for (const auto& field : fields) {
    out.Write(field);
    out.Write(separator);
  }
  out.EndLine();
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
