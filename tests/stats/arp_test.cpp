// ARP_Tabl: its sorted order, the duplicate IP and MAC events with their lines, the alarm, the display.
#include <gtest/gtest.h>

#include "stats_fixture.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

struct Binding {
  Mac hw;
  Ip4 ip;
};

Mac Hw(std::uint8_t d, std::uint8_t e, std::uint8_t f) { return MacOf(0x00, 0x00, 0x0C, d, e, f); }
Ip4 Ten(std::uint8_t last) { return Ip4{10, 0, 0, last}; }

// The table as "hardware ip" texts, in table order.
Lines TableTexts(const Program& p) {
  Lines texts;
  for (int i = 1; i <= p.tables.ARP_Tabl.TableCount(); ++i)
    texts.push_back(decode::AddressText(p, "ARP", 6, i) + " " + decode::AddressText(p, "ARP", 4, i));
  return texts;
}

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// The event log and the duplicate files in a temporary directory, as during a trace file.
struct ArpFixture : StatsFixture {
  explicit ArpFixture(const std::vector<std::string>& args = {}) : StatsFixture(args) {}
  void OpenFiles() {
    for (int entry : {rf::kEvents, rf::kHwDup, rf::kIpDup}) {
      p().reports.files[entry].Mark = "ON";
      p().reports.out[entry].Open(Name(entry));
    }
  }
  static std::string Name(int entry) {
    return entry == rf::kEvents ? "K_EVENTS.LOG" : (entry == rf::kHwDup ? "K_HW_DUP.CSV" : "K_IP_DUP.CSV");
  }
  Lines Written(int entry) {
    p().reports.out[entry].Close();
    return SplitLines(dir.Read(Name(entry)));
  }
  TempDir dir;
};

struct DuplicateCase {
  const char* name;
  std::vector<Binding> stored;  // frames 1, 2, ...
  Binding added;                // the next frame
  Lines ipDup, hwDup, events;   // with "F" for the added frame's number
  Lines table;                  // afterwards
};

const DuplicateCase kDuplicateCases[] = {
    {"duplicate IP address",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}},
     {Hw(0x0A, 0x0B, 0x0C), Ten(5)},
     {"F,1,10.0.0.5,00-00-0C-0A-0B-0C,00-00-0C-01-02-03,"},
     {},
     {"dup/IP,10.0.0.5,00-00-0C-0A-0B-0C,00-00-0C-01-02-03,"},
     {"00-00-0C-01-02-03 10.0.0.5"}},
    {"duplicate MAC address, then appended",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}},
     {Hw(0x01, 0x02, 0x03), Ten(9)},
     {},
     {"F,1,00-00-0C-01-02-03,ARP,10.0.0.9,10.0.0.5,"},
     {"dup/MAC,00-00-0C-01-02-03,10.0.0.9,10.0.0.5,"},
     {"00-00-0C-01-02-03 10.0.0.5", "00-00-0C-01-02-03 10.0.0.9"}},
    {"duplicate IP address stored after the insertion point",
     {{Hw(0x01, 0x02, 0x03), Ten(1)}, {Hw(0x0F, 0x0F, 0x0F), Ten(7)}},
     {Hw(0x00, 0x00, 0x01), Ten(7)},
     {"F,2,10.0.0.7,00-00-0C-00-00-01,00-00-0C-0F-0F-0F,"},
     {},
     {"dup/IP,10.0.0.7,00-00-0C-00-00-01,00-00-0C-0F-0F-0F,"},
     {"00-00-0C-01-02-03 10.0.0.1", "00-00-0C-0F-0F-0F 10.0.0.7"}},
    {"duplicate MAC addresses on both sides of the insertion point",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}, {Hw(0x01, 0x02, 0x03), Ten(9)}},
     {Hw(0x01, 0x02, 0x03), Ten(3)},
     {},
     {"F,1,00-00-0C-01-02-03,ARP,10.0.0.3,10.0.0.5,", "F,2,00-00-0C-01-02-03,ARP,10.0.0.3,10.0.0.9,"},
     {"dup/MAC,00-00-0C-01-02-03,10.0.0.3,10.0.0.5,", "dup/MAC,00-00-0C-01-02-03,10.0.0.3,10.0.0.9,"},
     {"00-00-0C-01-02-03 10.0.0.3", "00-00-0C-01-02-03 10.0.0.5", "00-00-0C-01-02-03 10.0.0.9"}},
    {"duplicate MAC address, then a duplicate IP address past the insertion point",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}, {Hw(0x0F, 0x0F, 0x0F), Ten(3)}},
     {Hw(0x01, 0x02, 0x03), Ten(3)},
     {"F,2,10.0.0.3,00-00-0C-01-02-03,00-00-0C-0F-0F-0F,"},
     {"F,1,00-00-0C-01-02-03,ARP,10.0.0.3,10.0.0.5,"},
     {"dup/MAC,00-00-0C-01-02-03,10.0.0.3,10.0.0.5,", "dup/IP,10.0.0.3,00-00-0C-01-02-03,00-00-0C-0F-0F-0F,"},
     {"00-00-0C-01-02-03 10.0.0.5", "00-00-0C-0F-0F-0F 10.0.0.3"}},
};

