// The two long options --help and --version: the usage text, the version line and their handling.
#pragma once
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kv::session {

inline constexpr std::string_view kVersionText = "Korvantel v1.13";

// One switch as the usage text lists it.
struct SwitchUsage {
  char letter;
  std::string_view value;     // what follows the colon: "ON/OFF", "n" or "s"
  std::string_view meaning;
  std::string_view fallback;  // the default
};

inline constexpr std::array<SwitchUsage, 12> kSwitchUsage{{
    {'A', "ON/OFF", "show the ARP table after every change", "OFF"},
    {'B', "ON/OFF", "batch mode: run at once, no menu, no prompts", "OFF"},
    {'C', "n", "background colour of the frame display, 0-7", "0"},
    {'D', "n", "delay between frames in seconds, 0-60", "0"},
    {'E', "ON/OFF", "halt on system error messages (memory low)", "OFF"},
    {'F', "n", "halt at frame number n, 0-65535, 0 = off", "0"},
    {'G', "ON/OFF", "debug display; ESC ends the program (code 27)", "OFF"},
    {'H', "ON/OFF", "halt on alarms; countdown after each trace", "ON"},
    {'M', "n", "screen lines during a run, 25 or 50", "50"},
    {'S', "s", "CSV column separator, up to 3 characters", ";"},
    {'T', "n", "table capacity 64-4194304 (ARP table n/2)", "1024"},
    {'X', "ON/OFF", "hex dump of the first 96 bytes of each frame", "ON"},
}};

// The text that --help prints: syntax, switches with defaults, where the reports go, exit codes.
std::string UsageText();

// When an argument is exactly "--help" or "--version" (the first such argument decides), writes
// the usage text or the version line to out, sets exitCode to 0 and returns true. Otherwise
// returns false and the command line is read as usual.
bool HandleLongOption(const std::vector<std::string>& args, std::ostream& out, int& exitCode);

}  // namespace kv::session
