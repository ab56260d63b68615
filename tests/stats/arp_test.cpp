// ARP_Tabl: its sorted order, the duplicate IP and MAC events with their records, marks and alarms.
#include <gtest/gtest.h>

#include "stats_fixture.h"

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

// Sends ARP bindings one frame at a time through a StatsFixture and checks what each leaves in
// three places: the events in f.sink, the output log in f.o and ARP_Tabl itself. A binding whose
// IP address is already held by other hardware is reported and not stored; one that only repeats a
// hardware address is reported and stored as well. Take() hands over the log and empties it, so
// tests call it after their setup to see the next frame alone. Each fixture starts with an empty
// table and counts frames from 1, which the frame numbers in the expected events rely on.
struct Binding {
  Mac hw;
  Ip4 ip;
};

// The first three octets are fixed, so the order of two addresses depends on d, e and f alone.
Mac Hw(std::uint8_t d, std::uint8_t e, std::uint8_t f) { return MacOf(0x00, 0x00, 0x0C, d, e, f); }
Ip4 Ten(std::uint8_t last) { return Ip4{10, 0, 0, last}; }

// The table as "hardware ip" texts, in table order.
Lines TableTexts(const Tables& t) {
  Lines texts;
  // Table entries are numbered from 1, and the entry numbers in the recorded events count the same
  // way.
  for (int i = 1; i <= t.ARP_Tabl.TableCount(); ++i)
    texts.push_back(stats::AddressText(t, "ARP", 6, i) + " " + stats::AddressText(t, "ARP", 4, i));
  return texts;
}

struct DuplicateCase {
  const char* name;
  // These may share a hardware address but not an IP address, since each of them must end up in
  // the table.
  std::vector<Binding> stored;  // frames 1, 2, ...
  Binding added;                // the next frame
  // The recorded events in order: kind, frame ("F" for the added frame's number), ARP_Tabl entry,
  // sender IP and hardware address, the stored address that differs, the layer-3 protocol.
  Lines events;
  Lines table;  // afterwards
};

const DuplicateCase kDuplicateCases[] = {
    {"duplicate IP address",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}},
     {Hw(0x0A, 0x0B, 0x0C), Ten(5)},
     {"IP F 1 10.0.0.5 00-00-0C-0A-0B-0C 00-00-0C-01-02-03 ARP"},
     {"00-00-0C-01-02-03 10.0.0.5"}},
    {"duplicate MAC address, then appended",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}},
     {Hw(0x01, 0x02, 0x03), Ten(9)},
     {"MAC F 1 10.0.0.9 00-00-0C-01-02-03 10.0.0.5 ARP"},
     {"00-00-0C-01-02-03 10.0.0.5", "00-00-0C-01-02-03 10.0.0.9"}},
    {"duplicate IP address stored after the insertion point",
     {{Hw(0x01, 0x02, 0x03), Ten(1)}, {Hw(0x0F, 0x0F, 0x0F), Ten(7)}},
     {Hw(0x00, 0x00, 0x01), Ten(7)},
     {"IP F 2 10.0.0.7 00-00-0C-00-00-01 00-00-0C-0F-0F-0F ARP"},
     {"00-00-0C-01-02-03 10.0.0.1", "00-00-0C-0F-0F-0F 10.0.0.7"}},
    {"duplicate MAC addresses on both sides of the insertion point",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}, {Hw(0x01, 0x02, 0x03), Ten(9)}},
     {Hw(0x01, 0x02, 0x03), Ten(3)},
     {"MAC F 1 10.0.0.3 00-00-0C-01-02-03 10.0.0.5 ARP", "MAC F 2 10.0.0.3 00-00-0C-01-02-03 10.0.0.9 ARP"},
     {"00-00-0C-01-02-03 10.0.0.3", "00-00-0C-01-02-03 10.0.0.5", "00-00-0C-01-02-03 10.0.0.9"}},
    {"duplicate MAC address, then a duplicate IP address past the insertion point",
     {{Hw(0x01, 0x02, 0x03), Ten(5)}, {Hw(0x0F, 0x0F, 0x0F), Ten(3)}},
     {Hw(0x01, 0x02, 0x03), Ten(3)},
     {"MAC F 1 10.0.0.3 00-00-0C-01-02-03 10.0.0.5 ARP", "IP F 2 10.0.0.3 00-00-0C-01-02-03 00-00-0C-0F-0F-0F ARP"},
     {"00-00-0C-01-02-03 10.0.0.5", "00-00-0C-0F-0F-0F 10.0.0.3"}},
};

