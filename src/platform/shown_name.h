// A name (trace file, report file, folder) as report lines, summaries and standard-error lines show it.
#pragma once
#include <string>
#include <string_view>

namespace kv::platform {

// The name itself when it holds no control character. Otherwise each control character is
// written in C style, so that a name never breaks a line: LF "\n", CR "\r", TAB "\t", any other
// byte below 0x20 and DEL "\xHH" (two upper-case hex digits), and a backslash doubled, so the
// form reads back unambiguously. Other bytes are kept as they are.
std::string ShownName(std::string_view name);

}  // namespace kv::platform
