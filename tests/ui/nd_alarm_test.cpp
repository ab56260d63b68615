// A duplicate IPv6 event on the run screen: the status texts with their blinking marks, and the
// alarm that halts twice until a key, as a duplicate IP event does.
#include <gtest/gtest.h>

#include "stats/nd.h"
#include "support/harness.h"
#include "support/program_steps.h"

namespace kv::test {
namespace {

Mac Hw(std::uint8_t last) { return Mac{0x00, 0x00, 0x0C, 0x00, 0x00, last}; }

// Neighbor advertisements for 2001:db8::5 through the ND step, watched by the run screen.
struct NdScreen : ProgramFixture {
  explicit NdScreen(const std::vector<std::string>& args) : ProgramFixture(args) {}
  void Advertise(const Mac& hw) {
    Program& q = p();
    q.run.frame.FrameNumber += 1;
    q.run.frame.FrameLength = q.run.frame.SliceLength = 86;
    DecodedFrame& d = q.run.decoded;
    d = DecodedFrame{};
    d.frame.IP6_Flag = Switch::On;
    d.frame.L3_Protocol = "IPv6";
    d.frame.ND_Type = 136;
    d.frame.ND_Target = Ip6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    d.frame.ND_LinkOption = Switch::On;
    d.frame.ND_LinkAddr = hw;
    ui::RunScreen screen(q);
    ReportSink sink(q);
    stats::LookUpNdTabl(q.run.tables, q.run.frame, d, screen, sink);
  }
};

TEST(NdAlarm, ShownWithMarksAndHaltedTwiceUntilAKey) {
  NdScreen f({"-H:ON"});
  f.Advertise(Hw(1));
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 1500; });
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 3500; });
  f.Advertise(Hw(2));
  EXPECT_EQ(f.keys.Remaining(), 0u) << "two halts, each ended by a key";
  EXPECT_GE(f.clock.Milliseconds(), 3500);
  std::vector<int> starts;
  for (int e : f.tone.events)
    if (e != 0) starts.push_back(e);
  EXPECT_EQ(starts.size(), 2u) << "a tone in each halt";
  const int row = f.platform.screen.Rows() - 1;
  EXPECT_EQ(f.Text(6, row, 51), "2001:db8::5 * 00-00-0C-00-00-01 * 00-00-0C-00-00-02");
  EXPECT_EQ(f.Text(75, row, 2), "!!");
  EXPECT_EQ(f.AttrAt(75, row), Attr(14, 1, true));
}

TEST(NdAlarm, NoHaltWithoutHaltOnAlarms) {
  NdScreen f({"-H:OFF"});
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 1500; });
  f.Advertise(Hw(1));
  f.Advertise(Hw(2));
  EXPECT_TRUE(f.tone.events.empty());
  EXPECT_EQ(f.keys.Remaining(), 1u);
  EXPECT_EQ(f.Text(75, f.platform.screen.Rows() - 1, 2), "!!");
}

}  // namespace
}  // namespace kv::test
