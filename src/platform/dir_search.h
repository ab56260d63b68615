// DOS-like directory search: wildcards, letter case, the working directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

struct DirEntry {
  std::string name;
  std::uint64_t size = 0;
  std::time_t modified = 0;
  std::uint32_t packedTime = 0;  // DOS packed date and time, local time
};

// Ordinary files of the directory whose names match the pattern; '*' and '?' match as in DOS,
// letter case is ignored. A pattern without wildcards that names a file exactly finds that file
// only. Names starting with a dot are hidden and never found. Directory order is kept.
// A pattern may have a directory part ("dir/name").
std::vector<DirEntry> FindFiles(std::string_view pattern);
bool FileExists(std::string_view pattern);
// The current directory, whole.
std::string WorkingDirectory();
// The name to open for a file name written by the user: the name itself when such a file exists,
// else the one file that differs only in letter case, else the name unchanged.
std::string ResolveName(std::string_view name);
// Whether the name is an existing ordinary file: only such a file is opened to look at its first
// bytes, since opening a FIFO or a device may wait for ever.
bool IsRegularFile(const std::string& name);
// The first bytes of an ordinary file, read into `into` (at most its size), and the file's size;
// opened so that no open can wait. 0 bytes for a file of another kind or one that cannot be read.
std::size_t ReadFileStart(const std::string& name, std::span<std::uint8_t> into, std::uint64_t* size = nullptr);
// Whether anything of that name is there: a file of any kind, a directory, a FIFO, a device.
bool PathExists(const std::string& name);
bool WildcardMatch(std::string_view pattern, std::string_view name);
std::uint32_t PackDosTime(std::time_t t);

}  // namespace kv::platform
