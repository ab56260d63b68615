// The frame of the HTML page: its head with the style sheet (light and dark, phone to wide
// screen, A4 print, the chart palette) and its tail with the few lines that sort and filter tables.
#pragma once
#include <string>
#include <string_view>

namespace kv::reports::html {

std::string PageHead(std::string_view title);
std::string PageTail();

}  // namespace kv::reports::html
