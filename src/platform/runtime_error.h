// The run-time I/O error that ends the program, its DOS numbers, and the lines on standard error.
#pragma once
#include <cstdio>
#include <string_view>

namespace kv::platform {

// Ends the program with an exit code; thrown so that open files are flushed on the way out.
struct ProgramExit {
  int code;
};

// DOS run-time error numbers.
namespace ioerr {
inline constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4, kAccessDenied = 5;
inline constexpr int kDiskRead = 100, kDiskWrite = 101, kFileNotOpen = 103;
}  // namespace ioerr

// Where the run-time error message goes (standard error unless a test redirects it).
void SetErrorStream(std::FILE* stream);
// "k_vantel: file: text", one line on the error stream (held back while the terminal shows the
// screen); the name is shown with ShownName.
void ErrorLine(std::string_view fileName, std::string_view text);
// A line that rewrites itself on a terminal (CR, no line end); an error line or the run-time
// error first erases it, so the two never run into each other.
void ShowProgressLine(std::FILE* stream, std::string_view text);
void EraseProgressLine();
// "Runtime error N" with the file name and reason, then ProgramExit{N}.
[[noreturn]] void RuntimeError(int code, std::string_view fileName, std::string_view reason);
// Whether a line for the error stream could not be written; the program then ends with the
// write error's number, since the line cannot say so.
bool ErrorLinesLost();
// The end of the program: standard output and standard error flushed and closed with their
// errors checked. A failure is the run-time error for a write (on standard error while it can
// be written); returns the exit code, `code` when all went well.
int FinishStandardStreams(int code);
// The DOS number for an errno of an open (reading or creating).
int DosErrorForOpen(int err);

}  // namespace kv::platform
