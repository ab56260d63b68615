// Code page 437 to Unicode and back, for showing cells on a Unicode terminal.
#pragma once
#include <cstdint>

namespace kv::platform {

// Unicode code point of a code page 437 character (0 shows as a blank).
char32_t Cp437ToUnicode(std::uint8_t ch);

// Code page 437 character for a Unicode code point, or -1 when the page has none.
int UnicodeToCp437(char32_t cp);

}  // namespace kv::platform
