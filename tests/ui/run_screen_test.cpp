// What the run screen makes of the table steps' events: the blinking marks of a duplicate address,
// the alarm with its tone, the -A:ON ARP table display and the -E:ON memory box.
#include <gtest/gtest.h>

#include "core/address_text.h"
#include "support/harness.h"
#include "support/program_steps.h"

namespace kv::test {
namespace {

Mac Hw(std::uint8_t d, std::uint8_t e, std::uint8_t f) { return Mac{0x00, 0x00, 0x0C, d, e, f}; }
Ip4 Ten(std::uint8_t last) { return Ip4{10, 0, 0, last}; }

// ARP frames from a sender through the ARP step, watched by the run screen.
struct ArpScreen : ProgramFixture {
  explicit ArpScreen(const std::vector<std::string>& args) : ProgramFixture(args) {}
  void Arp(const Mac& hw, const Ip4& ip) {
    Program& q = p();
    q.run.frame.FrameNumber += 1;
    q.run.frame.FrameLength = q.run.frame.SliceLength = 60;
    DecodedFrame& d = q.run.decoded;
    d = DecodedFrame{};
    d.frame.ARP_Flag = d.frame.ARP_TableFlag = Switch::On;
    d.frame.L3_Protocol = "ARP";
    d.frame.ARP_SenderHw = hw;
    d.frame.ARP_SenderIp = ip;
    d.texts.ARP_SenderHwText = MacText(hw);
    d.texts.ARP_SenderIpText = IpText(ip);
    ui::RunScreen screen(q);
    ReportSink sink(q);
    stats::LookUpArpTabl(q.run.tables, q.run.frame, d, screen, sink);
  }
};

TEST(RunScreen, DuplicateAddressMarksBlinkAtColumn75OfTheStatusLine) {
  ArpScreen f({"-H:OFF"});
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));
  const int row = f.platform.screen.Rows() - 1;
  EXPECT_EQ(f.Text(1, row, 4), " [2]");
  EXPECT_EQ(f.Text(6, row, 48), "10.0.0.5 * 00-00-0C-01-02-03 * 00-00-0C-0A-0B-0C");
  EXPECT_EQ(f.Text(75, row, 2), "!!");
  EXPECT_EQ(f.AttrAt(75, row), Attr(14, 1, true));
  EXPECT_EQ(f.AttrAt(10, row), Attr(14, 1));
}

// The first binding is stored silently; later new ones show the table, which scrolls when long.
TEST(RunScreen, ShowArpOpsDisplaysTheTableWhenABindingIsAdded) {
  ArpScreen f({"-A:ON", "-H:OFF"});
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(6));
  EXPECT_EQ(f.Trimmed(2), "");
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  EXPECT_EQ(f.Trimmed(2), " Frame # 2 * ARP Table:");
  EXPECT_EQ(f.Trimmed(4), "   1 00-00-0C-01-02-03 10.0.0.5");
  EXPECT_EQ(f.Trimmed(5), "   2 00-00-0C-0A-0B-0C 10.0.0.6");
  EXPECT_EQ(f.AttrAt(4, 4), Attr(7, 0));
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));  // adds nothing: the display stays
  EXPECT_EQ(f.Trimmed(2), " Frame # 2 * ARP Table:");
  for (int k = 1; k <= 28; ++k) f.Arp(Hw(0x20, 0x00, static_cast<std::uint8_t>(k)), Ip4{10, 2, 0, std::uint8_t(k)});
  EXPECT_EQ(f.Trimmed(23), "  30 00-00-0C-20-00-1C 10.2.0.28");
  EXPECT_EQ(f.Trimmed(22), "  29 00-00-0C-20-00-1B 10.2.0.27");
}

TEST(RunScreen, AlarmSoundsUntilAKeyTwicePerEventWithHaltOnAlarms) {
  ArpScreen f({"-H:ON"});
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  // Each key comes well after the alarm started: the first after 1.5 s, the second 2 s later.
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 1500; });
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 3500; });
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));
  EXPECT_EQ(f.keys.Remaining(), 0u);
  EXPECT_GE(f.clock.Milliseconds(), 3500);
  EXPECT_LT(f.clock.Milliseconds(), 3700);
  // The clock starts at 14:07:09: a tone of 100 + second Hz at the first new second of each wait.
  std::vector<int> starts;
  for (int e : f.tone.events)
    if (e != 0) starts.push_back(e);
  EXPECT_EQ(starts, (std::vector<int>{109, 111}));
  ASSERT_FALSE(f.tone.events.empty());
  EXPECT_EQ(f.tone.events.back(), 0);
}

TEST(RunScreen, NoAlarmWithoutHaltOnAlarms) {
  ArpScreen f({"-H:OFF"});
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 1500; });
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(6));
  EXPECT_TRUE(f.tone.events.empty());
  EXPECT_EQ(f.clock.Milliseconds(), 0);
  EXPECT_EQ(f.keys.Remaining(), 1u);
}

// A refused table entry shows the memory box, waiting for a key, only with -E:ON.
TEST(RunScreen, MemoryBoxOnlyWithHaltOnSystemErrors) {
  for (const bool errors : {true, false}) {
    ProgramFixture f({errors ? "-E:ON" : "-E:OFF"});
    std::vector<std::string> boxes;
    f.keys.AddProbe([&] { boxes.push_back(f.Trimmed(11)); });
    f.keys.Add(13);
    ui::RunScreen screen(f.p());
    screen.Refused("Ptr_ADDR_MAC_()");
    if (errors) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("memory low (Ptr_ADDR_MAC_(): 8byte(s) needed)"), std::string::npos) << boxes[0];
      EXPECT_EQ(f.keys.Remaining(), 0u);
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(f.keys.Remaining(), 2u);
    }
  }
}

}  // namespace
}  // namespace kv::test
