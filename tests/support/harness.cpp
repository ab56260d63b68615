// Test harness: temporary directories, in-process runs, screen reading.
#include "support/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/runtime_error.h"
#include "session/command_line.h"
#include "session/program_frame.h"

namespace kv::test {

// Lets tests run the program inside their own process and read back what it left behind. TempDir
// makes a fresh directory current, Harness::Run sends errors to a temporary file, calls RunProgram
// on the fake platform and keeps its output as strings, and the screen readers turn cells into
// text. Tests of single parts use ProgramFixture instead, with the trace list filled by hand. The
// current directory and the error stream belong to the whole process, so only one such run can be
// under way at a time.
std::string TestPlatform::Text(int column, int row, int length) const {
  std::string r = Row(row).substr(static_cast<std::size_t>(column - 1));
  if (length >= 0 && static_cast<int>(r.size()) > length) r.resize(static_cast<std::size_t>(length));
  return r;
}

std::string Trimmed(const platform::Screen& screen, int row) {
  std::string r = screen.RowText(row);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

std::string Dump(const platform::Screen& screen) {
  std::ostringstream out;
  for (int r = 1; r <= screen.Rows(); ++r) out << (r < 10 ? " " : "") << r << "|" << Trimmed(screen, r) << "\n";
  return out.str();
}

// The test:: prefix is needed: inside the class the member's name hides the free function.
std::string TestPlatform::Trimmed(int row) const { return test::Trimmed(platform.screen, row); }

std::string TestPlatform::Dump() const { return test::Dump(platform.screen); }

TempDir::TempDir() {
  char buf[4096];
  previous_ = getcwd(buf, sizeof buf) ? buf : ".";
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and tmpl then
  // holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
}

TempDir::~TempDir() {
  // Leaves the directory before removing it, so the process does not stay in a deleted one. A
  // failure is passed over because a destructor must not throw; remove_all takes an error code for
  // the same reason.
  if (chdir(previous_.c_str()) != 0) {
  }
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  Write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream f(path_ + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }

std::vector<std::string> TempDir::Files() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
  // Directory iteration has no set order, so sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// The dir member makes its directory current here and restores the previous one on destruction.
Harness::Harness() = default;
Harness::~Harness() = default;

int Harness::Run(const std::vector<std::string>& args) {
  std::FILE* err = std::tmpfile();
  // Set before the run so that errors from its start are caught too. If tmpfile failed, err is
  // null and ErrorOutput stays empty.
  platform::SetErrorStream(err);
  session::ProgramOutput out;
  const int code = session::RunProgram(platform, args, out);
  summary_ = out.summary;
  // Cleared first, so a second run without a document does not show the one before.
  document_.clear();
  if (out.document) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out.document.get())) > 0) document_.append(buf, n);
  }
  // Detached before the file is closed below, so the platform does not keep a dangling stream.
  platform::SetErrorStream(nullptr);
  errors_.clear();
  if (err) {
    // Writing left the position at the end; reading has to start from the beginning.
    std::rewind(err);
    char buf[1024];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, err)) > 0) errors_.append(buf, n);
    std::fclose(err);
  }
  return code;
}

void ListTraceFiles(Program& p, const std::vector<std::pair<std::string, bool>>& files) {
  SessionSettings& s = p.settings;
  std::size_t entry = 0;
  s.MarkedCount = 0;
  // Entries count from 1 and slot 0 is not filled: two files need a size of 3 and go into slots 1
  // and 2. The list only grows, so older entries may remain beyond TraceCount.
  if (s.TraceList.size() < files.size() + 1) s.TraceList.resize(files.size() + 1);
  for (const auto& [name, marked] : files) {
    TraceFile& f = s.TraceList[++entry];
    f.Name = name;
    f.Mark = marked ? FileState::On : FileState::Off;
    if (marked) ++s.MarkedCount;
  }
  s.TraceCount = static_cast<std::uint16_t>(entry);
}

void ListMarkedTraceFiles(Program& p, const std::vector<std::string>& files) {
  std::vector<std::pair<std::string, bool>> marked;
  for (const std::string& name : files) marked.emplace_back(name, true);
  ListTraceFiles(p, marked);
}

// The TestPlatform base is constructed first, so the platform exists when Program receives it.
ProgramFixture::ProgramFixture(const std::vector<std::string>& args) : program(std::make_unique<Program>(platform)) {
  session::ParseCommandLine(*program, args);
}

std::string ReadPath(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Masked(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    // getline removes the LF but keeps the CR, so the replacement brings its own CR and the loop
    // adds the LF. A last line without LF gains one.
    if (line.rfind("Report started: ", 0) == 0) line = "Report started: <stamp>\r";
    out += line + "\n";
  }
  return out;
}

}  // namespace kv::test
