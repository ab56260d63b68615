// The run-time I/O error and the lines on standard error.
#include "platform/runtime_error.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace kv::platform {
namespace {

std::FILE* g_errorStream = stderr;
// The progress line shown now: its stream and width.
std::FILE* g_progressStream = nullptr;
std::size_t g_progressWidth = 0;

}  // namespace

void SetErrorStream(std::FILE* stream) { g_errorStream = stream ? stream : stderr; }

void ShowProgressLine(std::FILE* stream, std::string_view text) {
  if (g_progressStream && g_progressStream != stream) EraseProgressLine();
  std::string line(text);
  if (line.size() < g_progressWidth) line.append(g_progressWidth - line.size(), ' ');
  std::fprintf(stream, "\r%s", line.c_str());
  std::fflush(stream);
  g_progressStream = stream;
  g_progressWidth = text.size();
}

void EraseProgressLine() {
  if (!g_progressStream) return;
  std::fprintf(g_progressStream, "\r%s\r", std::string(g_progressWidth, ' ').c_str());
  std::fflush(g_progressStream);
  g_progressStream = nullptr;
  g_progressWidth = 0;
}

void ErrorLine(std::string_view fileName, std::string_view text) {
  EraseProgressLine();
  std::fprintf(g_errorStream, "k_vantel: %.*s: %.*s\n", static_cast<int>(fileName.size()), fileName.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(g_errorStream);
}

void RuntimeError(int code, std::string_view fileName, std::string_view reason) {
  EraseProgressLine();
  std::fprintf(g_errorStream, "Runtime error %d: %.*s: %.*s\n", code, static_cast<int>(fileName.size()),
               fileName.data(), static_cast<int>(reason.size()), reason.data());
  std::fflush(g_errorStream);
  throw ProgramExit{code};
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
