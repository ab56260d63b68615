// Filler text generation.
#include "text_fill.h"

#include <array>
#include <string_view>

namespace samples {

namespace {
// Generates pseudo-random filler text from a fixed word list; the HTML builder wraps that same
// filler in markup.
constexpr std::array<std::string_view, 32> kWords = {
    "network", "segment", "server",  "report",  "budget",   "meeting", "printer", "monday",
    "invoice", "office",  "project", "the",     "and",      "of",      "to",      "please",
    "review",  "draft",   "quarter", "sales",   "customer", "order",   "update",  "status",
    "backup",  "tape",    "volume",  "login",   "script",   "shared",  "folder",  "memo"};
}  // namespace

// The loop overshoots by at most 9 characters (an 8-letter word plus CRLF), so the 16 spare bytes
// reserved avoid a reallocation.
std::string filler_text(Prng& prng, std::size_t size) {
  std::string out;
  out.reserve(size + 16);
  std::size_t line = 0;
  while (out.size() < size) {
    const std::string_view word = kWords[prng.below(kWords.size())];
    out += word;
    line += word.size() + 1;
    if (line > 64) {
      out += "\r\n";
      line = 0;
    } else {
      out += ' ';
    }
  }
  // The cut can fall inside a word or between CR and LF.
  out.resize(size);
  return out;
}

std::string html_page(Prng& prng, std::string_view title, std::size_t size) {
  std::string head = "<HTML><HEAD><TITLE>";
  head += title;
  head += "</TITLE></HEAD>\n<BODY>\n<P>";
  const std::string tail = "</P>\n</BODY></HTML>\n";
  // Raising a too small size keeps the subtraction below from wrapping; the page then has an empty
  // body and exceeds the requested size.
  if (size < head.size() + tail.size()) size = head.size() + tail.size();
  return head + filler_text(prng, size - head.size() - tail.size()) + tail;
}

}  // namespace samples
