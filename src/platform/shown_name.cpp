// Control characters in names written in C style.
#include "platform/shown_name.h"

#include <algorithm>

namespace kv::platform {
namespace {

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 names, don't compare as
// negative and count as controls.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string ShownName(std::string_view name) {
  // A backslash alone doesn't trigger escaping: a\b comes back unchanged, and its backslash is
  // doubled only if a control character is also present.
  if (std::none_of(name.begin(), name.end(), [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
    return std::string(name);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size() + 8);
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (IsControl(c)) {
          out += "\\x";
          // High half first, then low: ESC, 0x1B, gives digits 1 and 11, so \x1B.
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace kv::platform
