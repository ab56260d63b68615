// Directory search with DOS-like wildcards and letter case.
#include "platform/dir_search.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime_error.h"

namespace kv::platform {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool HasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The directory keeps its slash: "traces/a.trc" gives "traces/" and "a.trc". A name without a
// slash gives the directory ".", which Join recognises and leaves out again.
void SplitPath(std::string_view pattern, std::string& dir, std::string& base) {
  const auto slash = pattern.rfind('/');
  if (slash == std::string_view::npos) {
    dir.assign(1, '.');
    base = std::string(pattern);
  } else {
    dir = std::string(pattern.substr(0, slash + 1));
    base = std::string(pattern.substr(slash + 1));
  }
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "." ? name : dir + name;
}

}  // namespace

bool WildcardMatch(std::string_view p, std::string_view n) {
  // As in DOS, "NAME.*" also finds a name without an extension ("*.*" finds every file).
  if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos &&
      WildcardMatch(p.substr(0, p.size() - 2), n))
    return true;
  // Iterative '*' matching with backtracking to the last star; case-insensitive.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || Upper(p[pi]) == Upper(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      // The star first stands for nothing; its place and the name's position are kept for a later
      // retry.
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character. For "*ab" against "aab", the "b"
      // fails at the second "a", so matching restarts there with the star holding the first "a",
      // and succeeds.
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Only stars may be left over: "ab*" matches "ab", but "ab?" does not, as "?" needs a character.
  return pi == p.size();
}

// The date goes in the upper 16 bits and the local time in the lower, with seconds in steps of
// two. 5 March 1997, 14:07:09 gives year 17, so date 0x2265, time 0x70E4 and the result
// 0x226570E4.
std::uint32_t PackDosTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900 - 1980;
  // A year before 1980 would be negative and spoil the year bits, so it counts as 1980.
  if (year < 0) year = 0;
  const std::uint32_t date = (static_cast<std::uint32_t>(year & 0x7F) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  const std::uint32_t time = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  return (date << 16) | time;
}

// Files come in the order the directory gives them, unsorted. A missing directory or a pattern
// ending in a slash gives an empty list.
std::vector<DirEntry> FindFiles(std::string_view pattern) {
  std::vector<DirEntry> out;
  std::string dir, base;
  SplitPath(pattern, dir, base);
  if (base.empty()) return out;
  const bool wild = HasWildcards(base);
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  std::vector<DirEntry> caseMatches;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Leaves out "." and ".." together with every other name that starts with a dot.
    if (name.empty() || name[0] == '.') continue;
    if (!WildcardMatch(base, name)) continue;
    struct stat st{};
    // stat follows symbolic links, so a link to a regular file is found too.
    if (stat(Join(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    DirEntry entry{name, static_cast<std::uint64_t>(st.st_size), st.st_mtime, PackDosTime(st.st_mtime)};
    if (!wild && name != base)
      caseMatches.push_back(entry);
    else
      out.push_back(entry);
  }
  closedir(d);
  // An exact name finds itself first; only without it does a name in another letter case count.
  if (!wild && out.empty() && !caseMatches.empty()) out.push_back(caseMatches.front());
  return out;
}

bool FileExists(std::string_view pattern) {
  // An exact name that is there needs no directory scan (a command line may name thousands).
  std::string dir, base;
  SplitPath(pattern, dir, base);
  struct stat st{};
  // Names starting with a dot are kept from this shortcut because FindFiles skips them; both ways
  // thus give the same answer.
  if (!base.empty() && base[0] != '.' && !HasWildcards(base) && stat(std::string(pattern).c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    return true;
  return !FindFiles(pattern).empty();
}

std::string WorkingDirectory() {
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    // ERANGE means that the path does not fit, so the buffer doubles and the call is repeated; any
    // other failure gives ".".
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string ResolveName(std::string_view name) {
  if (HasWildcards(name)) {
    // A wildcard name opens the first file that it matches, as DOS does.
    auto found = FindFiles(name);
    if (!found.empty()) {
      std::string dir, base;
      SplitPath(name, dir, base);
      return Join(dir, found.front().name);
    }
    return std::string(name);
  }
  struct stat st{};
  // Anything that exists under the exact name is taken as it is, a pipe or device included; the
  // search below finds only regular files.
  if (stat(std::string(name).c_str(), &st) == 0) return std::string(name);
  auto found = FindFiles(name);
  // An unmatched name is returned unchanged, so that opening it fails under the name the caller
  // gave.
  if (found.empty()) return std::string(name);
  std::string dir, base;
  SplitPath(name, dir, base);
  return Join(dir, found.front().name);
}

bool IsRegularFile(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

// Returns 0 for a file that cannot be opened, is not regular or is empty. `size` is written only
// for a regular file, so the caller should set it beforehand.
std::size_t ReadFileStart(const std::string& name, std::span<std::uint8_t> into, std::uint64_t* size) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the file type can be
  // checked only after that.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  std::size_t got = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    // One read may bring fewer bytes than asked, so it goes on until the span is full, the file
    // ends or a read fails.
    while (got < into.size()) {
      const ssize_t n = ::read(fd, into.data() + got, into.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  return got;
}

}  // namespace kv::platform
