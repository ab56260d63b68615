// k_vantel: sets up the terminal (or a pipe keyboard without one) and runs the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/runtime_error.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/text_writer.h"
#include "platform/tone.h"
#include "session/program_frame.h"
#include "session/usage.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (int code = 0; kv::session::HandleLongOption(args, std::cout, code))
    return kv::platform::FinishStandardStreams(code);
  kv::platform::InstallSignalHandlers();
  kv::platform::RealClock clock;
  int code = 1;
  kv::session::ProgramOutput out;
  bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  if (terminal && !kv::platform::TerminalTypeKnown()) {
    // An unknown terminal type: run without a screen rather than not at all.
    const char* type = std::getenv("TERM");
    std::cerr << "k_vantel: terminal type '" << (type ? type : "") << "' is unknown; running without a screen\n";
    terminal = false;
  }
  if (terminal) {
    kv::platform::Terminal terminal;
    kv::platform::Platform platform(terminal, clock, terminal, &terminal);
    code = kv::session::RunProgram(platform, args, out);
    // After a normal end the end screen stays readable in the terminal.
    std::vector<std::string> keep;
    if (code == 1 || code == kv::session::kNoTraceExitCode) keep = kv::platform::KeptLines(platform.screen);
    terminal.Restore(keep);
  } else {
    kv::platform::StreamKeyboard keyboard(STDIN_FILENO);
    kv::platform::SilentTone tone;
    kv::platform::Platform platform(keyboard, clock, tone, nullptr);
    platform.screenSeen = false;
    // No screen is drawn: a run shows its progress on standard error when that is a terminal.
    if (isatty(STDERR_FILENO)) platform.progressStream = stderr;
    code = kv::session::RunProgram(platform, args, out);
  }
  // What goes to standard output after the end: a write that fails is the run-time error, and a
  // pipe that takes nothing is waited for only as long as no signal comes.
  try {
    std::fflush(stdout);
    kv::platform::WriteToStream(STDOUT_FILENO, out.summary, "standard output");
    if (out.document) {
      char buf[1 << 16];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, out.document.get())) > 0)
        kv::platform::WriteToStream(STDOUT_FILENO, {buf, n}, "standard output");
      if (std::ferror(out.document.get()))
        kv::platform::RuntimeError(kv::platform::ioerr::kDiskRead, "standard output", "temporary file unreadable");
    }
    kv::platform::WriteToStream(STDOUT_FILENO, out.page, "standard output");
  } catch (const kv::platform::ProgramExit& e) {
    code = e.code;
  }
  return kv::platform::FinishStandardStreams(code);
}
