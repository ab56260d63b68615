// The appending CRLF writer: whole lines, chunks, write-through, failures and the torn tail mended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/runtime_error.h"
#include "platform/text_writer.h"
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
  // Past a full chunk while a line is half written: the complete lines go, the half stays.
  while (lines * (line.size() + 2) < TextWriter::kChunk) {
    w.WriteLine(line);
    ++lines;
  }
  w.Write("half;");
  w.Write(line);
  const std::string onDisk = d.Read("K.CSV");
  ASSERT_FALSE(onDisk.empty()) << "nothing written at a full chunk";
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

// The write calls this process has made so far.
long WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

TEST(Files, ABufferedFileIsWrittenInChunksOfWholeLines) {
  TempDir d;
  const std::string text = MixedLines(20000);  // about 10 chunks
  ASSERT_GT(text.size(), 8 * TextWriter::kChunk);
  std::set<std::size_t> lineEnds{0};
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) lineEnds.insert(at + 1);
  d.Write("K.CSV", "old\r\n");
  TextWriter w;
  w.Open("K.CSV");
  const long callsBefore = WriteCalls();
  // Written in pieces that end anywhere, a line at a time and formatted in place. The file holds
  // whole lines only, and the writer never holds more than a chunk and the line that filled it.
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
    const std::size_t onDisk = std::filesystem::file_size(d.path() + "/K.CSV") - 5;
    ASSERT_TRUE(lineEnds.count(onDisk)) << "the file ends inside a line at " << onDisk;
    ASSERT_LT(at - onDisk, TextWriter::kChunk + 9000) << "held past a full chunk";
  }
  const long calls = WriteCalls() - callsBefore;
  if (callsBefore >= 0) {
    EXPECT_GE(calls, static_cast<long>(text.size() / (TextWriter::kChunk + 9000)));
    EXPECT_LE(calls, static_cast<long>(text.size() / TextWriter::kChunk));
  }
  w.Write("half;");
  w.Flush();
  EXPECT_EQ(d.Read("K.CSV"), "old\r\n" + text);
  w.Close();
  EXPECT_EQ(d.Read("K.CSV"), "old\r\n" + text + "half;");

  // Written through: one write call for each line as it is completed.
  TextWriter events;
  events.Open("E.LOG", TextWriter::Mode::WriteThrough);
  const long eventsBefore = WriteCalls();
  for (int i = 0; i < 50; ++i) {
    events.Write("dup/IP;");
    events.WriteLine(std::to_string(i) + ";");
  }
  if (eventsBefore >= 0) {
    EXPECT_EQ(WriteCalls() - eventsBefore, 50);
  }
  events.Close();
}

// Catches the run-time error of a step; 0 when there was none.
template <typename Step>
int ErrorOf(Step&& step) {
  try {
    step();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  return 0;
}

// A file size limit on this process stands for a full disk while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    if (old_.rlim_max != RLIM_INFINITY && old_.rlim_max < bytes) return;
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = old_;
    cap.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &cap) == 0;
  }
  ~FileSizeLimit() {
    if (!set_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previous_);
  }
  bool Set() const { return set_; }

 private:
  rlimit old_{};
  void (*previous_)(int) = SIG_DFL;
  bool set_ = false;
};

TEST(Files, AFailedWriteIsTheRunTimeErrorAtTheCommitThatWroteAndAgainAtClose) {
  TempDir d;
  std::FILE* errors = std::tmpfile();
  SetErrorStream(errors);
  TextWriter w;
  w.Open("FULL.CSV");
  const FileSizeLimit full(4096);  // room for the error line, not for a chunk
  if (!full.Set()) GTEST_SKIP() << "no file size limit";
  const std::string line(100, 'x');
  std::size_t written = 0;
  EXPECT_EQ(ErrorOf([&] {
              for (; written < (64u << 20); written += line.size() + 2) w.WriteLine(line);
            }),
            101);
  // The Commit that filled the first chunk wrote it, and failed.
  EXPECT_GE(written + line.size() + 2, TextWriter::kChunk);
  EXPECT_LT(written, TextWriter::kChunk + line.size() + 2);
  EXPECT_EQ(ErrorOf([&] { w.Close(); }), 101) << "Close after a failed write succeeded";
  SetErrorStream(nullptr);
  std::rewind(errors);
  char message[200] = "";
  ASSERT_NE(std::fgets(message, sizeof message, errors), nullptr);
  std::fclose(errors);
  EXPECT_EQ(std::string(message), "Runtime error 101: FULL.CSV: " + std::string(std::strerror(EFBIG)) + "\n");
  EXPECT_EQ(d.Read("FULL.CSV"), "");
}

TEST(Files, ADiskThatFillsInsideAChunkLeavesTheFileWithItsWholeLines) {
  // A file size limit stands for a full disk: the write that crosses it stores a part, the next
  // one fails.
  TempDir d;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const rlim_t limit = TextWriter::kChunk + TextWriter::kChunk / 2;
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < limit) GTEST_SKIP() << "file size limit too low";
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit cap = old;
  cap.rlim_cur = limit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
  std::FILE* errors = std::tmpfile();
  SetErrorStream(errors);
  TextWriter w;
  w.Open("K.CSV");
  const std::string line = std::string(98, 'y') + ";";
  const int code = ErrorOf([&] {
    for (int i = 0; i < 100000; ++i) w.WriteLine(line);
  });
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  SetErrorStream(nullptr);
  std::fclose(errors);
  EXPECT_EQ(code, 101);
  const std::string text = d.Read("K.CSV");
  // The first chunk is kept whole, the part of the second cut off.
  EXPECT_GT(text.size() + line.size() + 2, TextWriter::kChunk);
  EXPECT_LT(text.size(), limit);
  EXPECT_EQ(text.size() % (line.size() + 2), 0u) << "the file ends inside a line";
}

TEST(Files, AFileThatEndsInsideALineIsCutBackToItsLastWholeLineWhenOpened) {
  const std::string longTorn(20000, 'z');  // a torn line longer than a read block
  struct Case {
    const char* name;
    std::string before;
    std::string kept;
  } cases[] = {
      {"cut inside a record", "head;\r\n12;64;\r\n13;6", "head;\r\n12;64;\r\n"},
      {"cut between CR and LF", "head;\r\n12;64;\r", "head;\r\n"},
      {"a torn line longer than a block", "head;\r\n" + longTorn, "head;\r\n"},
      {"no line end at all", "abc", ""},
      {"whole lines", "head;\r\n12;64;\r\n", "head;\r\n12;64;\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    d.Write("K_MAC_1P.CSV", c.before);
    std::FILE* errors = std::tmpfile();
    SetErrorStream(errors);
    TextWriter w;
    w.Open("k_mac_1p.csv");  // found by its DOS-like name
    w.WriteLine(" ");
    w.Close();
    SetErrorStream(nullptr);
    std::rewind(errors);
    char message[200] = "";
    const bool told = std::fgets(message, sizeof message, errors) != nullptr;
    std::fclose(errors);
    EXPECT_EQ(d.Read("K_MAC_1P.CSV"), c.kept + " \r\n");
    const std::size_t dropped = c.before.size() - c.kept.size();
    if (dropped == 0) {
      EXPECT_FALSE(told) << message;
    } else {
      EXPECT_EQ(std::string(message), "k_vantel: k_mac_1p.csv: ended inside a line; cut back to its last whole line (" +
                                          std::to_string(dropped) + " bytes dropped)\n");
    }
  }
}

}  // namespace
}  // namespace kv::platform
