// Drives the real k_vantel binary in a detached tmux session and reads its screen.
#pragma once
#include <string>
#include <vector>

namespace kv::test {

bool TmuxAvailable();

// A short pause once the screen shows a state, so that the program is waiting for its next key
// (and has emptied the keyboard) before the key is sent.
void Settle();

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

// One step of a walk through the program: keys to send, then a text that the screen then shows.
struct TmuxStep {
  std::string keys;
  std::string shows;
  bool literal = false;
  double seconds = 10;
};

// Sends each step's keys once the program waits for them (see Settle) and waits for its text.
// Returns the text of the first step that did not show, or "" when every one did.
std::string Walk(TmuxSession& s, const std::vector<TmuxStep>& steps);

// From the main menu: ESC, Y to the exit question, a key at the end screen; the shell that
// started the program then prints "EXIT=1".
std::vector<TmuxStep> ExitFromTheMenu();

}  // namespace kv::test
