// The byte reader.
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
#include "support/harness.h"

namespace kv::platform {
namespace {

using test::TempDir;

// The file is read through Next once and then through Read in blocks of 1000, so both must advance
// the same position. The loop stops only at a count of 0, so a short block is accepted: after the
// first byte 199999 remain, which is 199 full blocks and one of 999.
TEST(Files, ReaderDeliversEveryByteInOrder) {
  TempDir d;
  std::string data;
  for (int i = 0; i < 200000; ++i) data.push_back(static_cast<char>(i * 7));
  d.Write("BIG.ENF", data);
  ByteReader r;
  r.Open("BIG.ENF");
  std::string back;
  std::uint8_t buf[1000];
  back.push_back(static_cast<char>(r.Next()));
  while (std::size_t n = r.Read(buf, sizeof buf)) back.append(reinterpret_cast<char*>(buf), n);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(back, data);
}

// Every byte of a file, taken as a reader of records would: lengths cycling from one byte to more
// than the buffer, single bytes, bytes looked at and then dropped, bytes taken in place (up to a
// whole buffer, across its end), the end test between.
std::string ReadInPieces(ByteReader& r, std::vector<std::uint64_t>& positions) {
  std::string back;
  // Must hold the longest Read below, 262144 + 77 = 262221 bytes.
  std::vector<std::uint8_t> buf(300000);
  // AtEnd is asked before each step, so Next is never called without a byte to give. An empty file
  // skips the loop and leaves both results empty.
  for (std::size_t i = 0; !r.AtEnd(); ++i) {
    // The long length comes up when i is a multiple of 9, and the step kind follows i % 5, so the
    // two drift against each other: i = 9 is a long Read, i = 18 a long Take. Other lengths run
    // from 1 to 2100, for example 132 at i = 1.
    const std::size_t n = (i * 7919) % 9 == 0 ? 262144 + 77 : (i * 131) % 2100 + 1;
    if (i % 5 == 0) {
      back.push_back(static_cast<char>(r.Next()));
    } else if (i % 5 == 3) {
      const std::size_t want = std::min(n, ByteReader::kBuffer);
      const std::span<const std::uint8_t> taken = r.Take(want);
      // Take may come up short only because the input has ended, not because the buffer ran out in
      // the middle.
      EXPECT_TRUE(taken.size() == want || r.AtEnd());
      back.append(reinterpret_cast<const char*>(taken.data()), taken.size());
    } else if (i % 5 == 1 && r.Peek().size() >= n) {
      back.append(reinterpret_cast<const char*>(r.Peek().data()), n);
      // With a null target Read drops the n bytes just copied out of the Peek view. The copy has
      // to come first, since the view belongs to the reader.
      EXPECT_EQ(r.Read(nullptr, n), n);
    } else {
      back.append(reinterpret_cast<char*>(buf.data()), r.Read(buf.data(), n));
    }
    positions.push_back(r.Position());
  }
  return back;
}

TEST(Files, ReaderDeliversEveryByteOfFilesOfAnySizeAndEndsExactlyAtTheEnd) {
  TempDir d;
  // Up to one buffer, just past it, and many buffers.
  constexpr std::size_t buffer = ByteReader::kBuffer;
  // The last size is 3145728 + 12345 = 3158073 bytes, so it does not end on a round block.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65536},
                                 std::size_t{65537}, buffer, buffer + 1, std::size_t{(3u << 20) + 12345}}) {
    std::string data(size, '\0');
    // The i / 251 term keeps distant blocks from looking alike. With i * 7 alone the bytes would
    // repeat every 256; here bytes 65536 apart differ by 5 or 6 modulo 256, so a swapped or
    // repeated block shows.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    d.Write("F.ENF", data);
    ByteReader r;
    r.Open("F.ENF");
    EXPECT_EQ(r.Size(), size);
    EXPECT_EQ(r.Position(), 0u);
    // Looking ahead takes nothing.
    EXPECT_EQ(r.Peek().size() > 0, size > 0) << size;
    // Position counts bytes taken by the caller, not bytes already fetched into the buffer.
    EXPECT_EQ(r.Position(), 0u);
    std::vector<std::uint64_t> positions;
    const std::string back = ReadInPieces(r, positions);
    EXPECT_TRUE(back == data) << size << " bytes: " << back.size() << " read back, or bytes out of order";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << size;
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.Position(), size);
    std::uint8_t more[4];
    // Reading on at the end gives 0 each time and must not move the position.
    EXPECT_EQ(r.Read(more, sizeof more), 0u);
    EXPECT_EQ(r.Position(), size);
    r.Close();
  }
}

TEST(Files, ReaderReadsAPipe) {
  TempDir d;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string data;
  for (int i = 0; i < 300000; ++i) data.push_back(static_cast<char>(i * 13));
  // The writer needs its own thread: a pipe holds a limited amount, and writing 300000 bytes
  // before reading any could block for good.
  std::thread writer([&] {
    for (std::size_t at = 0; at < data.size();) {
      const ssize_t n = write(fds[1], data.data() + at, std::min<std::size_t>(1000, data.size() - at));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    // The reader sees the end only when the write end is closed; otherwise its last read would
    // keep waiting.
    close(fds[1]);
  });
  ByteReader r;
  r.Open("/dev/fd/" + std::to_string(fds[0]));
  std::vector<std::uint64_t> positions;
  // A pipe delivers bytes in whatever portions have arrived, yet the Take check in ReadInPieces
  // still demands full lengths before the end.
  EXPECT_TRUE(ReadInPieces(r, positions) == data);
  EXPECT_EQ(r.Position(), data.size());
  r.Close();
  writer.join();
  close(fds[0]);
}

TEST(Files, AReadThatFailsIsTheRunTimeErrorWhereItsBytesAreDue) {
  TempDir d;
  std::filesystem::create_directory(d.path() + "/DIR.ENF");
  SetErrorStream(std::tmpfile());
  ByteReader r;
  // A directory can be opened for reading; it is the read that fails, so Open succeeds here.
  r.Open("DIR.ENF");
  EXPECT_TRUE(r.Peek().empty());  // looking ahead tells nothing yet
  std::uint8_t b[1];
  EXPECT_EQ(r.ReadQuietly(b, 1), -1);
  // Checked straight after the failing read, before another call can change errno.
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(r.Take(1).empty());
  // An empty Take alone could also mean the end of the file; Failed tells the two apart.
  EXPECT_TRUE(r.Failed());
  try {
    r.AtEnd();
    // ADD_FAILURE lets the test go on, so the error stream is still reset below; FAIL would return
    // at once.
    ADD_FAILURE() << "no error";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 100);
  }
  SetErrorStream(nullptr);
}

}  // namespace
}  // namespace kv::platform
