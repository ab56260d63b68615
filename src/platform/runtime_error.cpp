// The run-time I/O error and the lines on standard error.
#include "platform/runtime_error.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/shown_name.h"

namespace kv::platform {
namespace {

std::FILE* g_errorStream = stderr;
// The progress line shown now: its stream and width.
std::FILE* g_progressStream = nullptr;
std::size_t g_progressWidth = 0;
bool g_errorLinesLost = false;

// Writes a whole line to the stream; a failure is remembered.
void PutLine(std::FILE* stream, const std::string& line) {
  if (std::fwrite(line.data(), 1, line.size(), stream) != line.size() || std::fflush(stream) != 0)
    g_errorLinesLost = true;
}

}  // namespace

void SetErrorStream(std::FILE* stream) { g_errorStream = stream ? stream : stderr; }

void ShowProgressLine(std::FILE* stream, std::string_view text) {
  if (g_progressStream && g_progressStream != stream) EraseProgressLine();
  std::string line = "\r";
  line += text;
  if (text.size() < g_progressWidth) line.append(g_progressWidth - text.size(), ' ');
  PutLine(stream, line);
  g_progressStream = stream;
  g_progressWidth = text.size();
}

void EraseProgressLine() {
  if (!g_progressStream) return;
  // A carriage return, the blanks over the line, and a carriage return.
  std::string blank(g_progressWidth + 2, ' ');
  blank.front() = blank.back() = '\r';
  PutLine(g_progressStream, blank);
  g_progressStream = nullptr;
  g_progressWidth = 0;
}

void ErrorLine(std::string_view fileName, std::string_view text) {
  EraseProgressLine();
  PutLine(g_errorStream, "k_vantel: " + ShownName(fileName) + ": " + std::string(text) + "\n");
}

void RuntimeError(int code, std::string_view fileName, std::string_view reason) {
  EraseProgressLine();
  PutLine(g_errorStream,
          "Runtime error " + std::to_string(code) + ": " + ShownName(fileName) + ": " + std::string(reason) + "\n");
  throw ProgramExit{code};
}

bool ErrorLinesLost() { return g_errorLinesLost; }

int FinishStandardStreams(int code) {
  // Standard output: what stdio holds, then the close, which reports a failure that a file system
  // kept back until then.
  const bool flushed = std::fflush(stdout) == 0;
  int err = errno;
  const bool clean = flushed && !std::ferror(stdout);
  const bool closed = std::fclose(stdout) == 0;
  if (!closed && clean) err = errno;
  if (!clean || !closed) {
    code = ioerr::kDiskWrite;
    PutLine(stderr, "Runtime error " + std::to_string(code) + ": standard output: " +
                        (flushed && closed ? std::string("write failed") : std::string(std::strerror(err))) + "\n");
  }
  if (std::fflush(stderr) != 0 || std::ferror(stderr)) g_errorLinesLost = true;
  return g_errorLinesLost ? ioerr::kDiskWrite : code;
}

int DosErrorForOpen(int err) {
  switch (err) {
    case ENOENT: return ioerr::kFileNotFound;
    case ENOTDIR: return ioerr::kPathNotFound;
    case EMFILE:
    case ENFILE: return ioerr::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ioerr::kAccessDenied;
    default: return ioerr::kFileNotFound;
  }
}

}  // namespace kv::platform
