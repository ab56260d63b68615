// Table steps nobody watches take a shorter way: they must leave every table, every refusal and
// every event that is told regardless exactly as the steps someone watches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stats/storage.h"
#include "stats_fixture.h"

namespace kv::test {
namespace {

// Every entry of the seven tables and their refusals, as text.
std::vector<std::string> Contents(const Tables& t) {
  std::vector<std::string> out;
  const auto stations = [&](const char* name, const Table<StationEntry>& table) {
    for (int i = 1; i <= table.TableCount(); ++i) {
      const StationEntry& e = table[i];
      out.push_back(std::string(name) + " " + MacText(e.Address) + " " + IpText(e.Network) + " " +
                    std::to_string(e.FramesTx) + " " + std::to_string(e.TotalBytes()));
    }
    out.push_back(std::string(name) + " refused " + std::to_string(table.Refused));
  };
  const auto pairs = [&](const char* name, const Table<PairEntry>& table) {
    for (int i = 1; i <= table.TableCount(); ++i) {
      const PairEntry& e = table[i];
      out.push_back(std::string(name) + " " + stats::PairKeyText(e.A) + "/" + stats::PairNodeText(e.A) + " " +
                    stats::PairKeyText(e.B) + "/" + stats::PairNodeText(e.B) + " " + std::to_string(e.FramesAtoB) +
                    " " + std::to_string(e.FramesBtoA) + " " + std::to_string(e.BytesAtoB) + " " +
                    std::to_string(e.BytesBtoA));
    }
    out.push_back(std::string(name) + " refused " + std::to_string(table.Refused));
  };
  stations("MAC_Addr", t.MAC_Addr);
  stations("IPX_Addr", t.IPX_Addr);
  stations("IP_Addr", t.IP_Addr);
  pairs("MAC_2P", t.MAC_2P);
  pairs("IPX_2P", t.IPX_2P);
  pairs("IP__2P", t.IP__2P);
  for (int i = 1; i <= t.ARP_Tabl.TableCount(); ++i)
    out.push_back("ARP " + MacText(t.ARP_Tabl[i].HwAddress) + " " + IpText(t.ARP_Tabl[i].IpAddress));
  out.push_back("ARP refused " + std::to_string(t.ARP_Tabl.Refused));
  return out;
}

// The events told whoever watches or not: everything but the stage texts, the ESC checks and the
// places of the duplicate records (the sink keeps those).
std::vector<std::string> Told(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const std::string& e : events)
    if (e.rfind("stage", 0) != 0 && e != "step" && e != "record") out.push_back(e);
  return out;
}

// A mix of IP, IPX and ARP frames between a few dozen stations, through tables of 64 entries:
// known and new keys, both directions, frames to themselves, destinations the slice did not
// hold, full tables, duplicate addresses.
void Feed(StatsFixture& f) {
  stats::SetTableCapacity(f.t, 64);
  std::uint32_t r = 12345;
  const auto next = [&r](std::uint32_t n) {
    r = r * 1103515245u + 12345u;
    return (r >> 16) % n;
  };
  for (int i = 0; i < 3000; ++i) {
    const int from = static_cast<int>(next(40)), to = next(4) == 0 ? from : static_cast<int>(next(40));
    f.NewFrame(64 + static_cast<int>(next(1400)));
    f.SetMac(NumberedMac(to), NumberedMac(from));
    if (next(10) == 0) f.d.texts.MAC_DestinText.clear();
    switch (next(3)) {
      case 0: f.SetIp(NumberedIp(to), NumberedIp(from)); break;
      case 1: f.SetIpx(NumberedIp(to % 3), NumberedMac(to), NumberedIp(from % 3), NumberedMac(from)); break;
      default: f.SetArp(NumberedMac(from % 30), NumberedIp(static_cast<int>(next(30)))); break;
    }
    f.TableSteps();
  }
}

// The stage texts sent regardless: all but the station and pair look-ups' passing ones.
std::vector<std::string> SentRegardless(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const std::string& e : events) {
    if (e.rfind("stage", 0) != 0) continue;
    const std::string text = e.substr(e.find(' ') + 1);
    if (text.rfind("LookUp(", 0) != 0 || text.rfind("LookUp(ARP_Tabl)", 0) == 0) out.push_back(text);
  }
  return out;
}

TEST(UnwatchedSteps, LeaveTheTablesAndTheEventsAsWatchedStepsDo) {
  StatsFixture watched, unwatched;
  unwatched.watched = false;
  Feed(watched);
  Feed(unwatched);
  EXPECT_EQ(Contents(unwatched.t), Contents(watched.t));
  EXPECT_EQ(Told(unwatched.quiet.events), Told(watched.o.events));
  EXPECT_EQ(SentRegardless(unwatched.quiet.events), SentRegardless(watched.o.events));
  EXPECT_EQ(unwatched.sink.events, watched.sink.events);
  // The mix reaches what it is meant to: full tables and duplicate addresses.
  EXPECT_GT(watched.t.MAC_2P.Refused, 0);
  EXPECT_GT(watched.t.IP_Addr.Refused + watched.t.IP__2P.Refused, 0);
  EXPECT_FALSE(watched.sink.events.empty());
}

}  // namespace
}  // namespace kv::test
