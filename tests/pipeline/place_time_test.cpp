// The time of a place in a run: every table writes it in its trace's resolution (pcapng's
// if_tsresol here), the run document and the CSV tables alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_test_support.h"
#include "support/capture_builder.h"
#include "support/run_document.h"
#include "support/trace_builder.h"

namespace kv::test {
namespace {

// Runs the program over a two-frame pcapng capture once per time resolution and checks that the
// same time text appears in the ARP, MAC and conversation parts of the run document and in both
// CSV tables. Both frames of a capture carry the same stamp, so first, last and learnt times must
// all equal the case's text. Each case has its own Harness, so no case reads another's output.
constexpr std::uint64_t k1997 = 852076800;  // 1997-01-01T00:00:00Z

// A UDP datagram from port 1025 to port 53.
Bytes Udp(const Bytes& source, const Bytes& destination) {
  Bytes ip = Ipv4(17, source, destination, 8);
  const Bytes ports = Concat({U16(1025), U16(53), U16(8)});
  // Overwrites the first 6 bytes behind the 20-byte IPv4 header in place, so the packet keeps its
  // length.
  std::copy(ports.begin(), ports.end(), ip.begin() + 20);
  return ip;
}

TEST(PlaceTime, EveryTableShowsItInItsTracesResolution) {
  // In the binary case the unit is 2^-20 second: the shift by 20 turns seconds into units, and 1
  // << 19 is 524288 of 1048576 units, half a second.
  const struct {
    const char* name;
    int resolution;       // if_tsresol's byte, -1 none (microseconds)
    std::uint64_t stamp;  // the frames' time stamp in that unit
    const char* time;
  } cases[] = {
      {"no if_tsresol: microseconds", -1, k1997 * 1000000 + 123456, "1997-01-01T00:00:00.123456Z"},
      {"milliseconds", 3, k1997 * 1000 + 123, "1997-01-01T00:00:00.123Z"},
      {"nanoseconds, though whole microseconds", 9, k1997 * 1000000000 + 123456000, "1997-01-01T00:00:00.123456000Z"},
      {"whole seconds: one decimal", 0, k1997, "1997-01-01T00:00:00.0Z"},
      {"a binary fraction: nine decimals", 0x80 | 20, k1997 << 20 | 1 << 19, "1997-01-01T00:00:00.500000000Z"},
  };
  const Bytes macA{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}, macB{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    PcapngWriter w;
    w.Interface(kLinkEthernet, c.resolution);
    w.Enhanced(0, c.stamp, EthernetFrame(kBroadcast, macA, 0x0806,
                                         Concat({ArpBody(1, macA, {10, 0, 0, 1}, Repeat(0, 6), {10, 0, 0, 2}),
                                                 Repeat(0, 18)})));
    w.Enhanced(0, c.stamp, EthernetFrame(macB, macA, 0x0800, Udp({10, 0, 0, 1}, {10, 0, 0, 2})));
    h.dir.Write("T.PCAPNG", w.bytes());
    ASSERT_EQ(h.Run({"T.PCAPNG", "-B:ON", "-H:OFF", "-S:,", "--json", "run.json"}), 1) << h.ErrorOutput();
    const rapidjson::Document doc = ParseRunDocument(h.dir.Read("run.json"));
    ASSERT_TRUE(doc.IsObject());
    const auto& tables = doc["tables"];
    EXPECT_EQ(std::string(tables["ARP_Tabl"]["bindings"][0]["learntAt"]["time"].GetString()), c.time);
    EXPECT_EQ(std::string(tables["MAC_Addr"]["stations"][0]["first"]["time"].GetString()), c.time);
    EXPECT_EQ(std::string(doc["conversations"]["rows"][0]["last"]["time"].GetString()), c.time);
    // The commas on both sides, the separator set by -S:, make the match a whole CSV field.
    const std::string field = std::string(",") + c.time + ",";
    const std::vector<std::string> conv = Lines(h.dir.Read("K_CONV.CSV"));
    // A header and one record: only the UDP datagram makes a conversation, the ARP request adds
    // none.
    ASSERT_EQ(conv.size(), 2u);
    EXPECT_NE(conv[1].find(field), std::string::npos) << conv[1];
    const std::vector<std::string> stations = Lines(h.dir.Read("K_STATION.CSV"));
    ASSERT_GE(stations.size(), 2u);
    EXPECT_NE(stations[1].find(field), std::string::npos) << stations[1];
  }
}

}  // namespace
}  // namespace kv::test
