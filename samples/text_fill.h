// Filler text for the payloads of the sample sessions (pages, mail, files, print jobs).
#pragma once

#include <cstddef>
#include <string>

#include "prng.h"

namespace samples {

// Words and line breaks, exactly `size` characters.
std::string filler_text(Prng& prng, std::size_t size);
// An HTML page of exactly `size` bytes.
std::string html_page(Prng& prng, std::string_view title, std::size_t size);

}  // namespace samples
