// K_STATION.CSV: every station of every layer with its sent and received counts and where it was
// first and last seen, one header row and one record per line; a place's time as the CSV tables
// write it.
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/address_text.h"
#include "core/text.h"
#include "platform/shown_name.h"
#include "platform/text_writer.h"
#include "reports/reports.h"
#include "stats/stats.h"

namespace kv::reports {
namespace {

// Writes one line per station, layer by layer, into a file that is committed only at the end.
// Layer walks a table and its received-only partner, Row puts one entry's fields together with
// Place and Vlans, and ListOut gathers the lines. The order of these headings must match the order
// in which Row, Place and Vlans append their fields, as nothing checks it. Place yields three
// fields, so the two places fill six of the thirteen columns.
constexpr std::array<std::string_view, 13> kColumns{
    "Layer",       "Address",    "Frames (Tx)", "Bytes (Tx)", "Frames (Rx)", "Bytes (Rx)", "First Trace",
    "First Frame", "First Time", "Last Trace",  "Last Frame", "Last Time",   "VLANs"};

// The lines gathered in a buffer and written in large pieces.
class ListOut {
 public:
  // Only a view of the separator and a borrowed file are kept; both must stay alive until the last
  // Flush.
  ListOut(std::FILE* file, std::string_view separator) : file_(file), separator_(separator) {}
  void Field(std::string_view text) {
    line_.append(text);
    line_.append(separator_);
  }
  void Number(std::int64_t n) {
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    Field(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
  }
  void EndLine() {
    line_.append("\r\n");
    // Written out only at a line end, once 65536 bytes are gathered; what remains waits for the
    // final Flush.
    if (line_.size() >= (1 << 16)) Flush();
  }
  void Flush() {
    if (!line_.empty()) std::fwrite(line_.data(), 1, line_.size(), file_);  // a failure shows at the commit
    line_.clear();
  }

 private:
  std::FILE* file_;
  std::string_view separator_;
  std::string line_;
};

struct ListContext {
  ListOut& out;
  const std::vector<TraceLabel>& traces;
  // Holds one name per trace at the same index as in traces; Place checks the index against traces
  // alone.
  std::vector<std::string> shownNames;
};

void Place(ListContext& c, const Seen& seen) {
  // A trace number outside the list gives an empty name, but the frame and time fields still
  // follow, so the columns do not shift.
  const bool known = seen.Trace >= 0 && static_cast<std::size_t>(seen.Trace) < c.traces.size();
  c.out.Field(known ? std::string_view(c.shownNames[static_cast<std::size_t>(seen.Trace)]) : std::string_view());
  c.out.Number(seen.Frame);
  c.out.Field(PlaceTime(seen, c.traces));
}

// The VLAN ids joined by "/".
void Vlans(ListContext& c, const VlanSet& vlans) {
  std::string text;
  for (std::uint16_t id : vlans.ids) {
    if (!text.empty()) text += '/';
    text += std::to_string(id);
  }
  // Written even for an empty set, which keeps the last column present.
  c.out.Field(text);
}

// A template because the IPv6 tables hold another entry type than the other layers; both must
// offer the members used here.
template <typename Entry>
void Row(ListContext& c, std::string_view layer, std::string_view address, const Entry& e) {
  c.out.Field(layer);
  c.out.Field(address);
  c.out.Number(e.FramesTx);
  c.out.Number(e.TotalBytes());
  c.out.Number(e.FramesRx);
  c.out.Number(e.BytesRx);
  Place(c, e.Where.First);
  Place(c, e.Where.Last);
  Vlans(c, e.Where.Vlans);
  c.out.EndLine();
}

// A station table's entries in entry order, then its received-only addresses in the order first
// seen; `text` gives an entry's address text.
template <typename Entry, typename TextOf>
void Layer(ListContext& c, std::string_view layer, const Table<Entry>& stations, const Table<Entry>& received,
           TextOf text) {
  // Entries count from 1. The address may be a view into a buffer that the next call of text
  // overwrites, so Row has to copy it before the loop goes on.
  for (int k = 1; k <= stations.TableCount(); ++k) Row(c, layer, text(stations[k]), stations[k]);
  for (int k = 1; k <= received.TableCount(); ++k)
    if (!received[k].TakenOver) Row(c, layer, text(received[k]), received[k]);
}

}  // namespace

std::string PlaceTime(const Seen& at, const std::vector<TraceLabel>& traces) {
  if (!at.Timed()) return {};
  const bool known = at.Trace >= 0 && static_cast<std::size_t>(at.Trace) < traces.size();
  // Without a known trace the time is shown with nine decimals, the full nanosecond.
  return stats::PlaceTimeText(at.Time, known ? traces[static_cast<std::size_t>(at.Trace)].timeDigits : 9);
}

void WriteStationList(const std::string& name, const SessionSettings& s, const Tables& t,
                      const std::vector<TraceLabel>& traces) {
  platform::ReplacingFile file;
  file.Open(name);
  // Declared before the writer that keeps a view of it, so it lives longer.
  const std::string separator = Cut(s.CsvSeparator, 3);
  ListOut out(file.get(), separator);
  ListContext c{out, traces, {}};
  // Made once per trace instead of once per line, and before the first Place needs them.
  for (const TraceLabel& trace : traces) c.shownNames.push_back(platform::ShownName(trace.name));
  for (std::string_view column : kColumns) out.Field(column);
  out.EndLine();
  // These buffers stand outside the lambdas because the lambdas return views into them; a local
  // text would be gone on return.
  MacText17 mac;
  IpText15 ip;
  NetText8 net;
  Ip6Text45 ip6;
  std::string ipx;
  Layer(c, "MAC", t.MAC_Addr, t.MAC_Rx, [&](const StationEntry& e) {
    AssignMacText(mac, e.Address);
    return mac.view();
  });
  Layer(c, "IPX", t.IPX_Addr, t.IPX_Rx, [&](const StationEntry& e) {
    AssignNetText(net, e.Network);
    AssignMacText(mac, e.Address);
    ipx.assign(net.view()).append(":").append(mac.view());
    return std::string_view(ipx);
  });
  Layer(c, "IP", t.IP_Addr, t.IP_Rx, [&](const StationEntry& e) {
    AssignIpText(ip, e.Network);
    return ip.view();
  });
  Layer(c, "IP6", t.IP6_Addr, t.IP6_Rx, [&](const Ip6StationEntry& e) {
    AssignIp6Text(ip6, e.Address);
    return ip6.view();
  });
  // The last lines are still in the buffer here; committing first would leave them out of the
  // file.
  out.Flush();
  file.Commit();
}

}  // namespace kv::reports
