// What a stage of the frame's road tells whoever watches it: the screen, or a test's recorder.
#pragma once
#include <cstdint>
#include <string_view>

namespace kv {

class Probe {
 public:
  // The stage's status text, in a colour of the screen's palette.
  virtual void Stage(std::string_view status, int colour = 11) = 0;
  // Debug mode: the byte at a frame position under decoding.
  virtual void Byte(int position, std::uint8_t byte) = 0;
  // After every byte or octet: the debug ESC check.
  virtual void Step() = 0;
  // Whether Byte and Step are wanted for every byte (debug mode); asked once per walk, so a walk
  // nobody watches byte by byte calls neither.
  bool EveryByte() const { return everyByte_; }
  // Whether a stage text that only marks the way through a frame can be seen before the next one
  // replaces it. Texts that announce an event, a wait or the frame's end are sent regardless.
  bool Watching() const { return watching_; }

 protected:
  ~Probe() = default;
  // The watcher tells what it wants, and again whenever that changes; until then it wants both.
  // The answers are plain values because every stage asks them.
  void Wants(bool everyByte, bool watching) {
    everyByte_ = everyByte;
    watching_ = watching;
  }

 private:
  bool everyByte_ = true;
  bool watching_ = true;
};

// A stage text that only marks the way through a frame: not even sent when nobody can see it.
inline void Passing(Probe& probe, std::string_view status) {
  if (probe.Watching()) probe.Stage(status);
}

// A probe that ignores everything, for callers that watch nothing: it wants no byte and no
// passing text.
class SilentProbe final : public Probe {
 public:
  SilentProbe() { Wants(false, false); }
  void Stage(std::string_view, int) override {}
  void Byte(int, std::uint8_t) override {}
  void Step() override {}
};

}  // namespace kv