TEST(ArpTable, DuplicateEventsAreRecordedAndOnlyWhatIsNoDuplicateIpIsStored) {
  for (const DuplicateCase& c : kDuplicateCases) {
    SCOPED_TRACE(c.name);
    StatsFixture f;
    for (const Binding& b : c.stored) f.Arp(b.hw, b.ip);
    ASSERT_EQ(f.t.ARP_Tabl.TableCount(), static_cast<int>(c.stored.size()));
    // The setup can raise events of its own: two stored bindings with one hardware address already
    // make a duplicate MAC.
    f.sink.events.clear();
    f.o.Take();
    f.Arp(c.added.hw, c.added.ip);
    Lines events = c.events;
    // With two bindings stored the added frame is number 3, so "IP F 2 ..." becomes "IP 3 2 ...".
    // An expected text without " F " would make replace throw.
    for (std::string& e : events) e.replace(e.find(" F "), 3, " " + std::to_string(c.stored.size() + 1) + " ");
    EXPECT_EQ(f.sink.events, events);
    // Each event: status, marks, alarm, the event in full, marks, the record, alarm.
    EXPECT_EQ(f.o.Of("record").size(), events.size());
    EXPECT_EQ(f.o.Of("alarm").size(), 2 * events.size());
    EXPECT_EQ(f.o.Of("marks").size(), 2 * events.size());
    EXPECT_EQ(TableTexts(f.t), c.table);
  }
}

TEST(ArpTable, DuplicateIpShowsBothMessagesInYellowWithMarksAndAlarms) {
  StatsFixture f;
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  EXPECT_EQ(f.o.Take(), (Lines{"stage Adding IP Address to ARP Table ..."}));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));
  // There is no "arp-changed" at the end because the binding was refused. The second message names
  // the stored hardware address before the new one.
  EXPECT_EQ(f.o.Take(), (Lines{"stage Adding IP Address to ARP Table ...", "stage/14 Duplicate IP Address: 10.0.0.5",
                               "marks", "alarm", "stage/14 10.0.0.5 * 00-00-0C-01-02-03 * 00-00-0C-0A-0B-0C",
                               "marks", "record", "alarm"}));
  // The event has the two addresses the other way round: the sender's own first, then the stored
  // one.
  EXPECT_EQ(f.sink.events, (Lines{"IP 2 1 10.0.0.5 00-00-0C-0A-0B-0C 00-00-0C-01-02-03 ARP"}));
}

TEST(ArpTable, DuplicateMacIsReportedThenTheBindingIsAdded) {
  StatsFixture f;
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.o.Take();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(9));
  // Up to the second alarm this matches the duplicate IP sequence; the lines from "step" on come
  // from the insertion that follows.
  EXPECT_EQ(f.o.Take(),
            (Lines{"stage Adding IP Address to ARP Table ...", "stage/14 Duplicate MAC (=HW) Address: 00-00-0C-01-02-03",
                   "marks", "alarm", "stage/14 00-00-0C-01-02-03 * 10.0.0.5 * 10.0.0.9", "marks", "record", "alarm",
                   "step", "stage LookUp(ARP_Tabl): init new ARP <00-00-0C-01-02-03>", "stage  ", "arp-changed"}));
  EXPECT_EQ(f.sink.events, (Lines{"MAC 2 1 10.0.0.9 00-00-0C-01-02-03 10.0.0.5 ARP"}));
}

TEST(ArpTable, RepeatedBindingChangesNothing) {
  StatsFixture f;
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(6));
  f.o.Take();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  // Hardware and IP address both match entry 1, so this is a known binding and not a duplicate: no
  // marks, record or alarm.
  EXPECT_EQ(f.o.Take(), (Lines{"stage Adding IP Address to ARP Table ...",
                               "stage  [3] HW Address already in ARP Table: 00-00-0C-01-02-03"}));
  EXPECT_EQ(TableTexts(f.t), (Lines{"00-00-0C-01-02-03 10.0.0.5", "00-00-0C-0A-0B-0C 10.0.0.6"}));
  EXPECT_TRUE(f.sink.events.empty());
}

