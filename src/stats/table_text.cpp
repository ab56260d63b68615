// Address texts of table entries, the spans of the places where entries were seen, and
// the status messages the table steps put together.
#include "core/address_text.h"
#include "core/text.h"
#include "stats/stats.h"

namespace kv::stats {

bool SeenSeconds(const Sighting& s, std::int64_t& nanoseconds) {
  if (!s.First.Timed() || !s.Last.Timed()) return false;
  nanoseconds = s.Last.Time - s.First.Time;
  return true;
}

bool SeenRate(const Sighting& s, std::int64_t bytes, double& bitsPerSecond) {
  std::int64_t ns = 0;
  if (!SeenSeconds(s, ns) || ns <= 0) return false;
  bitsPerSecond = static_cast<double>(bytes) * 8.0 * 1e9 / static_cast<double>(ns);
  return true;
}

std::string AddressText(const Tables& t, std::string_view kind, int length, int entryNumber) {
  const auto inside = [entryNumber](const auto& table) {
    return entryNumber >= 1 && entryNumber <= table.TableCount();
  };
  if (kind == "MAC" && length == 6 && inside(t.MAC_Addr)) return MacText(t.MAC_Addr[entryNumber].Address);
  if (kind == "IP" && length == 4 && inside(t.IP_Addr)) return IpText(t.IP_Addr[entryNumber].Network);
  if (kind == "IPX" && length == 4 && inside(t.IPX_Addr)) return NetText(t.IPX_Addr[entryNumber].Network);
  if (kind == "IPX" && length == 6 && inside(t.IPX_Addr)) return MacText(t.IPX_Addr[entryNumber].Address);
  if (kind == "IP6" && length == 16 && inside(t.IP6_Addr)) return Ip6Text(t.IP6_Addr[entryNumber].Address);
  if (kind == "ARP" && length == 4 && inside(t.ARP_Tabl)) return IpText(t.ARP_Tabl[entryNumber].IpAddress);
  if (kind == "ARP" && length == 6 && inside(t.ARP_Tabl)) return MacText(t.ARP_Tabl[entryNumber].HwAddress);
  return {};
}

bool IpAbove(const Tables& t, const DecodedFrame& d, int arpEntryNumber) {
  const auto& table = t.ARP_Tabl;
  if (arpEntryNumber < 1 || arpEntryNumber > table.TableCount()) return false;
  // std::array compares element by element, first octet most significant.
  return table[arpEntryNumber].IpAddress > d.frame.ARP_SenderIp;
}

void StatusMessage(Probe& probe, std::initializer_list<std::string_view> parts, int colour) {
  TextBuffer text;
  // A text of one part is sent as it is, as long as putting it together would not cut it.
  if (parts.size() == 1 && parts.begin()->size() <= text.size())
    probe.Stage(*parts.begin(), colour);
  else
    probe.Stage(Compose(text, parts), colour);
}

}  // namespace kv::stats
