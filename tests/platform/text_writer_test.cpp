// The appending CRLF writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/runtime_error.h"
#include "platform/text_writer.h"
#include "platform/write_behind.h"
#include "support/harness.h"

namespace kv::platform {
namespace {

using test::TempDir;

TEST(Files, WriterAppendsCrLfLinesAndNeverTruncates) {
  TempDir d;
  d.Write("K.LOG", "old\r\n");
  {
    TextWriter w;
    w.Open("K.LOG");
    w.WriteLine("new;");
    w.Write("\x82");  // code page 437 bytes pass unchanged
    w.Close();
  }
  EXPECT_EQ(d.Read("K.LOG"), "old\r\nnew;\r\n\x82");
}

TEST(Files, WriterHandsOnlyWholeLinesToTheSystem) {
  TempDir d;
  const std::string line(70, 'x');
  TextWriter w;
  w.Open("K.CSV");
  std::size_t lines = 0;
  // Past the 64 KiB buffer while a line is half written: the complete lines go, the half stays.
  while (lines * (line.size() + 2) < (1 << 16)) {
    w.WriteLine(line);
    ++lines;
  }
  w.Write("half;");
  w.Write(line);
  w.WaitForWrites();  // the background writer has the lines handed over
  const std::string onDisk = d.Read("K.CSV");
  ASSERT_FALSE(onDisk.empty()) << "nothing handed over at 64 KiB";
  EXPECT_EQ(onDisk.substr(onDisk.size() - 2), "\r\n");
  EXPECT_EQ(onDisk.size() % (line.size() + 2), 0u);
  w.EndLine();
  w.Close();
  EXPECT_EQ(d.Read("K.CSV").size(), (lines + 1) * (line.size() + 2) + 5);

  // Write-through: each line is on disk as soon as it is complete, and only then.
  TextWriter events;
  events.Open("E.LOG", TextWriter::Mode::WriteThrough);
  events.Write("dup/IP;");
  EXPECT_EQ(d.Read("E.LOG"), "");
  events.EndLine();
  EXPECT_EQ(d.Read("E.LOG"), "dup/IP;\r\n");
  events.WriteLine("dup/MAC;");
  EXPECT_EQ(d.Read("E.LOG"), "dup/IP;\r\ndup/MAC;\r\n");

  // A writer that goes while open (the program ends by ESC or an error) keeps its whole lines.
  {
    TextWriter gone;
    gone.Open("G.CSV");
    gone.WriteLine("kept;");
    gone.Write("cut;");
  }
  EXPECT_EQ(d.Read("G.CSV"), "kept;\r\n");
}

// Lines of many lengths, from empty to longer than a page, the same for every run.
std::string MixedLines(std::size_t lines) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t length = (i * 7919) % 97 == 0 ? 5000 + i % 3000 : (i * 131) % 230;
    for (std::size_t k = 0; k < length; ++k) text.push_back(static_cast<char>('a' + (i + k) % 26));
    text += ";\r\n";
  }
  return text;
}

TEST(Files, BackgroundWriterWritesTheLinesAsGivenAndFlushAndCloseWaitForThem) {
  TempDir d;
  const std::string text = MixedLines(20000);  // about 40 buffers
  ASSERT_GT(text.size(), 40u << 16);
  d.Write("K.CSV", "old\r\n");
  TextWriter w;
  w.Open("K.CSV");
  // Written in pieces that end anywhere, a line at a time and formatted in place.
  std::size_t at = 0;
  for (std::size_t piece = 1; at < text.size(); piece = piece * 3 % 1021 + 1) {
    const std::size_t n = std::min(piece, text.size() - at);
    if (piece % 2 == 0) {
      w.Write(std::string_view(text).substr(at, n));
    } else {
      char* room = w.Reserve(n);
      std::memcpy(room, text.data() + at, n);
      w.Commit(room + n);
    }
    at += n;
  }
  w.Write("half;");
  w.Flush();
  EXPECT_EQ(d.Read("K.CSV"), "old\r\n" + text);
  w.Close();
  EXPECT_EQ(d.Read("K.CSV"), "old\r\n" + text + "half;");
}

