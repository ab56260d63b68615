// Session settings: every switch, the trace file list, the current trace and the event log name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/values.h"

namespace kv {

// A file entry: trace files, the trace input and the report files share this form.
struct TraceFile {
  std::string Name = "?";  // as written; screens show up to 78 characters
  FileState Mark = FileState::Off;  // selection mark, or the open state for the trace input and report files
  std::uint32_t FileTime = 0;
  std::uint64_t FileSize = 0;
};

inline constexpr int kTraceListSize = 100;  // entries the trace file selection fills
inline constexpr std::size_t kNameLength = 78;

struct SessionSettings {
  Switch ShowArpOps = Switch::Off;          // -A
  Switch BatchMode = Switch::Off;           // -B
  std::uint8_t BackgroundColor = 0;  // -C
  std::uint8_t FrameDelay = 0;       // -D, seconds
  Switch HaltOnSystemErrors = Switch::Off;  // -E
  std::int32_t TargetFrame = 0;      // -F, 0 = off
  Switch ShowDebug = Switch::Off;           // -G
  Switch HaltOnAlarms = Switch::On;         // -H
  std::uint8_t DisplayLines = 50;    // -M
  std::string CsvSeparator = ";";    // -S, up to 3 characters
  Switch ShowHexDump = Switch::On;          // -X
  std::int32_t TableCapacity = 1024;        // -T, entries of each station and pair table; ARP half
  // -T was given; otherwise each run sets TableCapacity by the files it reads.
  bool TableCapacityGiven = false;
  // --interval, --interval-frames: the intervals of the traffic over time, in nanoseconds for
  // captures and in frames for LANdecoder traces.
  std::int64_t IntervalNanoseconds = 1000000000;
  std::int32_t IntervalFrames = 1000;
  // --no-records turns it off: the chronological record files are not written.
  Switch WriteRecords = Switch::On;
  std::string EventFileName = "K_EVENTS.LOG";
  // --json: the run document's file, written anew at the end of every run; "-" standard output,
  // empty none.
  std::string RunDocumentName;
  // --html: the HTML page of the run, drawn from its document and written anew at the end of
  // every run; "-" standard output, empty none.
  std::string HtmlPageName;
  // --out: the folder of the report files and of the default event log; empty the current one.
  std::string ReportFolder;
  TraceFile CurrentTrace{"<none>", FileState::Off, 0, 0};  // Mark is the open state
  // Entries 1..TraceCount; entry 0 unused. The selection fills at most 100, the command line
  // lengthens the list for as many trace files as it names.
  std::vector<TraceFile> TraceList = std::vector<TraceFile>(kTraceListSize + 1);
  int TraceCount = 0;
  int MarkedCount = 0;
  std::string CurrentDirectory;
  std::string DateTimeStamp;
};

// Keeps the first n characters.
inline std::string Cut(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

}  // namespace kv
