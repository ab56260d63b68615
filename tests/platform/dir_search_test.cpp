// Directory search and name resolution.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/dir_search.h"
#include "support/harness.h"

namespace kv::platform {
namespace {

using test::TempDir;

std::vector<std::string> Names(const std::string& pattern) {
  std::vector<std::string> out;
  for (const DirEntry& e : FindFiles(pattern)) out.push_back(e.name);
  // Directory order is not defined, so the names are sorted. Comparison is by byte, capitals
  // before small letters, and the expected lists must follow that: README comes before notes.enx.
  std::sort(out.begin(), out.end());
  return out;
}

// As in DOS, a pattern ending in .* also matches a name without a dot, so *.* finds README. The
// hidden file and the directory DIR.ENF are left out even where the pattern fits them.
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
  // Both spellings exist side by side, which needs a file system that tells letter case apart.
  // Each must resolve to itself, whichever the directory lists first.
  d.Write("A.ENF", "22");
  EXPECT_EQ(ResolveName("A.ENF"), "A.ENF");
  EXPECT_EQ(ResolveName("a.enf"), "a.enf");
  d.Write("Only.Trf", "3");
  EXPECT_EQ(ResolveName("ONLY.TRF"), "Only.Trf");
  // A name with no match comes back unchanged, not empty.
  EXPECT_EQ(ResolveName("none.trf"), "none.trf");
}

}  // namespace
}  // namespace kv::platform
