// tmux driver for end-to-end tests.
#include "support/tmux.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kv::test {
namespace {

// Runs a command in a detached tmux session, types keys into it and reads its screen as text, all
// through tmux commands given to the shell. Each session has a tmux server of its own, named like
// the session. Walk sets the pace: it waits until the program sleeps, captures the screen, sends
// the keys and polls until the screen has changed and shows the expected text. The program and its
// sleep are found under /proc, which ties this to Linux.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Collects standard output; if the command cannot be started the result is empty, just as for a
// command that prints nothing.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

int g_counter = 0;

// Gives "" when the file cannot be opened, as happens when a process ends between being listed and
// being read.
std::string FirstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

// The parent of a process, from /proc/PID/stat (its fourth field, after the name in parentheses).
int ParentOf(const std::string& pid) {
  const std::string stat = FirstLine("/proc/" + pid + "/stat");
  // The name may itself contain parentheses, so the last one is taken: "7 (a) b) S 3" leaves " S
  // 3", and the parent is 3.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  int parent = 0;
  rest >> state >> parent;
  return parent;
}

bool AnyRowHas(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

// Its kernel wait channel, or else its system call.
bool AsleepInAWait(int pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  if (FirstLine(dir + "/wchan").find("nanosleep") != std::string::npos) return true;
  // The file begins with the number of the system call. For a process on the CPU it says
  // "running", which does not parse as a number and matches neither call below.
  std::istringstream call(FirstLine(dir + "/syscall"));
  long number = -1;
  call >> number;
  // A C library may carry out a sleep through either of the two calls.
  return number == SYS_clock_nanosleep || number == SYS_nanosleep;
}

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(int columns, int rows, const std::string& dir, const std::string& command) {
  // The process id separates test programs running side by side, the counter the sessions within
  // one.
  name_ = "kvtest" + std::to_string(getpid()) + "_" + std::to_string(++g_counter);
  const std::string cmd = "tmux -L " + name_ + " new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " +
                          std::to_string(rows) + " -c " + Quote(dir) + " " + Quote(command);
  std::system(cmd.c_str());
  // Keeps the pane after its command has ended, so that the last screen can still be captured.
  std::system(("tmux -L " + name_ + " set-option -t " + name_ + " remain-on-exit on >/dev/null 2>&1").c_str());
}

// Ending the server ends the session too, and touches no other session because the server is not
// shared.
TmuxSession::~TmuxSession() { std::system(("tmux -L " + name_ + " kill-server >/dev/null 2>&1").c_str()); }

void TmuxSession::Send(const std::string& keys, bool literal) {
  // With -l tmux types the text as it is; without it a word such as "Enter" is taken as a key
  // name.
  std::system(("tmux -L " + name_ + " send-keys -t " + name_ + (literal ? " -l " : " ") + Quote(keys)).c_str());
}

std::vector<std::string> TmuxSession::Capture() const {
  std::istringstream in(Output("tmux -L " + name_ + " capture-pane -p -t " + name_));
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

bool TmuxSession::WaitFor(const std::string& text, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (AnyRowHas(Capture(), text)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int TmuxSession::ProgramPid() const {
  std::istringstream in(Output("tmux -L " + name_ + " display-message -p -t " + name_ + " '#{pane_pid}'"));
  int pane = 0;
  in >> pane;
  // No usable answer from tmux leaves pane at 0.
  if (pane <= 0) return 0;
  // The pane's command itself, or a child of the shell that the pane runs.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    // Only names made of digits are processes, which also lets stoi below parse them.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (FirstLine(e.path().string() + "/comm") != "k_vantel") continue;
    if (std::stoi(pid) == pane || ParentOf(pid) == pane) return std::stoi(pid);
  }
  return 0;
}

bool TmuxSession::WaitUntilWaiting(double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // Looked up anew in each round, as the program may not have started yet or may have ended.
    const int pid = ProgramPid();
    // A wait sleeps 5 ms at a time; looked at more often than that, it is seen within a few looks.
    for (int look = 0; pid > 0 && look < 200; ++look) {
      if (AsleepInAWait(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Walk(TmuxSession& s, const std::vector<TmuxStep>& steps) {
  for (const TmuxStep& step : steps) {
    if (!s.WaitUntilWaiting()) return "the program waiting for the key " + step.keys;
    // Taken after the program has begun to wait and before the key is sent, so a difference from
    // it can be put down to the key.
    const std::vector<std::string> before = s.Capture();
    s.Send(step.keys, step.literal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(step.seconds);
    for (;;) {
      const std::vector<std::string> now = s.Capture();
      // The text alone is not enough: if it already stood on the screen, the step would end before
      // the key had any effect.
      if (now != before && AnyRowHas(now, step.shows)) break;
      if (std::chrono::steady_clock::now() > end) return step.shows;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return "";
}

std::vector<TmuxStep> ExitFromTheMenu() {
  return {{"Escape", "Exit (Y/N) ?"}, {"y", "Contact your dealer", true}, {"Enter", "EXIT=1"}};
}

// Captures the screen anew, so it may differ from what an earlier wait saw.
std::string TmuxSession::Dump() const {
  std::string out;
  for (const std::string& r : Capture()) out += r + "\n";
  return out;
}

}  // namespace kv::test
