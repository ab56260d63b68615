// tmux driver for end-to-end tests.
#include "support/tmux.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kv::test {
namespace {

// Runs a program inside a tmux server of its own and drives it through shell commands. A session
// uses its name as both socket and session name; keys go in with send-keys, the screen comes back
// from capture-pane through a pipe, and waiting means polling that screen. Directory, command and
// keys are single-quoted for the shell, where an inner quote closes the string, adds an escaped
// quote and reopens it: a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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

// Raised for each session, so that two sessions of one process differ in name; the process id in
// the name keeps concurrent test processes apart.
int g_counter = 0;

}  // namespace

bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

TmuxSession::TmuxSession(int columns, int rows, const std::string& dir, const std::string& command) {
  name_ = "kvtest" + std::to_string(getpid()) + "_" + std::to_string(++g_counter);
  const std::string cmd = "tmux -L " + name_ + " new-session -d -s " + name_ + " -x " + std::to_string(columns) + " -y " +
                          std::to_string(rows) + " -c " + Quote(dir) + " " + Quote(command);
  std::system(cmd.c_str());
  // With remain-on-exit the pane outlives its command, so the last output can still be captured.
  std::system(("tmux -L " + name_ + " set-option -t " + name_ + " remain-on-exit on >/dev/null 2>&1").c_str());
}

TmuxSession::~TmuxSession() { std::system(("tmux -L " + name_ + " kill-server >/dev/null 2>&1").c_str()); }

void TmuxSession::Send(const std::string& keys, bool literal) {
  // With -l tmux types the text as it is: "Enter" would arrive as five letters, not as the key.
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
  // The clock is checked before each capture, so zero seconds never reads the screen.
  while (std::chrono::steady_clock::now() < end) {
    for (const std::string& row : Capture())
      if (row.find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string Walk(TmuxSession& s, const std::vector<TmuxStep>& steps) {
  for (const TmuxStep& step : steps) {
    Settle();
    s.Send(step.keys, step.literal);
    // Stops here because later keys would reach a screen they were not meant for.
    if (!s.WaitFor(step.shows, step.seconds)) return step.shows;
  }
  return "";
}

std::vector<TmuxStep> ExitFromTheMenu() {
  return {{"Escape", "Exit (Y/N) ?"}, {"y", "Contact your dealer", true}, {"Enter", "EXIT=1"}};
}

std::string TmuxSession::Dump() const {
  std::string out;
  for (const std::string& r : Capture()) out += r + "\n";
  return out;
}

}  // namespace kv::test
