// Broadcast domains from VLAN tags, and the grouping of events into conflicts.
#include "stats/conflicts.h"

#include <gtest/gtest.h>

namespace kv::stats {
namespace {

// Each case goes through VlanDomainOf and back through VlanTags, so the expected tags are those
// that survive: an id of 0 drops out, and a depth of six yields the four ids that are held.
TEST(VlanDomains, EachStackOfTagsIsItsOwnDomain) {
  const struct {
    const char* name;
    int depth;
    std::array<std::uint16_t, kMaxVlanTags> ids;
    std::vector<std::uint16_t> tags;
  } kCases[] = {
      {"untagged", 0, {}, {}},
      {"priority tag", 1, {0}, {}},
      {"VLAN 10", 1, {10}, {10}},
      {"QinQ 100 / 10", 2, {100, 10}, {100, 10}},
      {"QinQ 10 / 100", 2, {10, 100}, {10, 100}},
      {"priority tag inside 100", 2, {100, 0}, {100}},
      {"four tags", 4, {1, 2, 3, 4095}, {1, 2, 3, 4095}},
      {"six tags: four kept", 6, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  std::vector<VlanDomain> seen;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FrameFields f;
    f.VLAN_Depth = static_cast<std::uint8_t>(c.depth);
    f.VLAN_Id = c.ids;
    const VlanDomain d = VlanDomainOf(f);
    EXPECT_EQ(VlanTags(d), c.tags);
    // The innermost tag is the last one kept, 10 for 100 / 10, and -1 stands for no tag at all.
    EXPECT_EQ(InnermostVlan(d), c.tags.empty() ? -1 : c.tags.back());
    seen.push_back(d);
  }
  // 100 / 10 and 10 / 100 differ from each other and from 10 alone.
  EXPECT_NE(seen[3], seen[4]);
  // These indexes follow the order of kCases, so a case inserted further up shifts them.
  EXPECT_NE(seen[3], seen[2]);
  EXPECT_EQ(seen[0], seen[1]);
}

TEST(ConflictLog, EventsOfTheSameAddressesAndDomainAreOneConflict) {
  ConflictLog log;
  const auto at = [](int frame) { return Seen{kNoTime, 0, frame}; };
  log.Add("ip", "10.0.0.5", kUntagged, "A", "B", at(2));
  log.Add("ip", "10.0.0.5", kUntagged, "B", "A", at(4));  // either order
  log.Add("ip", "10.0.0.5", 0x100A, "A", "B", at(5));     // another domain
  log.Add("ip", "10.0.0.5", kUntagged, "A", "C", at(6));  // another binding
  log.Add("mac", "10.0.0.5", kUntagged, "A", "B", at(7)); // another kind
  log.Add("ip", "10.0.0.5", kUntagged, "A", "B", at(9));
  const std::vector<Conflict>& c = log.list();
  // Six events make four conflicts: frames 2, 4 and 9 fall together, while 5, 6 and 7 each differ
  // in one part of the key.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].count, 3);
  EXPECT_EQ(c[0].first.Frame, 2);
  EXPECT_EQ(c[0].last.Frame, 9);
  // The addresses stay in the order of the first event, although frame 4 gave them reversed.
  EXPECT_EQ(c[0].addresses, (std::array<std::string, 2>{"A", "B"}));
  for (std::size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c[i].count, 1);
  EXPECT_EQ(c[1].domain, 0x100Au);
}

}  // namespace
}  // namespace kv::stats
