// The run on the screen: the status line, the frame monitor, alarms, halts, debug pauses and ESC,
// as the frame loop tells them.
#pragma once
#include <cstdint>
#include <string_view>

#include "pipeline/run_observer.h"
#include "ui/program.h"

namespace kv::ui {

class RunScreen final : public pipeline::RunObserver {
 public:
  explicit RunScreen(Program& p) : p_(p) {}

  void Stage(std::string_view status, int colour) override;
  void Byte(int position, std::uint8_t byte) override;
  void Step() override;

  void HeaderStart() override;
  void HeaderByte(std::uint8_t byte) override;
  void HeaderEnd(LanKind lan) override;
  void Problem(std::string_view text) override;

  void Marks() override;
  void Alarm() override;
  void Refused(std::string_view storage) override;
  void TableError(std::string_view text) override;
  void ArpTableChanged() override;

  void TraceStart() override;
  void TraceTitle() override;
  void FrameDone() override;
  pipeline::Verdict BetweenFrames() override;
  void TraceDone() override;

 private:
  Program& p_;
};

// n seconds counted down after the cursor, " (  n)" in yellow, until a key; nothing for 0 or
// more than 61.
void Countdown(Program& p, std::uint16_t n);
// Rows 2 to 24: the frame number and every binding of ARP_Tabl in table order.
void ShowArpTable(Program& p);

}  // namespace kv::ui
