// The tone output: a tone of a frequency, and off.
#pragma once
#include <vector>

namespace kv::platform {

class Tone {
 public:
  virtual ~Tone() = default;
  virtual void Start(int frequency) = 0;
  virtual void Stop() = 0;
};

// No sound device: the tone is silent.
class SilentTone : public Tone {
 public:
  void Start(int) override {}
  void Stop() override {}
};

// Records what was played, for tests: a positive frequency per start, 0 per stop.
class RecordingTone : public Tone {
 public:
  void Start(int frequency) override { events.push_back(frequency); }
  void Stop() override { events.push_back(0); }
  int Starts() const {
    int n = 0;
    for (int e : events) n += e > 0;
    return n;
  }
  std::vector<int> events;
};

}  // namespace kv::platform
