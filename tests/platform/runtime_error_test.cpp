// The run-time I/O errors of opening, reading and writing files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/runtime_error.h"
#include "platform/byte_reader.h"
#include "platform/text_writer.h"
#include "support/harness.h"

namespace kv::platform {
namespace {

using test::TempDir;

TEST(Files, FailuresAreRunTimeErrorsWithDosNumbers) {
  TempDir d;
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
      w.Open("RO.CSV");
      FAIL() << "no error";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 5);
    }
  }
  if (std::filesystem::exists("/dev/full")) {
    TextWriter full;
    full.Open("/dev/full");
    full.WriteLine("lost?");
    try {
      full.Close();
      FAIL() << "a failed write was reported as success";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 101);
    }
  }
  SetErrorStream(nullptr);
}

}  // namespace
}  // namespace kv::platform
