// The plain CSV tables of TCP and UDP: K_SERVICE.CSV and K_CONV.CSV, replaced whole by every run.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/text.h"
#include "platform/text_writer.h"
#include "reports/reports.h"
#include "stats/conversations.h"
#include "stats/services.h"

namespace kv::reports {
namespace {

// A row as every report file writes it: each field followed by the separator, then CR LF.
void Row(std::string& out, std::string_view separator, std::initializer_list<std::string_view> fields) {
  for (const std::string_view field : fields) {
    out += field;
    out += separator;
  }
  out += "\r\n";
}

std::string Num(std::int64_t n) { return IntToText(n); }
std::string_view YesNo(bool b) { return b ? "yes" : "no"; }

// The rows go out in pieces of about 256 KiB; the file appears under its name only when whole.
class PlainTable {
 public:
  explicit PlainTable(const std::string& name) : name_(name) { file_.Open(name); }
  std::string& Line() { return text_; }
  void Next() {
    if (text_.size() >= (std::size_t{256} << 10)) Flush();
  }
  void Commit() {
    Flush();
    platform::FinishWriting(file_.get(), name_);
    file_.Commit();
  }

 private:
  void Flush() {
    std::fwrite(text_.data(), 1, text_.size(), file_.get());  // a failure shows at FinishWriting
    text_.clear();
  }
  std::string name_;
  platform::ReplacingFile file_;
  std::string text_;
};

}  // namespace

void WriteLayer4Tables(ReportFileSet& r, const SessionSettings& s, const Tables& t,
                       const std::vector<TraceLabel>& traces) {
  const std::string separator = Cut(s.CsvSeparator, 3);
  {
    PlainTable out(r.files[rf::kService].Name);
    Row(out.Line(), separator, {"Protocol", "Port", "Frames", "Bytes", "Clients", "Servers"});
    for (const ServiceEntry* e : stats::RankedServices(t)) {
      Row(out.Line(), separator,
          {stats::ProtocolName(e->Protocol), Num(e->Port), Num(e->Frames), Num(e->Bytes), Num(e->Clients),
           Num(e->Servers)});
      out.Next();
    }
    out.Commit();
  }
  PlainTable out(r.files[rf::kConv].Name);
  Row(out.Line(), separator,
      {"Protocol", "Address A", "Port A", "Address B", "Port B", "Frames A>B", "Frames B>A", "Bytes A>B", "Bytes B>A",
       "First Trace", "First Frame", "First Time", "Last Trace", "Last Frame", "Last Time", "Duration (s)", "SYN",
       "FIN", "RST"});
  Ip6Text45 a, b;
  stats::DurationText21 seconds;
  for (int k = 1; k <= t.Conversations.TableCount(); ++k) {
    const ConversationEntry& e = t.Conversations[k];
    Row(out.Line(), separator,
        {stats::ProtocolName(e.Protocol), stats::ConversationAddress(e, true, a), Num(e.APort),
         stats::ConversationAddress(e, false, b), Num(e.BPort), Num(e.FramesAtoB), Num(e.FramesBtoA),
         Num(e.BytesAtoB), Num(e.BytesBtoA), Num(e.First.Trace + 1), Num(e.First.Frame), PlaceTime(e.First, traces),
         Num(e.Last.Trace + 1), Num(e.Last.Frame), PlaceTime(e.Last, traces), stats::DurationText(e, seconds),
         YesNo(e.Syn), YesNo(e.Fin), YesNo(e.Rst)});
    out.Next();
  }
  out.Commit();
}

}  // namespace kv::reports
