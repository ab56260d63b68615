// An observer of a run that records what every stage tells it, as a list of events, for tests
// of the decoders, the table steps and the frame loop without a program, keyboard or screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/address_text.h"
#include "pipeline/run_observer.h"

namespace kv::test {

class RecordingObserver final : public pipeline::RunObserver {
 public:
  // Every event in order: "stage <text>" (colour 11) or "stage/<colour> <text>", "byte <position>
  // <HH>", "step", "marks", "alarm", "refused <storage>", "table-error <text>", "arp-changed",
  // "header-start", "header-byte <HH>", "header-end <ETH|TOK|?>", "problem <text>", "trace-start",
  // "title", "frame-done", "between", "trace-done".
  std::vector<std::string> events;
  // Between frames the observer answers "stop" from this frame number on (0: never).
  std::int32_t stopAtFrame = 0;
  std::int32_t frameNumber = 0;  // counted from the "frame-done" events

  void Stage(std::string_view status, int colour = 11) override {
    events.push_back((colour == 11 ? std::string("stage ") : "stage/" + std::to_string(colour) + " ") +
                     std::string(status));
  }
  void Byte(int position, std::uint8_t byte) override {
    events.push_back("byte " + std::to_string(position) + " " + HexByte(byte));
  }
  void Step() override { events.push_back("step"); }

  void HeaderStart() override { events.push_back("header-start"); }
  void HeaderByte(std::uint8_t byte) override { events.push_back("header-byte " + HexByte(byte)); }
  void HeaderEnd(LanKind lan) override { events.push_back("header-end " + std::string(LanKindText(lan))); }
  void Problem(std::string_view text) override { events.push_back("problem " + std::string(text)); }

  void Marks() override { events.push_back("marks"); }
  void Alarm() override { events.push_back("alarm"); }
  void Refused(std::string_view storage) override { events.push_back("refused " + std::string(storage)); }
  void TableError(std::string_view text) override { events.push_back("table-error " + std::string(text)); }
  void ArpTableChanged() override { events.push_back("arp-changed"); }

  void TraceStart() override { events.push_back("trace-start"); }
  void TraceTitle() override { events.push_back("title"); }
  void FrameDone() override {
    ++frameNumber;
    events.push_back("frame-done");
  }
  pipeline::Verdict BetweenFrames() override {
    events.push_back("between");
    return stopAtFrame != 0 && frameNumber >= stopAtFrame ? pipeline::Verdict::Stop : pipeline::Verdict::GoOn;
  }
  void TraceDone() override { events.push_back("trace-done"); }

  // The texts of the "stage" events, in order, without the colour.
  std::vector<std::string> Stages() const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.rfind("stage", 0) == 0) out.push_back(e.substr(e.find(' ') + 1));
    return out;
  }
  // The last stage text, or "" when there was none.
  std::string LastStage() const {
    const std::vector<std::string> s = Stages();
    return s.empty() ? std::string() : s.back();
  }
  // The events of a kind ("byte", "step", ...), whole.
  std::vector<std::string> Of(std::string_view kind) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e == kind || e.rfind(std::string(kind) + " ", 0) == 0) out.push_back(e);
    return out;
  }
  // The events since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

}  // namespace kv::test
