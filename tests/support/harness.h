// Runs Korvantel in-process in a temporary directory with scripted keys, a fake clock and a
// recording tone, and reads back the exit code, the cell screen and the files.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "ui/program.h"

namespace kv::test {

// A row of a screen without its trailing blanks, and all rows numbered, for failure messages.
std::string Trimmed(const platform::Screen& screen, int row);
std::string Dump(const platform::Screen& screen);

// A platform without a terminal: scripted keys, a pinned fake clock, a recording tone.
struct TestPlatform {
  platform::ScriptedKeyboard keys;
  platform::FakeClock clock;
  platform::RecordingTone tone;
  platform::Platform platform{keys, clock, tone, nullptr};

  // Screen reading, positions from (1, 1).
  platform::Cell CellAt(int column, int row) const { return platform.screen.At(column, row); }
  std::uint8_t AttrAt(int column, int row) const { return platform.screen.At(column, row).attr; }
  // `length` characters of a row from a column (the rest of the row when length is -1).
  std::string Text(int column, int row, int length = -1) const;
  std::string Row(int row) const { return platform.screen.RowText(row); }
  // The row without its trailing blanks.
  std::string Trimmed(int row) const;
  // Every cell of the screen, row by row, for comparing whole screens.
  std::vector<platform::Cell> AllCells() const { return Cells(platform.screen); }
  static std::vector<platform::Cell> Cells(const platform::Screen& s) {
    std::vector<platform::Cell> out;
    for (int r = 1; r <= s.Rows(); ++r)
      for (int c = 1; c <= platform::kColumns; ++c) out.push_back(s.At(c, r));
    return out;
  }
  // All rows joined by newlines, for failure messages.
  std::string Dump() const;
};

// Attribute byte of a foreground on a background (blink in bit 7).
constexpr std::uint8_t Attr(int foreground, int background, bool blink = false) {
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) | (blink ? 0x80 : 0));
}

// A temporary directory that is the current directory while the object lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Files() const;  // sorted names

 private:
  std::string path_;
  std::string previous_;
};

// The whole program in a temporary directory.
class Harness : public TestPlatform {
 public:
  Harness();
  ~Harness();
  // Runs the program with these arguments; returns the exit code.
  int Run(const std::vector<std::string>& args);
  // What the program wrote to standard error (run-time errors, batch errors).
  const std::string& ErrorOutput() const { return errors_; }
  // What a batch run gave for standard output after its end (the summary).
  const std::string& Summary() const { return summary_; }
  // The run document written to standard output (--json -); empty when none was.
  const std::string& Document() const { return document_; }
  TempDir dir;

 private:
  std::string errors_;
  std::string summary_;
  std::string document_;
};

// Fills the trace list as the trace file selection leaves it: these files in this order, each
// marked or not, with the counts that go with them.
void ListTraceFiles(Program& p, const std::vector<std::pair<std::string, bool>>& files);
// The same with every file marked.
void ListMarkedTraceFiles(Program& p, const std::vector<std::string>& files);

// A file's bytes, whole (empty when it cannot be read).
std::string ReadPath(const std::string& path);
// A report's text with its date and time stamp, the only thing that differs from run to run,
// masked; lines end with LF after their CR, as a golden file holds them.
std::string Masked(const std::string& text);

// A Program on a test platform with the command line defaults applied, for unit tests of parts.
struct ProgramFixture : TestPlatform {
  explicit ProgramFixture(const std::vector<std::string>& args = {});
  std::unique_ptr<Program> program;
  Program& p() { return *program; }
};

}  // namespace kv::test
