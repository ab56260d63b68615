// The frame loop told to an observer: the order of its events, a stop between frames, and in
// debug mode the very sequence of status lines and byte displays the screen shows at its pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pipeline/frame_loop.h"
#include "support/harness.h"
#include "support/recording_observer.h"
#include "reports/report_test_support.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

const std::string kTraces = std::string(KV_BUILD_DIR) + "/samples/traces";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The status row as StatusLine and ShowByte leave it, worked out from the stages alone, and kept
// at every point where debug mode pauses: after each stage text, each byte shown, the decoded
// frame view and the file header display.
class DisplayModel final : public pipeline::RunObserver {
 public:
  explicit DisplayModel(const FrameRecord& f) : frame_(f) {}
  std::vector<std::string> rows;

  void Stage(std::string_view status, int) override {
    row_ = " [" + std::to_string(frame_.FrameNumber) + "] " + std::string(status);
    if (row_.size() > 79) row_.resize(79);
    Pause();
  }
  void Byte(int position, std::uint8_t byte) override {
    row_.resize(64, ' ');
    row_ += "Byte: " + std::string(position < 10 ? " " : "") + std::to_string(position) + " (0x" + HexByte(byte) + ")";
    Pause();
  }
  void Step() override {}
  void HeaderStart() override {}
  void HeaderByte(std::uint8_t) override {}
  void HeaderEnd(LanKind) override { Pause(); }
  void Problem(std::string_view) override {}
  void Marks() override {
    row_.resize(74, ' ');
    row_ += "!!";
  }
  void Alarm() override {}
  void Refused(std::string_view) override {}
  void TableError(std::string_view) override {}
  void ArpTableChanged() override {}
  void TraceStart() override {}
  void TraceTitle() override {}
  void FrameDone() override { Pause(); }
  pipeline::Verdict BetweenFrames() override { return pipeline::Verdict::GoOn; }
  void TraceDone() override {}

 private:
  void Pause() {
    std::string r = row_;
    while (!r.empty() && r.back() == ' ') r.pop_back();
    rows.push_back(r);
  }
  const FrameRecord& frame_;
  std::string row_;
};

// Debug mode with a delay longer than any countdown: every status text, byte display and view
// pauses; a probe at every pause reads the status row and lets the pause's time pass.
const std::vector<std::string> kDebugArgs = {"-B:ON", "-H:OFF", "-G:ON", "-D:62"};

std::vector<std::string> ScreenRows(const std::string& trace) {
  Harness h;
  h.dir.Write(trace, ReadFile(kTraces + "/" + trace));
  std::vector<std::string> rows;
  std::function<void()> probe = [&] {
    rows.push_back(h.Trimmed(h.platform.screen.Rows() - 1));
    h.clock.Advance(200 * 1000);  // past the longest pause, three times the delay
    h.keys.AddProbe(probe);
  };
  h.keys.AddProbe(probe);
  std::vector<std::string> args = {trace};
  args.insert(args.end(), kDebugArgs.begin(), kDebugArgs.end());
  EXPECT_EQ(h.Run(args), 1);
  return rows;
}

std::vector<std::string> ModelRows(const std::string& trace) {
  TempDir dir;
  dir.Write(trace, ReadFile(kTraces + "/" + trace));
  std::vector<std::string> args = {trace};
  args.insert(args.end(), kDebugArgs.begin(), kDebugArgs.end());
  ProgramFixture f(args);
  DisplayModel model(f.p().run.frame);
  pipeline::ProcessRun(f.p().run, f.p().settings, model);
  return model.rows;
}

TEST(FrameLoop, DebugModeShowsExactlyWhatTheStagesTell) {
  for (const char* trace : {"OFFICE2.ENF", "CAMPUS.TRF"}) {
    const std::vector<std::string> screen = ScreenRows(trace), model = ModelRows(trace);
    ASSERT_GT(model.size(), 1000u) << trace;
    EXPECT_EQ(screen.size(), model.size()) << trace;
    const std::size_t n = std::min(screen.size(), model.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(screen[i], model[i]) << trace << " pause " << i;
  }
}

// Three frames: every stage in the frame loop's order, between frames the observer's answer.
TEST(FrameLoop, EventsOfOneFrameInOrderAndAStopBetweenFrames) {
  TempDir dir;
  const Bytes a{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, b{0x08, 0x00, 0x20, 0xAB, 0xCD, 0xEF};
  const Bytes arp = ArpBody(1, a, {10, 0, 0, 1}, Repeat(0, 6), {10, 0, 0, 2});
  TraceBuilder t('e');
  for (int i = 0; i < 3; ++i) t.Frame(EthernetFrame(b, a, 0x0806, arp), 64);
  t.WriteTo("T.ENF");
  ProgramFixture f({"T.ENF", "-B:ON"});
  RecordingObserver o;
  o.stopAtFrame = 2;
  pipeline::ProcessRun(f.p().run, f.p().settings, o);

  const std::vector<std::string>& e = o.events;
  // The whole trace: opened, titled twice, two frames (stopped after the second), closed.
  EXPECT_EQ(std::count(e.begin(), e.end(), "frame-done"), 2);
  EXPECT_EQ(std::count(e.begin(), e.end(), "title"), 2);
  EXPECT_EQ(e.front(), "trace-start");
  EXPECT_EQ(std::find(e.begin(), e.end(), "stage * * * End of Trace. * * *"), e.end());
  EXPECT_EQ(IsOn(f.p().run.StopRequest), false);  // reset after the file, as every frame starts
  // The first frame's stages, in the order the screen shows them (ESC checks left out).
  std::vector<std::string> first;
  for (auto it = std::find(e.begin(), e.end(), "stage Reading: Frame Header"); *it != "between"; ++it)
    if (*it != "step" && it->rfind("byte", 0) != 0) first.push_back(*it);
  EXPECT_EQ(first, (std::vector<std::string>{
                       "stage Reading: Frame Header",
                       "stage Total Frame Length: 64 (0x5400) ",
                       "stage Reading: Frame Contents",
                       "stage Reading: MAC Addresses",
                       "stage Reading: Source Routing Information",
                       "stage ETH: No Source Routing.",
                       "stage Reading: L_2 / L_3 Addresses",
                       "stage DLC / LLC / SNAP / ...",
                       "stage IP Addresses ...",
                       "stage  ",
                       "stage ARP Parameters ...",
                       "stage  ",
                       "stage LookUp(MAC_Addr): MAC not found <00-00-0C-12-34-56>",
                       "stage LookUp(MAC_Addr): init new MAC <00-00-0C-12-34-56>",
                       "stage LookUp(MAC_2P): pair not found <08-00-20-AB-CD-EF> <00-00-0C-12-34-56>",
                       "stage LookUp(MAC_2P): init new pair <08-00-20-AB-CD-EF> <00-00-0C-12-34-56>",
                       "stage LookUp(IP_Addr): IP not found <10.0.0.1>",
                       "stage LookUp(IP_Addr): init new IP <10.0.0.1>",
                       "stage Adding IP Address to ARP Table ...",
                       "stage Writing: MAC conversation pair <K_MAC_1P.CSV>",
                       "stage Writing: IP conversation pair <K_IP__1P.CSV> ...",
                       "stage  ",
                       "frame-done",
                       "stage Frame # 1 .. done ",
                   }));
}

}  // namespace
}  // namespace kv::test
