// Session settings: every switch, the trace file list, the current trace and the event log name.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace kv {

// Switch and state texts: "ON", "OFF", "DON" or "?".
using OnOff = std::string;

// A file entry: trace files, the trace input and the report files share this form.
struct TraceFile {
  std::string Name = "?";  // up to 78 characters
  OnOff Mark = "OFF";      // selection mark, or the open state for the trace input and report files
  std::uint32_t FileTime = 0;
  std::uint32_t FileSize = 0;
};

inline constexpr int kTraceListSize = 100;
inline constexpr std::size_t kNameLength = 78;

struct SessionSettings {
  OnOff ShowArpOps = "OFF";          // -A
  OnOff BatchMode = "OFF";           // -B
  std::uint8_t BackgroundColor = 0;  // -C
  std::uint8_t FrameDelay = 0;       // -D, seconds
  OnOff HaltOnSystemErrors = "OFF";  // -E
  std::int32_t TargetFrame = 0;      // -F, 0 = off
  OnOff ShowDebug = "OFF";           // -G
  OnOff HaltOnAlarms = "ON";         // -H
  std::uint8_t DisplayLines = 50;    // -M
  std::string CsvSeparator = ";";    // -S, up to 3 characters
  OnOff ShowHexDump = "ON";          // -X
  std::string EventFileName = "K_EVENTS.LOG";
  TraceFile CurrentTrace{"<none>", "OFF", 0, 0};  // Mark is the open state
  std::array<TraceFile, kTraceListSize + 1> TraceList{};  // entries 1..100; entry 0 unused
  std::uint16_t TraceCount = 0;
  std::uint16_t MarkedCount = 0;
  std::string CurrentDirectory;
  std::string DateTimeStamp;
};

// Keeps the first n characters.
inline std::string Cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

}  // namespace kv