// Hardware addresses sort as their upper-case hex texts (0A after 09, 80 after 7F), IP addresses
// of one hardware address by their numbers (9 before 200).
TEST(ArpTable, BindingsAreKeptInHardwareThenIpOrder) {
  StatsFixture f;
  // The last three share a hardware address and arrive as 200, 9, 10. Compared as text they would
  // end up as 10, 200, 9; the expected order is 9, 10, 200.
  const Binding added[] = {{Hw(0x0A, 0x00, 0x01), Ten(1)},   {Hw(0x09, 0x00, 0x01), Ten(2)},
                           {Hw(0x80, 0x00, 0x01), Ten(3)},   {Hw(0x7F, 0x00, 0x01), Ten(4)},
                           {Hw(0x0A, 0x00, 0x00), Ten(200)}, {Hw(0x0A, 0x00, 0x00), Ten(9)},
                           {Hw(0x0A, 0x00, 0x00), Ten(10)}};
  for (const Binding& b : added) f.Arp(b.hw, b.ip);
  EXPECT_EQ(TableTexts(f.t),
            (Lines{"00-00-0C-09-00-01 10.0.0.2", "00-00-0C-0A-00-00 10.0.0.9", "00-00-0C-0A-00-00 10.0.0.10",
                   "00-00-0C-0A-00-00 10.0.0.200", "00-00-0C-0A-00-01 10.0.0.1", "00-00-0C-7F-00-01 10.0.0.4",
                   "00-00-0C-80-00-01 10.0.0.3"}));
}

// The first binding is stored silently; every later new one tells that the table changed, a
// known one does not.
TEST(ArpTable, EveryBindingAddedAfterTheFirstTellsTheTableChanged) {
  StatsFixture f;
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(6));
  EXPECT_TRUE(f.o.Of("arp-changed").empty());
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  EXPECT_EQ(f.o.Of("arp-changed").size(), 1u);
  f.o.Take();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));  // adds nothing
  EXPECT_TRUE(f.o.Of("arp-changed").empty());

  // Hardware octet 20 sorts after 01 and 0A and k rises, so each binding goes to the end. The
  // 10.2.0.x addresses are all new, so none is refused as a duplicate IP.
  for (int k = 1; k <= 28; ++k) f.Arp(Hw(0x20, 0x00, static_cast<std::uint8_t>(k)), Ip4{10, 2, 0, std::uint8_t(k)});
  EXPECT_EQ(f.o.Of("arp-changed").size(), 28u);
  const Lines table = TableTexts(f.t);
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table[0], "00-00-0C-01-02-03 10.0.0.5");
  EXPECT_EQ(table[1], "00-00-0C-0A-0B-0C 10.0.0.6");
  // The vector counts from 0 and the two earlier bindings come first, so binding k is at k + 1:
  // index 28 holds k = 27, which is 1B in hex.
  EXPECT_EQ(table[28], "00-00-0C-20-00-1B 10.2.0.27");
  EXPECT_EQ(table[29], "00-00-0C-20-00-1C 10.2.0.28");
}

// Two alarms per duplicate address event, none for other frames.
TEST(ArpTable, AlarmTwicePerDuplicateEventOnly) {
  StatsFixture f;
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(6));
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(5));
  EXPECT_TRUE(f.o.Of("alarm").empty());
  f.Arp(Hw(0x0A, 0x0B, 0x0C), Ten(5));  // duplicate IP
  EXPECT_EQ(f.o.Of("alarm").size(), 2u);
  // Without emptying the log the next count would include the two alarms of the duplicate IP and
  // come to 4.
  f.o.Take();
  f.Arp(Hw(0x01, 0x02, 0x03), Ten(7));  // duplicate MAC
  EXPECT_EQ(f.o.Of("alarm").size(), 2u);
}

}  // namespace
}  // namespace kv::test
