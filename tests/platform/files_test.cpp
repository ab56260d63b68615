// Directory search, name resolution, the appending CRLF writer and the run-time I/O errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/harness.h"

namespace kv::platform {
namespace {

using test::TempDir;

std::vector<std::string> Names(const std::string& pattern) {
  std::vector<std::string> out;
  for (const DirEntry& e : FindFiles(pattern)) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Files, SearchMatchesLikeDosAndFindsOrdinaryVisibleFilesOnly) {
  TempDir d;
  for (const char* n : {"TCP_IP.ENF", "ring.trf", "Mixed.Enf", "notes.enx", ".hidden.enf", "README"}) d.Write(n, "x");
  std::filesystem::create_directory(d.path() + "/DIR.ENF");
  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.ENF", {"Mixed.Enf", "TCP_IP.ENF"}},
      {"*.trf", {"ring.trf"}},
      {"tcp_ip.enf", {"TCP_IP.ENF"}},  // another letter case still finds the file
      {"TCP?IP.*", {"TCP_IP.ENF"}},
      {"*", {"Mixed.Enf", "README", "TCP_IP.ENF", "notes.enx", "ring.trf"}},
      {"*.*", {"Mixed.Enf", "README", "TCP_IP.ENF", "notes.enx", "ring.trf"}},
      {"READ*.*", {"README"}},
      {"*.E*", {"Mixed.Enf", "TCP_IP.ENF", "notes.enx"}},
      {"missing.enf", {}},
      {"DIR.ENF", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.pattern), c.names) << c.pattern;
  EXPECT_EQ(FindFiles("TCP_IP.ENF").front().size, 1u);
}

TEST(Files, ExactNameWinsOverOtherLetterCase) {
  TempDir d;
  d.Write("a.enf", "1");
  d.Write("A.ENF", "22");
  EXPECT_EQ(ResolveName("A.ENF"), "A.ENF");
  EXPECT_EQ(ResolveName("a.enf"), "a.enf");
  d.Write("Only.Trf", "3");
  EXPECT_EQ(ResolveName("ONLY.TRF"), "Only.Trf");
  EXPECT_EQ(ResolveName("none.trf"), "none.trf");
}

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

}  // namespace
}  // namespace kv::platform
