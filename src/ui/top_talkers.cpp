// Frame view 7: the top MAC, IP and IPX talkers by whole bytes sent, ranked by SortByBytes.
#include "ui/top_talkers.h"

#include <string>
#include <string_view>

#include "core/address_text.h"
#include "stats/stats.h"
#include "ui/run_screen.h"
#include "ui/screen_ops.h"
#include "core/text.h"

namespace kv::ui {
namespace {

constexpr std::uint8_t kLine = 196;  // code page 437 single horizontal line

// What differs between the three lists.
struct TalkerList {
  int kind;  // SortByBytes kind: 1 MAC_Addr, 2 IP_Addr, 3 IPX_Addr
  int left, right;
  int colour;
  std::string_view title;
  int bytesColumn;  // " bytes" in the title row
  int separatorLength;
  int countColumn;  // first of the nine columns of the byte count
};

constexpr TalkerList kMacList{1, 3, 34, 11, " MAC talkers", 24, 29, 21};
constexpr TalkerList kIpList{2, 35, 79, 9, " IP talkers", 39, 44, 36};
constexpr TalkerList kIpxList{3, 35, 79, 9, " IPX talkers", 39, 44, 36};

const Table<StationEntry>& TableOf(const Tables& t, int kind) {
  return kind == 1 ? t.MAC_Addr : kind == 2 ? t.IP_Addr : t.IPX_Addr;
}

std::string TalkerText(const Tables& t, int kind, int entry) {
  if (kind == 1) return stats::AddressText(t, "MAC", 6, entry);
  if (kind == 2) return stats::AddressText(t, "IP", 4, entry);
  return stats::AddressText(t, "IPX", 4, entry) + ":" + stats::AddressText(t, "IPX", 6, entry);
}

// The count ends in the ninth column from `column`; a longer count starts further left.
void WriteByteCount(platform::Screen& s, int column, std::int64_t bytes) {
  std::string text = IntToText(bytes);
  const int width = 9;
  const int length = static_cast<int>(text.size());
  if (length < width) text.insert(0, static_cast<std::size_t>(width - length), ' ');
  s.GoTo(length > width ? column + width - length : column, s.CursorRow());
  s.Write(text);
}

void DrawList(Program& p, const TalkerList& list, int top) {
  const auto& table = TableOf(p.run.tables, list.kind);
  if (table.TableCount() == 0) return;
  platform::Screen& s = p.screen();
  const int n = p.monitor.TopTalkerLines;
  s.SetWindow(list.left, top, list.right, top + n + 1);
  s.SetForeground(list.colour);
  s.Write("Top " + IntToText(n) + std::string(list.title));
  s.GoTo(list.bytesColumn, s.CursorRow());
  s.Write(" bytes");
  s.LineEnd();
  for (int i = 0; i < list.separatorLength; ++i) s.WriteChar(kLine);
  s.LineEnd();

  SetColors(s, 0, 15);
  RunScreen escape(p);  // the ESC check after every entry ranked
  stats::RankPlaces(p.run.tables, list.kind, n, escape);
  const int shown = std::min(n, p.run.tables.RankCount);
  for (int k = 1; k <= shown; ++k) {
    const int entry = p.run.tables.RankIndex[static_cast<std::size_t>(k)];
    s.ClearToEndOfLine();
    s.Write(TalkerText(p.run.tables, list.kind, entry));
    WriteByteCount(s, list.countColumn, table[entry].TotalBytes());
    if (k < n) s.LineEnd();
  }
}

}  // namespace

void ShowTopTalkers(Program& p) {
  p.screen().SetBackground(0);
  MonitorState& m = p.monitor;
  ++m.TalkerRefreshCount;
  if (p.settings.FrameDelay == 0) {
    if (m.TalkerRefreshCount < 10) return;
    m.TalkerRefreshCount = 0;
  }
  // The count is set when the view is chosen; the view stays chosen into later runs, whose
  // display may have the other height, and 15 talkers do not fit 25 rows.
  m.TopTalkerLines = p.screen().Rows() > 25 ? 15 : 7;
  const int n = m.TopTalkerLines;
  DrawList(p, kMacList, 3);
  DrawList(p, kIpList, 3);
  DrawList(p, kIpxList, n + 6);
  platform::Screen& s = p.screen();
  m.TalkerCursorColumn = s.CursorColumn();
  m.TalkerCursorRow = s.CursorRow();
  s.SetWindow(1, 2, 1, 2);
}

}  // namespace kv::ui
