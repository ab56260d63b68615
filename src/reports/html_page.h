// The HTML page of a run: one self-contained file drawn from the run document alone, so that a
// document saved earlier (or merged from several runs) draws the same page as the run itself.
#pragma once
#include <string>
#include <string_view>

namespace kv::reports {

// The page of a run document given as JSON text. When the text is no run document the page is
// empty and `error` says why.
std::string HtmlPage(std::string_view documentJson, std::string& error);

}  // namespace kv::reports
