// Drives the real k_vantel binary in a detached tmux session and reads its screen.
#pragma once
#include <string>
#include <vector>

namespace kv::test {

bool TmuxAvailable();

class TmuxSession {
 public:
  // Starts `command` in a new detached session of the given size, in directory `dir`.
  TmuxSession(int columns, int rows, const std::string& dir, const std::string& command);
  ~TmuxSession();
  // Keys in tmux send-keys notation ("Enter", "Escape", "Down", "F1", or literal text with literal=true).
  void Send(const std::string& keys, bool literal = false);
  // The visible screen, one string per row.
  std::vector<std::string> Capture() const;
  // Waits up to `seconds` until some row contains `text`; returns whether it appeared.
  bool WaitFor(const std::string& text, double seconds = 10) const;
  std::string Dump() const;

 private:
  std::string name_;
};

}  // namespace kv::test
