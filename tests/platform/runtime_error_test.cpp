// The run-time I/O errors of opening, reading and writing files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/runtime_error.h"
#include "platform/byte_reader.h"
#include "platform/text_writer.h"
#include "support/harness.h"

namespace kv::platform {
namespace {

using test::TempDir;

// The exit code tells the cause: 2 for a missing file, 3 for a missing directory in the path, 5
// for denied access. Each reaches the caller as a ProgramExit exception.
TEST(Files, FailuresAreRunTimeErrorsWithDosNumbers) {
  TempDir d;
  // Error messages go to a temporary file and stay out of the test output.
  SetErrorStream(std::tmpfile());
  ByteReader r;
  try {
    r.Open("missing.enf");
    FAIL() << "no error";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 2);
  }
  TextWriter w;
  try {
    w.Open("no/such/dir/K.CSV");
    FAIL() << "no error";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
  }
  if (geteuid() != 0) {  // root may write anywhere
    d.Write("RO.CSV", "");
    chmod((d.path() + "/RO.CSV").c_str(), 0444);
    try {
      // The same writer is used again, so the failed Open above must leave it ready for another.
      w.Open("RO.CSV");
      FAIL() << "no error";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 5);
    }
  }
  SetErrorStream(nullptr);
}

// What an output name is when it is not a regular file; nothing of it may block the open.
TEST(Files, AnOutputThatIsNoRegularFileIsRefusedAtOnce) {
  TempDir d;
  std::filesystem::create_directory(d.path() + "/DIR.LOG");
  ASSERT_EQ(mkfifo((d.path() + "/FIFO.LOG").c_str(), 0644), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = d.path() + "/SOCK.LOG";
  // sun_path is a fixed array and needs room for the closing zero byte, hence < and not <=. With a
  // temporary directory whose path is too long, the socket case is left out.
  const bool haveSocket = socketPath.size() < sizeof address.sun_path;
  if (haveSocket) {
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the directory; nothing has to listen on it.
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {
      {"DIR.LOG", "is a directory"},
      {"FIFO.LOG", "is not a regular file"},  // no reader: an open for writing would wait for one
      {"SOCK.LOG", "is not a regular file"},
      {"/dev/null", "is not a regular file"},
      {"/dev/full", "is not a regular file"},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "SOCK.LOG" && !haveSocket) continue;
    // The absolute names are devices, and not every system has /dev/full.
    if (c.name[0] == '/' && !std::filesystem::exists(c.name)) continue;
    // Appending and replacing open their output through different classes, and both must refuse
    // with the same code and message.
    for (bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (replacing ? ", replaced whole" : ", appended"));
      // A fresh file for each round, so the first line read back belongs to this case.
      std::FILE* errors = std::tmpfile();
      SetErrorStream(errors);
      // Stays 0 if nothing is thrown, which then fails the comparison with kAccessDenied.
      int code = 0;
      const auto start = std::chrono::steady_clock::now();
      try {
        if (replacing) {
          ReplacingFile f;
          f.Open(c.name);
        } else {
          TextWriter w;
          w.Open(c.name);
        }
      } catch (const ProgramExit& e) {
        code = e.code;
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      // The stream is detached before it is closed below, so no later message goes to a closed
      // file.
      SetErrorStream(nullptr);
      // Goes back to the start of the message; C also requires a repositioning between writing and
      // reading the same stream.
      std::rewind(errors);
      char message[300] = "";
      ASSERT_NE(std::fgets(message, sizeof message, errors), nullptr);
      std::fclose(errors);
      EXPECT_EQ(code, ioerr::kAccessDenied);
      // For example "Runtime error 5: DIR.LOG: is a directory". fgets keeps the line end, so it is
      // part of the expected text.
      EXPECT_EQ(std::string(message), "Runtime error 5: " + std::string(c.name) + ": " + c.why + "\n");
    }
  }
  close(listener);
  // Nothing was created beside them: no temporary file, no file under the directory.
  std::vector<std::string> left{"DIR.LOG", "FIFO.LOG"};
  // Appended last to keep the list in name order, because comparing vectors depends on order.
  if (haveSocket) left.push_back("SOCK.LOG");
  EXPECT_EQ(d.Files(), left);
  EXPECT_TRUE(std::filesystem::is_empty(d.path() + "/DIR.LOG"));
}

}  // namespace
}  // namespace kv::platform