TEST(ArpTable, DuplicateEventsWriteTheirLinesAndStoreOnlyWhatIsNoDuplicateIp) {
  for (const DuplicateCase& c : kDuplicateCases) {
    SCOPED_TRACE(c.name);
    ArpFixture f({"-S:,"});
    for (const Binding& b : c.stored) f.Arp(b.hw, b.ip);
    ASSERT_EQ(f.p().tables.ARP_Tabl.TableCount(), static_cast<int>(c.stored.size()));
    f.OpenFiles();
    f.Arp(c.added.hw, c.added.ip);
    const std::string frame = std::to_string(c.stored.size() + 1);
    auto numbered = [&](Lines lines) {
      for (std::string& l : lines)
        if (l[0] == 'F') l.replace(0, 1, frame);
      return lines;
    };
    EXPECT_EQ(f.Written(rf::kIpDup), numbered(c.ipDup));
    EXPECT_EQ(f.Written(rf::kHwDup), numbered(c.hwDup));
    EXPECT_EQ(f.Written(rf::kEvents), c.events);
    EXPECT_EQ(TableTexts(f.p()), c.table);
  }
}

TEST(ArpTable, DuplicateIpShowsBothMessagesWithTheBlinkingMark) {
  StatsFixture f({"-G:ON", "-D:0", "-H:OFF"});
  f.RecordMessages();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));
  EXPECT_EQ(f.TakeMessages(),
            (Messages{"Adding IP Address to ARP Table ...", "Adding IP Address to ARP Table ...",
                      "Duplicate IP Address: 10.0.0.5", "10.0.0.5 * 00-00-0C-01-02-03 * 00-00-0C-0A-0B-0C"}));
  const int row = f.platform.screen.Rows() - 1;
  EXPECT_EQ(f.Text(1, row, 4), " [2]");
  EXPECT_EQ(f.Text(75, row, 2), "!!");
  EXPECT_EQ(f.AttrAt(75, row), Attr(14, 1, true));
  EXPECT_EQ(f.AttrAt(10, row), Attr(14, 1));
}

TEST(ArpTable, DuplicateMacIsReportedThenTheBindingIsAdded) {
  StatsFixture f({"-G:ON", "-D:0", "-H:OFF"});
  f.RecordMessages();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.TakeMessages();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(9));
  EXPECT_EQ(
      f.TakeMessages(),
      (Messages{"Adding IP Address to ARP Table ...", "Duplicate MAC (=HW) Address: 00-00-0C-01-02-03",
                "00-00-0C-01-02-03 * 10.0.0.5 * 10.0.0.9", "LookUp(ARP_Tabl): init new ARP <00-00-0C-01-02-03>", ""}));
}

