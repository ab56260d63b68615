// The table capacity of -T in whole batch runs: large traces counted whole, the "Table full"
// line of each summary whose table refused frames, the end text, and ARP_Tabl at size.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

#include "core/address_text.h"
#include "reports/report_test_support.h"

namespace kv::test {
namespace {

const Bytes kServerHw{0x00, 0x00, 0x0C, 0xFE, 0xFE, 0xFE};
const Bytes kServerIp{192, 168, 0, 1};

// Station k of a series of up to 16 million: MAC 02-00-00-xx-xx-xx, IP 10.x.x.x.
Bytes StationHw(int k) {
  return {0x02, 0x00, 0x00, std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)};
}
Bytes StationIp(int k) { return {10, std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}; }

Bytes IpToServer(int k) { return EthernetFrame(kServerHw, StationHw(k), 0x0800, Ipv4(17, StationIp(k), kServerIp)); }
Bytes ArpFrom(const Bytes& hw, const Bytes& ip) {
  return EthernetFrame(kBroadcast, hw, 0x0806, ArpBody(1, hw, ip, Repeat(0, 6), kServerIp));
}

// The lines of one summary block: the header from "Supported: up to " on, and the data lines.
struct Summary {
  std::vector<std::string> header;  // "Supported: up to ..." and what follows it up to " "
  std::vector<std::string> data;    // after the column header line
};

Summary ReadSummary(const TempDir& dir, const std::string& name) {
  const std::vector<std::string> lines = Lines(dir.Read(name));
  Summary s;
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Supported:", 0) == 0; });
  for (; at != lines.end() && *at != " "; ++at) s.header.push_back(*at);
  if (at != lines.end()) at += 2;  // the blank line and the column header line
  s.data.assign(at, lines.end());
  return s;
}

// The end screen rows from the first "Table full" line on, up to the empty row that follows.
std::vector<std::string> EndNotes(const Harness& h) {
  std::vector<std::string> notes;
  for (int r = 1; r <= 25; ++r)
    if (h.Trimmed(r).rfind(" Table full", 0) == 0) notes.push_back(h.Trimmed(r));
  return notes;
}

// A trace of 100 IP senders and 40 ARP senders against -T:64 (ARP_Tabl 32): each summary says
// how many frames its table refused, and the end text names every full table once.
TEST(TableCapacity, EverySummaryOfAFullTableSaysHowManyFramesItRefused) {
  Harness h;
  TraceBuilder trace('e');
  for (int k = 0; k < 100; ++k) trace.Frame(IpToServer(k));
  for (int k = 0; k < 40; ++k) trace.Frame(ArpFrom(StationHw(k), StationIp(k)));
  trace.WriteTo("T.ENF");
  EXPECT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25", "-T:64"}), 1);

  const struct {
    const char* file;
    std::vector<std::string> header;
    std::size_t rows;
  } kCases[] = {
      // ARP senders 32 to 39 find the table full.
      {"K_ARP_1T.CSV", {"Supported: up to 32 ARP table entries", "Table full: 8 frame(s) not counted"}, 32},
      // The IP frames of stations 64 to 99; the ARP frames come from known stations.
      {"K_MAC_1S.CSV", {"Supported: up to 64 MAC stations", "Table full: 36 frame(s) not counted",
                        "Sorted: by bytes (Tx)"}, 64},
      // 36 new pairs with the server, then 40 new pairs with the broadcast address.
      {"K_MAC_2P.CSV", {"Supported: up to 64 MAC pairs", "Table full: 76 frame(s) not counted"}, 64},
      {"K_IP__1S.CSV", {"Supported: up to 64 IP stations", "Table full: 36 frame(s) not counted",
                        "Sorted: by bytes (Tx)"}, 64},
      {"K_IP__2P.CSV", {"Supported: up to 64 IP pairs", "Table full: 36 frame(s) not counted"}, 64},
      // A table that was not full has no such line.
      {"K_IPX_2P.CSV", {"Supported: up to 64 IPX pairs"}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const Summary s = ReadSummary(h.dir, c.file);
    EXPECT_EQ(s.header, c.header);
    EXPECT_EQ(s.data.size(), c.rows);
  }
  EXPECT_EQ(EndNotes(h), (std::vector<std::string>{
                             " Table full: 36 frame(s) not counted in MAC_Addr, raise -T above 64",
                             " Table full: 76 frame(s) not counted in MAC_2P, raise -T above 64",
                             " Table full: 36 frame(s) not counted in IP_Addr, raise -T above 64",
                             " Table full: 36 frame(s) not counted in IP__2P, raise -T above 64",
                             " Table full: 8 frame(s) not counted in ARP_Tabl, raise -T above 64",
                             // Each station's UDP frame to the server is a conversation of its own.
                             " Table full: 36 frame(s) not counted in Conversations, raise -T above 64",
                         }))
      << h.Dump();
}

// 40,000 sending stations: -T:131072 lists every one with every frame counted; the default
// capacity lists 1024 and says how many frames were left out.
TEST(TableCapacity, FortyThousandStationsAllCountedWithALargeCapacity) {
  constexpr int kStations = 40000;
  TraceBuilder trace('e');
  for (int k = 0; k < kStations; ++k) trace.Frame(IpToServer(k));
  const struct {
    std::vector<std::string> capacitySwitch;
    std::vector<std::string> macHeader;
    std::size_t rows;
    std::size_t endNotes;
  } kCases[] = {
      {{"-T:131072"}, {"Supported: up to 131072 MAC stations", "Sorted: by bytes (Tx)"}, kStations, 0},
      {{}, {"Supported: up to 1024 MAC stations", "Table full: 38976 frame(s) not counted", "Sorted: by bytes (Tx)"},
       1024, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rows);
    Harness h;
    trace.WriteTo("T.ENF");
    std::vector<std::string> args{"T.ENF", "-B:ON", "-H:OFF", "-M:25"};
    args.insert(args.end(), c.capacitySwitch.begin(), c.capacitySwitch.end());
    EXPECT_EQ(h.Run(args), 1);

    const Summary mac = ReadSummary(h.dir, "K_MAC_1S.CSV");
    EXPECT_EQ(mac.header, c.macHeader);
    ASSERT_EQ(mac.data.size(), c.rows);
    // Each station sent one frame of 60 bytes: every line is "k;address;1;60;0;".
    std::map<std::string, int> seen;
    for (const std::string& line : mac.data) {
      const std::size_t a = line.find(';'), b = line.find(';', a + 1);
      EXPECT_EQ(line.substr(b), ";1;60;0;") << line;
      ++seen[line.substr(a + 1, b - a - 1)];
    }
    EXPECT_EQ(seen.size(), c.rows);
    EXPECT_EQ(seen.count(MacText({0x02, 0, 0, 0, 0, 0})), 1u);
    EXPECT_EQ(seen.count(MacText({0x02, 0, 0, 0, 0x9C, 0x3F})), c.rows == kStations ? 1u : 0u);  // 39999

    const Summary ip = ReadSummary(h.dir, "K_IP__1S.CSV");
    EXPECT_EQ(ip.data.size(), c.rows);
    const Summary pairs = ReadSummary(h.dir, "K_IP__2P.CSV");
    EXPECT_EQ(pairs.data.size(), c.rows);
    EXPECT_EQ(EndNotes(h).size(), c.endNotes);
  }
}

// A binding (hardware address, IP address) as the ARP report writes it.
using Binding = std::pair<Bytes, Bytes>;

// 30,000 bindings in shuffled order, with hardware addresses shared by two or three IP addresses:
// the report lists them sorted and numbered, and a duplicate IP and a duplicate MAC at the end
// of the trace name the entries they conflict with by their place in the sorted table.
TEST(TableCapacity, ThirtyThousandArpBindingsSortedWithTheirDuplicatesFound) {
  constexpr int kBindings = 30000;
  std::vector<Binding> bindings;
  for (int k = 0; k < kBindings; ++k) bindings.push_back({StationHw(k * 7 % 12000 * 3), StationIp(k)});
  std::mt19937 random(16);
  std::shuffle(bindings.begin(), bindings.end(), random);
  TraceBuilder trace('e');
  for (const Binding& b : bindings) trace.Frame(ArpFrom(b.first, b.second));
  // A new hardware address for a stored IP address, then a stored hardware address with a new IP.
  const Binding ipTaken = bindings[123], hwTaken = bindings[4567];
  const Bytes newHw = StationHw(1), newIp{172, 16, 0, 1};
  trace.Frame(ArpFrom(newHw, ipTaken.second));
  trace.Frame(ArpFrom(hwTaken.first, newIp));
  Harness h;
  trace.WriteTo("T.ENF");
  EXPECT_EQ(h.Run({"T.ENF", "-B:ON", "-H:OFF", "-M:25", "-T:65536"}), 1);

  std::vector<Binding> sorted = bindings;
  std::sort(sorted.begin(), sorted.end());
  auto numberOf = [&](const Binding& b) {
    return std::lower_bound(sorted.begin(), sorted.end(), b) - sorted.begin() + 1;
  };
  auto text = [](const Bytes& b) {
    return b.size() == 6 ? MacText({b[0], b[1], b[2], b[3], b[4], b[5]}) : IpText({b[0], b[1], b[2], b[3]});
  };

  // The duplicate MAC binding is stored too, at its place.
  sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), Binding{hwTaken.first, newIp}),
                Binding{hwTaken.first, newIp});
  const Summary arp = ReadSummary(h.dir, "K_ARP_1T.CSV");
  EXPECT_EQ(arp.header, std::vector<std::string>{"Supported: up to 32768 ARP table entries"});
  ASSERT_EQ(arp.data.size(), sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const std::string number = i < 9 ? "0" + std::to_string(i + 1) : std::to_string(i + 1);
    ASSERT_EQ(arp.data[i], number + ";" + text(sorted[i].first) + ";" + text(sorted[i].second) + ";") << i;
  }
  sorted.erase(std::find(sorted.begin(), sorted.end(), Binding{hwTaken.first, newIp}));

  const std::vector<std::string> ipDup = Lines(h.dir.Read("K_IP_DUP.CSV"));
  EXPECT_EQ(ipDup.back(), std::to_string(kBindings + 1) + ";" + std::to_string(numberOf(ipTaken)) + ";" +
                              text(ipTaken.second) + ";" + text(newHw) + ";" + text(ipTaken.first) + ";");
  // Every stored binding of the hardware address is a duplicate MAC of the new one, in table order.
  std::vector<std::string> expected;
  for (const Binding& b : sorted)
    if (b.first == hwTaken.first)
      expected.push_back(std::to_string(kBindings + 2) + ";" + std::to_string(numberOf(b)) + ";" +
                         text(hwTaken.first) + ";ARP;" + text(newIp) + ";" + text(b.second) + ";");
  ASSERT_GE(expected.size(), 2u);
  const std::vector<std::string> hwDup = Lines(h.dir.Read("K_HW_DUP.CSV"));
  ASSERT_GE(hwDup.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(hwDup.end() - static_cast<std::ptrdiff_t>(expected.size()), hwDup.end()),
            expected);
}

}  // namespace
}  // namespace kv::test
