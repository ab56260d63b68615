// Broadcast domains by VLAN tags, and duplicate address events grouped into conflicts.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decode/decoded_frame.h"
#include "stats/place.h"

namespace kv::stats {

// A frame's broadcast domain: the ids of its VLAN tags, outermost first, packed 13 bits a tag
// (a marker bit above the 12-bit id), so that every stack of up to kMaxVlanTags tags has its own
// key; 0 is untagged. A tag with id 0 (a priority tag) belongs to no VLAN and is left out, so a
// priority-tagged frame is on the untagged domain. Tags beyond the kMaxVlanTags kept are not told.
using VlanDomain = std::uint64_t;
inline constexpr VlanDomain kUntagged = 0;

VlanDomain VlanDomainOf(const FrameFields& frame);
// The domain's VLAN ids, outermost first (none when untagged).
std::vector<std::uint16_t> VlanTags(VlanDomain domain);
// The innermost VLAN id (the one the stations themselves are on), or -1 when untagged.
int InnermostVlan(VlanDomain domain);

// The events of one conflict: one address of one kind claimed inside one broadcast domain by two
// bindings that differ in their other address; the same two bindings met again in either order
// are the same conflict.
struct Conflict {
  std::string kind;     // "ip", "mac", "ip6"
  std::string address;  // the address both claim
  VlanDomain domain = kUntagged;
  std::array<std::string, 2> addresses;  // the two bindings' other addresses: the earlier, the new
  std::int64_t count = 0;
  Seen first, last;
};

// The conflicts of a run in the order of their first event.
class ConflictLog {
 public:
  // One event: `earlier` is the other address of the binding stored before, `other` that of the
  // frame's binding.
  void Add(std::string_view kind, std::string_view address, VlanDomain domain, std::string_view earlier,
           std::string_view other, const Seen& at);
  const std::vector<Conflict>& list() const { return conflicts_; }
  void clear();

 private:
  std::vector<Conflict> conflicts_;
  std::unordered_map<std::string, std::size_t> index_;  // the key text of each conflict
};

}  // namespace kv::stats