TEST(ArpTable, RepeatedBindingChangesNothing) {
  StatsFixture f({"-G:ON", "-D:0", "-H:OFF"});
  f.RecordMessages();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(6));
  f.TakeMessages();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  EXPECT_EQ(f.TakeMessages(), (Messages{"Adding IP Address to ARP Table ...",
                                        " [3] HW Address already in ARP Table: 00-00-0C-01-02-03"}));
  EXPECT_EQ(TableTexts(f.p()), (Lines{"00-00-0C-01-02-03 10.0.0.5", "00-00-0C-0A-0B-0C 10.0.0.6"}));
}

// Hardware addresses sort as their upper-case hex texts (0A after 09, 80 after 7F), IP addresses
// of one hardware address by their numbers (9 before 200).
TEST(ArpTable, BindingsAreKeptInHardwareThenIpOrder) {
  StatsFixture f({"-H:OFF"});
  const Binding added[] = {{Hw(0x0A, 0x00, 0x01), Ten(1)},   {Hw(0x09, 0x00, 0x01), Ten(2)},
                           {Hw(0x80, 0x00, 0x01), Ten(3)},   {Hw(0x7F, 0x00, 0x01), Ten(4)},
                           {Hw(0x0A, 0x00, 0x00), Ten(200)}, {Hw(0x0A, 0x00, 0x00), Ten(9)},
                           {Hw(0x0A, 0x00, 0x00), Ten(10)}};
  for (const Binding& b : added) f.Arp(b.hw, b.ip);
  EXPECT_EQ(TableTexts(f.p()),
            (Lines{"00-00-0C-09-00-01 10.0.0.2", "00-00-0C-0A-00-00 10.0.0.9", "00-00-0C-0A-00-00 10.0.0.10",
                   "00-00-0C-0A-00-00 10.0.0.200", "00-00-0C-0A-00-01 10.0.0.1", "00-00-0C-7F-00-01 10.0.0.4",
                   "00-00-0C-80-00-01 10.0.0.3"}));
}

// The first binding is stored silently; later new ones show the table, which scrolls when long.
TEST(ArpTable, ShowArpOpsDisplaysTheTableWhenABindingIsAdded) {
  StatsFixture f({"-A:ON", "-H:OFF"});
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(6));
  EXPECT_EQ(f.Trimmed(2), "");
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  EXPECT_EQ(f.Trimmed(2), " Frame # 2 * ARP Table:");
  EXPECT_EQ(f.Trimmed(3), "");
  EXPECT_EQ(f.Trimmed(4), "   1 00-00-0C-01-02-03 10.0.0.5");
  EXPECT_EQ(f.Trimmed(5), "   2 00-00-0C-0A-0B-0C 10.0.0.6");
  EXPECT_EQ(f.AttrAt(4, 4), Attr(7, 0));

  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));  // adds nothing: the display stays
  EXPECT_EQ(f.Trimmed(2), " Frame # 2 * ARP Table:");

  for (int k = 1; k <= 28; ++k) f.Arp(Hw(0x20, 0x00, static_cast<std::uint8_t>(k)), Ip4{10, 2, 0, std::uint8_t(k)});
  EXPECT_EQ(f.Trimmed(23), "  30 00-00-0C-20-00-1C 10.2.0.28");
  EXPECT_EQ(f.Trimmed(22), "  29 00-00-0C-20-00-1B 10.2.0.27");
}

TEST(ArpTable, AlarmSoundsUntilAKeyTwicePerEventWithHaltOnAlarms) {
  StatsFixture f({"-H:ON"});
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

TEST(ArpTable, NoAlarmWithoutHaltOnAlarms) {
  StatsFixture f({"-H:OFF"});
  f.keys.Add('z', [&] { return f.clock.Milliseconds() >= 1500; });
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(6));
  EXPECT_TRUE(f.tone.events.empty());
  EXPECT_EQ(f.clock.Milliseconds(), 0);
  EXPECT_EQ(f.keys.Remaining(), 1u);
}

}  // namespace
}  // namespace kv::test
