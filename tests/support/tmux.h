// Drives the real k_vantel binary in a detached tmux session and reads its screen.
#pragma once
#include <string>
#include <vector>

namespace kv::test {

bool TmuxAvailable();

// Whether the process is asleep in nanosleep, as the program is in every wait between its looks
// at the keyboard (and nowhere else while it runs).
bool AsleepInAWait(int pid);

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
  // Waits up to `seconds` until the program (k_vantel started by the session's command) is seen
  // asleep in a wait: every wait for a key sleeps between its looks at the keyboard, and the
  // program empties the keyboard before it begins to wait, never while it waits. Seen after the
  // screen showed the state that waits, a key sent then is the one that wait reads.
  bool WaitUntilWaiting(double seconds = 10) const;
  std::string Dump() const;

 private:
  // The program's process id; 0 while none runs.
  int ProgramPid() const;
  std::string name_;
};

// One step of a walk through the program: keys to send, then a text that the screen then shows.
struct TmuxStep {
  std::string keys;
  std::string shows;
  bool literal = false;
  double seconds = 10;
};

// Sends each step's keys once the program waits for them (see WaitUntilWaiting) and waits until
// the screen has changed and shows the step's text. Returns what went wrong at the first step
// that did not end so (the text that did not show), or "" when every one did.
std::string Walk(TmuxSession& s, const std::vector<TmuxStep>& steps);

// From the main menu: ESC, Y to the exit question, a key at the end screen; the shell that
// started the program then prints "EXIT=1".
std::vector<TmuxStep> ExitFromTheMenu();

}  // namespace kv::test
