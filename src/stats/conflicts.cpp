// Broadcast domains by VLAN tags, and the grouping of duplicate address events into conflicts.
#include "stats/conflicts.h"

#include <algorithm>

namespace kv::stats {

namespace {
constexpr int kTagBits = 13;
constexpr VlanDomain kTagMarker = VlanDomain{1} << 12;
constexpr VlanDomain kIdMask = kTagMarker - 1;
}  // namespace

VlanDomain VlanDomainOf(const FrameFields& frame) {
  VlanDomain domain = kUntagged;
  const int kept = std::min<int>(frame.VLAN_Depth, kMaxVlanTags);
  for (int i = 0; i < kept; ++i) {
    const std::uint16_t id = frame.VLAN_Id[static_cast<std::size_t>(i)] & kIdMask;
    // The shift leaves the innermost tag in the low 13 bits: ids 5 then 7 give 0x1005, then
    // 0x200B007.
    if (id != 0) domain = domain << kTagBits | kTagMarker | id;
  }
  return domain;
}

std::vector<std::uint16_t> VlanTags(VlanDomain domain) {
  std::vector<std::uint16_t> tags;
  // The innermost id comes out first, 0x200B007 giving 7 then 5, hence the reversal below.
  for (; domain != 0; domain >>= kTagBits) tags.push_back(static_cast<std::uint16_t>(domain & kIdMask));
  std::reverse(tags.begin(), tags.end());
  return tags;
}

int InnermostVlan(VlanDomain domain) { return domain == kUntagged ? -1 : static_cast<int>(domain & kIdMask); }

void ConflictLog::Add(std::string_view kind, std::string_view address, VlanDomain domain, std::string_view earlier,
                      std::string_view other, const Seen& at) {
  // The two other addresses in a fixed order, so that A against B and B against A meet.
  const std::string_view low = std::min(earlier, other), high = std::max(earlier, other);
  std::string key;
  // The zero bytes keep neighbouring parts apart, so that "a" with "bc" and "ab" with "c" make
  // different keys.
  key.append(kind).append(1, '\0').append(address).append(1, '\0').append(std::to_string(domain));
  key.append(1, '\0').append(low).append(1, '\0').append(high);
  // The size is the position push_back is about to fill; a key already present keeps its old one.
  const auto [it, made] = index_.try_emplace(std::move(key), conflicts_.size());
  if (made)
    conflicts_.push_back({std::string(kind), std::string(address), domain, {std::string(earlier), std::string(other)},
                          0, at, at});
  // Taken after push_back, which may move the elements; a new conflict's count of 0 becomes 1
  // here.
  Conflict& c = conflicts_[it->second];
  ++c.count;
  c.last = at;
}

// Both are emptied together, since a position left in index_ would point past the end of
// conflicts_.
void ConflictLog::clear() {
  conflicts_.clear();
  index_.clear();
}

}  // namespace kv::stats