TEST(Files, ABurstWritesItsFirstBuffersAtOnceAndTheRestBehind) {
  TempDir d;
  const std::string text = MixedLines(20000);  // about 40 buffers: written here, then behind
  TextWriter w;
  w.Open("S.CSV", TextWriter::Mode::Burst);
  std::size_t at = 0;
  // The lines that fill the first buffer are on the disk when the Commit that filled it returns.
  while (d.Read("S.CSV").empty()) {
    ASSERT_LT(at, std::size_t{1} << 17) << "the first full buffer was not written at once";
    const std::size_t end = text.find('\n', at) + 1;
    w.Write(std::string_view(text).substr(at, end - at));
    at = end;
  }
  EXPECT_GE(at, std::size_t{1} << 16);
  EXPECT_EQ(d.Read("S.CSV"), text.substr(0, at));
  w.Write(std::string_view(text).substr(at));
  w.Write("half;");
  w.Close();
  EXPECT_EQ(d.Read("S.CSV"), text + "half;");

  // A burst's failed write is the run-time error at the Commit that wrote.
  if (!std::filesystem::exists("/dev/full")) return;
  std::FILE* errors = std::tmpfile();
  SetErrorStream(errors);
  TextWriter full;
  full.Open("/dev/full", TextWriter::Mode::Burst);
  const std::string line(100, 'x');
  std::size_t written = 0;
  int code = 0;
  try {
    for (; written < (1u << 20); written += line.size() + 2) full.WriteLine(line);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  SetErrorStream(nullptr);
  std::fclose(errors);
  EXPECT_EQ(code, 101);
  EXPECT_LT(written, (1u << 16) + line.size() + 2);
}

TEST(Files, APageBoundaryInsideAWriteLiesInsideItsFirstLine) {
  const std::string text = MixedLines(300);
  struct Case {
    const char* name;
    std::uint64_t offset;  // where the file ends when the writes start
    std::string bytes;
  } cases[] = {
      {"at a page start", 0, text},
      {"inside a page", 4000, text},
      {"a last line without its end", 123, text + "no end"},
      {"one line over three pages", 100, std::string(9000, 'x') + "\r\n"},
  };
  for (const Case& c : cases) {
    // A packet socket keeps each write apart.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    const int big = 1 << 20;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    std::vector<std::string> writes;
    std::thread reader([&] {
      std::vector<char> buf(1 << 16);
      for (ssize_t n; (n = recv(fds[1], buf.data(), buf.size(), 0)) > 0;) writes.emplace_back(buf.data(), n);
    });
    AppendTarget file{fds[0], c.offset};
    EXPECT_EQ(WriteInPages(file, c.bytes.data(), c.bytes.size()), 0) << c.name;
    close(fds[0]);
    reader.join();
    close(fds[1]);
    EXPECT_EQ(file.offset, c.offset + c.bytes.size()) << c.name;
    std::string joined;
    std::uint64_t offset = c.offset;
    for (const std::string& w : writes) {
      // A kill can stop a write at a page boundary: every boundary inside a write lies inside
      // its first line, so the only cut left inside a line is that line's, at a boundary.
      const std::uint64_t lastBoundary = (offset + w.size() - 1) / 4096 * 4096;
      if (lastBoundary > offset) {
        const std::size_t firstEnd = w.find('\n');
        EXPECT_TRUE(firstEnd == std::string::npos || offset + firstEnd >= lastBoundary)
            << c.name << ": a write of " << w.size() << " bytes at " << offset;
      }
      joined += w;
      offset += w.size();
    }
    EXPECT_EQ(joined, c.bytes) << c.name;
    // About one write per page: the system is called no more often than the pages need.
    const std::uint64_t pages = (c.offset + c.bytes.size() + 4095) / 4096 - c.offset / 4096;
    EXPECT_LE(writes.size(), pages + 1) << c.name;
  }
}

TEST(Files, AFailedBackgroundWriteIsTheRunTimeErrorAtTheWritersNextStep) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::FILE* errors = std::tmpfile();
  SetErrorStream(errors);
  TextWriter w;
  w.Open("/dev/full");
  const std::string line(100, 'x');
  int code = 0;
  std::size_t written = 0;
  try {
    // The first full buffer goes to the writer thread; its failure comes back at a later Commit.
    for (; written < (64u << 20); written += line.size()) w.WriteLine(line);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 101);
  EXPECT_GE(written, 1u << 16);
  // Close tells it again, and nothing more is written.
  try {
    w.Close();
    ADD_FAILURE() << "Close after a failed write succeeded";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 101);
  }
  SetErrorStream(nullptr);
  std::rewind(errors);
  char message[200] = "";
  ASSERT_NE(std::fgets(message, sizeof message, errors), nullptr);
  std::fclose(errors);
  EXPECT_EQ(std::string(message), "Runtime error 101: /dev/full: " + std::string(std::strerror(ENOSPC)) + "\n");
}

}  // namespace
}  // namespace kv::platform
