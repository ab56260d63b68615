// The run document streamed with RapidJSON's Writer: the run, its trace files, the nine tables
// row by row, the duplicate address events, the routing counts and the stop.
#include "pipeline/run_document.h"

#include <rapidjson/writer.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "core/address_text.h"
#include "platform/cp437.h"
#include "platform/runtime_error.h"
#include "platform/text_writer.h"
#include "stats/conflicts.h"
#include "stats/nd.h"
#include "stats/conversations.h"
#include "stats/services.h"
#include "reports/plain_tables.h"
#include "stats/stats.h"
#include "trace/capture_input.h"

namespace kv::pipeline {
namespace {

// While the document is written to its file, SIGINT, SIGTERM and SIGHUP are held back, so that
// none ends the program with the temporary file still there; one that comes gives the document
// up, and is delivered once the temporary file is gone.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigemptyset(&held_);
    for (const int sig : kHeld) sigaddset(&held_, sig);
    sigprocmask(SIG_BLOCK, &held_, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  bool Pending() const {
    sigset_t pending;
    sigpending(&pending);
    for (const int sig : kHeld)
      if (sigismember(&pending, sig) == 1) return true;
    return false;
  }

 private:
  static constexpr int kHeld[] = {SIGINT, SIGTERM, SIGHUP};
  sigset_t held_{}, before_{};
};

struct DocumentGivenUp {};

// RapidJSON's output stream into a file through a 64 KiB buffer; each time the buffer is
// written, a held signal gives the document up.
class DocumentStream {
 public:
  using Ch = char;
  DocumentStream(std::FILE* out, const SignalsHeld* held) : out_(out), held_(held) {}
  void Put(char c) {
    if (used_ == buffer_.size()) Flush();
    buffer_[used_++] = c;
  }
  void Flush() {
    if (held_ && held_->Pending()) throw DocumentGivenUp{};
    if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, out_);  // a failure shows when the file is finished
    used_ = 0;
  }

 private:
  std::FILE* out_;
  const SignalsHeld* held_;
  std::array<char, 1 << 16> buffer_;
  std::size_t used_ = 0;
};

using JsonWriter = rapidjson::Writer<DocumentStream>;

// The length of the valid UTF-8 sequence at the start of s, or 0 when there is none.
std::size_t Utf8Sequence(std::string_view s) {
  // char may be signed; without the cast a byte such as 0xC3 would compare as negative and take
  // the ASCII branch. The text must not be empty, as byte 0 is read at once; both callers loop
  // only while bytes remain.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b = byte(0);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t cp = 0;
  // The lead byte fixes the length and gives the top bits. 0xC0 and 0xC1 are left out because they
  // could only start overlong forms, and 0xF5 upwards because they lie beyond U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07;
  else return 0;
  // A sequence cut off by the end of the text counts as invalid, and this keeps the loop below
  // inside the text.
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives 0xE9.
    cp = cp << 6 | (byte(i) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing beyond U+10FFFF.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

// Writes at most three bytes, so cp must be below 0x10000, which holds for every code page 437
// character. U+2591 becomes E2 96 91, and U+00FC becomes C3 BC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The writer and the few shapes every part of the document is made of.
class Document {
 public:
  Document(std::FILE* out, const SignalsHeld* held) : stream_(out, held), w_(stream_) {}
  JsonWriter& w() { return w_; }
  void Key(std::string_view key) { w_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size())); }
  void Text(std::string_view text) {
    if (Utf8Sequences(text)) {
      w_.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    } else {
      const std::string utf8 = Utf8Text(text);
      w_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
    }
  }
  void Field(std::string_view key, std::string_view text) {
    Key(key);
    Text(text);
  }
  void Field(std::string_view key, const char* text) { Field(key, std::string_view(text)); }
  void Field(std::string_view key, std::int64_t n) {
    Key(key);
    w_.Int64(n);
  }
  void Field(std::string_view key, int n) { Field(key, static_cast<std::int64_t>(n)); }
  void Field(std::string_view key, bool b) {
    Key(key);
    w_.Bool(b);
  }
  void Null(std::string_view key) {
    Key(key);
    w_.Null();
  }
  void End() { stream_.Flush(); }

 private:
  static bool Utf8Sequences(std::string_view s) {
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return true;
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t n = Utf8Sequence(s.substr(i));
      if (n == 0) return false;
      i += n;
    }
    return true;
  }
  DocumentStream stream_;
  JsonWriter w_;
};

std::string_view FormatText(TraceFormat f) {
  switch (f) {
    case TraceFormat::LandecoderEthernet: return "LANdecoder Ethernet";
    case TraceFormat::LandecoderTokenRing: return "LANdecoder Token Ring";
    case TraceFormat::Landecoder: return "LANdecoder";
    case TraceFormat::Pcap: return "pcap";
    case TraceFormat::Pcapng: return "pcapng";
    case TraceFormat::Unknown: break;
  }
  return "unknown";
}

// The link type of a trace: a capture's own; a LANdecoder trace's is that of its LAN (libpcap's
// numbers: 1 Ethernet, 6 IEEE 802.5 Token Ring); none for a file without a LAN type.
int LinkTypeOf(const TraceResult& t) {
  // A result of -1 means no link type, as for a LANdecoder file whose LAN is not known; Traces
  // then writes null for both the number and its name.
  switch (t.format) {
    case TraceFormat::LandecoderEthernet: return 1;
    case TraceFormat::LandecoderTokenRing: return 6;
    case TraceFormat::Pcap:
    case TraceFormat::Pcapng: return t.dataLink;
    default: return -1;
  }
}

// Nanoseconds as a number of seconds with nine decimals, exact.
std::string SecondsText(std::int64_t ns) {
  const bool negative = ns < 0;
  // The sign is taken off in unsigned arithmetic, because negating the smallest 64-bit value as a
  // signed number would overflow. For example, -1500000000 gives "-1.500000000".
  const std::uint64_t n = negative ? 0 - static_cast<std::uint64_t>(ns) : static_cast<std::uint64_t>(ns);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%llu.%09llu", negative ? "-" : "", static_cast<unsigned long long>(n / 1000000000),
                static_cast<unsigned long long>(n % 1000000000));
  return buf;
}

// The decimals of a second the time stamps of trace `trace` hold (9 for a trace not in the run).
int TimeDigits(const RunSummary& run, std::int32_t trace) {
  const bool known = trace >= 0 && static_cast<std::size_t>(trace) < run.traces.size();
  return known ? run.traces[static_cast<std::size_t>(trace)].timeDigits : 9;
}

// "time": a frame's time stamp in its trace's resolution, or null for a frame without one.
void TimeField(Document& d, const RunSummary& run, const Seen& at) {
  if (at.Timed())
    d.Field("time", stats::PlaceTimeText(at.Time, TimeDigits(run, at.Trace)));
  else
    d.Null("time");
}

// A place in the run: its trace file by number in `traces` and name, its frame number and the
// frame's time; null for a place no frame made.
void Place(Document& d, std::string_view key, const RunSummary& run, const Seen& at) {
  if (at.Trace < 0) {
    d.Null(key);
    return;
  }
  d.Key(key);
  d.w().StartObject();
  d.Field("trace", at.Trace);
  if (static_cast<std::size_t>(at.Trace) < run.traces.size())
    d.Field("file", run.traces[static_cast<std::size_t>(at.Trace)].name);
  else
    d.Null("file");
  d.Field("frame", static_cast<std::int64_t>(at.Frame));
  TimeField(d, run, at);
  d.w().EndObject();
}

// A broadcast domain: "vlan", the innermost VLAN id or null, and "vlanTags", every id outermost
// first (empty when untagged).
void Vlan(Document& d, stats::VlanDomain domain) {
  const int vlan = stats::InnermostVlan(domain);
  if (vlan < 0) d.Null("vlan");
  else d.Field("vlan", vlan);
  d.Key("vlanTags");
  d.w().StartArray();
  for (const std::uint16_t id : stats::VlanTags(domain)) d.w().Int(id);
  d.w().EndArray();
}

// First and last seen, the time between them, the rate of `bytes` over it and the VLANs.
void Sightings(Document& d, const RunSummary& run, const Sighting& s, std::int64_t bytes) {
  Place(d, "first", run, s.First);
  Place(d, "last", run, s.Last);
  std::int64_t ns = 0;
  if (stats::SeenSeconds(s, ns)) {
    const std::string seconds = SecondsText(ns);
    d.Key("durationSeconds");
    d.w().RawValue(seconds.data(), seconds.size(), rapidjson::kNumberType);
  } else {
    d.Null("durationSeconds");
  }
  double rate = 0;
  d.Key("bitsPerSecond");
  if (stats::SeenRate(s, bytes, rate))
    d.w().Double(rate);
  else
    d.w().Null();
  d.Key("vlans");
  d.w().StartArray();
  for (std::uint16_t id : s.Vlans.ids) d.w().Int(id);
  d.w().EndArray();
}

// A station's received counts and sightings; the rate is over the bytes sent and received.
template <typename Entry>
void StationSightings(Document& d, const RunSummary& run, const Entry& e) {
  d.Field("framesRx", e.FramesRx);
  d.Field("bytesRx", e.BytesRx);
  Sightings(d, run, e.Where, e.TotalBytes() + e.BytesRx);
}

// The addresses that received frames and sent none, in the order first seen; `address` writes
// an entry's address fields.
template <typename Entry, typename AddressOf>
void ReceivedOnly(Document& d, const RunSummary& run, const Table<Entry>& table, AddressOf address) {
  d.Key("receivedOnly");
  d.w().StartObject();
  d.Field("capacity", table.TableCapacity);
  d.Field("refused", table.Refused);
  d.Key("stations");
  d.w().StartArray();
  for (int k = 1; k <= table.TableCount(); ++k) {
    const Entry& e = table[k];
    if (e.TakenOver) continue;
    d.w().StartObject();
    address(e);
    StationSightings(d, run, e);
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

// The casts settle on the int overload of Field, so these settings come out as JSON numbers
// whatever integer type they are stored in.
void Switches(Document& d, const SessionSettings& s) {
  d.Key("switches");
  d.w().StartObject();
  d.Field("A", SwitchText(s.ShowArpOps));
  d.Field("B", SwitchText(s.BatchMode));
  d.Field("C", static_cast<int>(s.BackgroundColor));
  d.Field("D", static_cast<int>(s.FrameDelay));
  d.Field("E", SwitchText(s.HaltOnSystemErrors));
  d.Field("F", static_cast<int>(s.TargetFrame));
  d.Field("G", SwitchText(s.ShowDebug));
  d.Field("H", SwitchText(s.HaltOnAlarms));
  d.Field("M", static_cast<int>(s.DisplayLines));
  d.Field("S", s.CsvSeparator);
  d.Field("T", static_cast<int>(s.TableCapacity));
  d.Field("X", SwitchText(s.ShowHexDump));
  d.w().EndObject();
}

void Traces(Document& d, const RunSummary& run) {
  d.Key("traces");
  d.w().StartArray();
  for (const TraceResult& t : run.traces) {
    d.w().StartObject();
    d.Field("name", t.name);
    d.Field("format", FormatText(t.format));
    const int link = LinkTypeOf(t);
    if (link >= 0) {
      d.Field("linkType", link);
      d.Field("linkTypeName", trace::LinkTypeName(link));
    } else {
      d.Null("linkType");
      d.Null("linkTypeName");
    }
    d.Field("frames", t.frames);
    d.Field("bytes", t.bytes);
    d.Field("cutShort", t.cutShort);
    if (t.cutReason.empty()) d.Null("cutReason");
    else d.Field("cutReason", t.cutReason);
    if (t.problem.empty()) d.Null("problem");
    else d.Field("problem", t.problem);
    if (t.compressed) d.Field("compression", "gzip");
    else d.Null("compression");
    d.Field("fileBytes", static_cast<std::int64_t>(t.fileBytes));
    d.Field("uncompressedBytes", static_cast<std::int64_t>(t.dataBytes));
    d.Field("framesWithoutMac", t.framesWithoutMac);
    d.Key("undecoded");
    d.w().StartArray();
    for (const LinkTypeCount& c : t.undecoded) {
      d.w().StartObject();
      d.Field("linkType", c.linkType);
      d.Field("linkTypeName", trace::LinkTypeName(c.linkType));
      d.Field("frames", c.frames);
      d.w().EndObject();
    }
    d.w().EndArray();
    if (t.timed) {
      d.Field("firstTime", stats::PlaceTimeText(t.firstTime, 9));
      d.Field("lastTime", stats::PlaceTimeText(t.lastTime, 9));
      const std::string seconds = SecondsText(t.lastTime - t.firstTime);
      d.Key("durationSeconds");
      d.w().RawValue(seconds.data(), seconds.size(), rapidjson::kNumberType);
    } else {
      d.Null("firstTime");
      d.Null("lastTime");
      d.Null("durationSeconds");
    }
    d.Field("malformedArp", t.malformedArp);
    d.Field("arpProbes", t.arpProbes);
    d.Field("rarp", t.rarp);
    d.Key("vlans");
    d.w().StartArray();
    for (const TraceResult::VlanFrames& v : t.vlans) {
      d.w().StartObject();
      d.Field("id", v.id);
      d.Field("frames", v.frames);
      d.w().EndObject();
    }
    d.w().EndArray();
    d.w().EndObject();
  }
  d.w().EndArray();
}

// Opens the table's object and leaves it open: the caller adds its rows and must call EndObject
// itself.
template <typename TableType>
void TableHead(Document& d, std::string_view name, const TableType& t) {
  d.Key(name);
  d.w().StartObject();
  d.Field("capacity", t.TableCapacity);
  d.Field("entries", t.TableCount());
  d.Field("refused", t.Refused);
  // Compares the count with the limit, so a table filled exactly to its capacity is full even if
  // it has refused nothing.
  d.Field("full", t.TableCount() >= t.TableCapacity);
}

enum class Layer { Mac, Ipx, Ip };

// A station table in the summaries' ranking: most bytes sent first.
void Stations(Document& d, Tables& t, Layer layer, const RunSummary& run, Probe& probe) {
  const auto& table = layer == Layer::Mac ? t.MAC_Addr : (layer == Layer::Ipx ? t.IPX_Addr : t.IP_Addr);
  TableHead(d, layer == Layer::Mac ? "MAC_Addr" : (layer == Layer::Ipx ? "IPX_Addr" : "IP_Addr"), table);
  stats::SortByBytes(t, layer == Layer::Mac ? 1 : (layer == Layer::Ip ? 2 : 3), probe);
  // Address texts made in place: a table may hold a million stations.
  FixedText<17> mac;
  FixedText<15> ip;
  FixedText<8> network;
  const auto address = [&](const StationEntry& e) {
    if (layer == Layer::Mac) {
      AssignMacText(mac, e.Address);
      d.Field("address", mac.view());
    } else if (layer == Layer::Ipx) {
      AssignNetText(network, e.Network);
      AssignMacText(mac, e.Address);
      d.Field("network", network.view());
      d.Field("node", mac.view());
    } else {
      AssignIpText(ip, e.Network);
      d.Field("address", ip.view());
    }
  };
  d.Key("stations");
  d.w().StartArray();
  for (int k = 1; k <= t.RankCount; ++k) {
    const int number = t.RankIndex[static_cast<std::size_t>(k)];
    const StationEntry& e = table[number];
    d.w().StartObject();
    d.Field("rank", k);
    d.Field("entry", number);
    address(e);
    d.Field("frames", e.FramesTx);
    d.Field("bytes", e.TotalBytes());
    StationSightings(d, run, e);
    d.w().EndObject();
  }
  d.w().EndArray();
  ReceivedOnly(d, run, layer == Layer::Mac ? t.MAC_Rx : (layer == Layer::Ipx ? t.IPX_Rx : t.IP_Rx), address);
  d.w().EndObject();
}

// A pair table in entry order; A is the destination of the pair's first frame, B its source.
template <typename TableType>
void Pairs(Document& d, std::string_view name, const TableType& table, bool ipx, const RunSummary& run) {
  TableHead(d, name, table);
  d.Key("pairs");
  d.w().StartArray();
  // The texts of the pair summaries, made in place.
  MacText17 text;
  const auto side = [&](std::string_view key, std::string_view nodeKey, const PairSide& s) {
    stats::AssignPairKeyText(text, s);
    d.Field(key, text.view());
    if (!ipx) return;
    stats::AssignPairNodeText(text, s);
    d.Field(nodeKey, text.view());
  };
  for (int k = 1; k <= table.TableCount(); ++k) {
    const PairEntry& e = table[k];
    d.w().StartObject();
    d.Field("entry", k);
    side("A", "nodeA", e.A);
    side("B", "nodeB", e.B);
    d.Field("framesAtoB", e.FramesAtoB);
    d.Field("framesBtoA", e.FramesBtoA);
    d.Field("bytesAtoB", e.BytesAtoB);
    d.Field("bytesBtoA", e.BytesBtoA);
    Sightings(d, run, e.Where, e.BytesAtoB + e.BytesBtoA);
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

// IP6_Addr in its ranking, and IP6_2P in entry order, as the IPv4 tables.
void Ip6Stations(Document& d, Tables& t, const RunSummary& run, Probe& probe) {
  TableHead(d, "IP6_Addr", t.IP6_Addr);
  stats::SortByBytes(t, 4, probe);
  d.Key("stations");
  d.w().StartArray();
  Ip6Text45 text;
  for (int k = 1; k <= t.RankCount; ++k) {
    const int number = t.RankIndex[static_cast<std::size_t>(k)];
    const Ip6StationEntry& e = t.IP6_Addr[number];
    d.w().StartObject();
    d.Field("rank", k);
    d.Field("entry", number);
    AssignIp6Text(text, e.Address);
    d.Field("address", text.view());
    d.Field("frames", e.FramesTx);
    d.Field("bytes", e.TotalBytes());
    StationSightings(d, run, e);
    d.w().EndObject();
  }
  d.w().EndArray();
  ReceivedOnly(d, run, t.IP6_Rx, [&](const Ip6StationEntry& e) {
    AssignIp6Text(text, e.Address);
    d.Field("address", text.view());
  });
  d.w().EndObject();
}

void Ip6Pairs(Document& d, const Tables& t, const RunSummary& run) {
  TableHead(d, "IP6_2P", t.IP6_2P);
  d.Key("pairs");
  d.w().StartArray();
  Ip6Text45 text;
  for (int k = 1; k <= t.IP6_2P.TableCount(); ++k) {
    const Ip6PairEntry& e = t.IP6_2P[k];
    d.w().StartObject();
    d.Field("entry", k);
    AssignIp6Text(text, e.A);
    d.Field("A", text.view());
    AssignIp6Text(text, e.B);
    d.Field("B", text.view());
    d.Field("framesAtoB", e.FramesAtoB);
    d.Field("framesBtoA", e.FramesBtoA);
    d.Field("bytesAtoB", e.BytesAtoB);
    d.Field("bytesBtoA", e.BytesBtoA);
    Sightings(d, run, e.Where, e.BytesAtoB + e.BytesBtoA);
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

void ArpTable(Document& d, const Tables& t, const RunSummary& run) {
  TableHead(d, "ARP_Tabl", t.ARP_Tabl);
  d.Key("bindings");
  d.w().StartArray();
  for (int k = 1; k <= t.ARP_Tabl.TableCount(); ++k) {
    const ArpEntry& e = t.ARP_Tabl[k];
    FixedText<17> hw;
    FixedText<15> ip;
    AssignMacText(hw, e.HwAddress);
    AssignIpText(ip, e.IpAddress);
    d.w().StartObject();
    d.Field("entry", k);
    d.Field("hw", hw.view());
    d.Field("ip", ip.view());
    Vlan(d, e.Domain);
    Place(d, "learntAt", run, e.Learnt);
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

// ND_Tabl in table order, as ARP_Tabl, with each binding's VLAN (the innermost id, null when
// untagged), and the messages and probes read.
void NdTable(Document& d, const Tables& t, const RunSummary& run) {
  TableHead(d, "ND_Tabl", t.ND_Tabl);
  d.Field("messages", t.ND_Tabl.Messages);
  d.Field("probes", t.ND_Tabl.Probes);
  d.Key("bindings");
  d.w().StartArray();
  int k = 0;
  MacText17 hw;
  Ip6Text45 ip6;
  for (const NdEntry& e : t.ND_Tabl.entries) {
    AssignMacText(hw, e.HwAddress);
    AssignIp6Text(ip6, e.Address);
    d.w().StartObject();
    d.Field("entry", ++k);
    d.Field("hw", hw.view());
    d.Field("ip6", ip6.view());
    const int vlan = stats::InnermostVlan(e.Domain);
    if (vlan < 0) d.Null("vlan");
    else d.Field("vlan", vlan);
    Place(d, "learntAt", run, Seen{kNoTime, e.Learnt.Trace, e.Learnt.Frame});  // ND_Tabl names no time
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

void Binding(Document& d, std::string_view key, std::string_view ip, std::string_view hw) {
  d.Key(key);
  d.w().StartObject();
  d.Field("ip", ip);
  d.Field("hw", hw);
  d.w().EndObject();
}

void Duplicates(Document& d, const RunSummary& run) {
  d.Field("duplicateIp", run.duplicateIp);
  d.Field("duplicateMac", run.duplicateMac);
  d.Field("duplicateIp6", run.duplicateIp6);
  d.Key("duplicates");
  d.w().StartArray();
  for (const DuplicateResult& e : run.duplicates) {
    const bool ip = e.kind != stats::DuplicateKind::Mac;
    d.w().StartObject();
    d.Field("kind", e.kind == stats::DuplicateKind::Ip6 ? "IP6" : ip ? "IP" : "MAC");
    d.Field("address", ip ? e.ip : e.hw);
    Binding(d, "binding", e.ip, e.hw);
    Binding(d, "earlier", e.earlierIp, e.earlierHw);
    d.Field("l3Protocol", e.l3Protocol);
    Vlan(d, e.domain);
    TimeField(d, run, e.at);
    Place(d, "raisedAt", run, e.at);
    Place(d, "learntAt", run, e.learnt);
    d.w().EndObject();
  }
  d.w().EndArray();
}

// The duplicate address events grouped: one entry per address, domain and pair of bindings, with
// the number of its events and the first and last of them.
void Conflicts(Document& d, const RunSummary& run) {
  d.Key("conflicts");
  d.w().StartArray();
  for (const stats::Conflict& c : run.conflicts.list()) {
    d.w().StartObject();
    d.Field("kind", c.kind);
    d.Field("address", c.address);
    Vlan(d, c.domain);
    d.Key("addresses");
    d.w().StartArray();
    for (const std::string& a : c.addresses) d.Text(a);
    d.w().EndArray();
    d.Field("count", c.count);
    Place(d, "first", run, c.first);
    Place(d, "last", run, c.last);
    d.w().EndObject();
  }
  d.w().EndArray();
}

void SourceRouting(Document& d, const RunState& run) {
  // LanKind is that of the last file opened, and TokenRingInRun remembers the earlier ones. Null
  // therefore means that no Token Ring trace was seen, while zeros mean one was seen without such
  // frames.
  if (run.LanKind != LanKind::TokenRing && !run.reports.TokenRingInRun) {
    d.Null("sourceRouting");
    return;
  }
  const SR_Statistics& sr = run.sr;
  d.Key("sourceRouting");
  d.w().StartObject();
  d.Field("NSB", static_cast<std::int64_t>(sr.SR_TypeCount[kSrNsb]));
  d.Field("SRB", static_cast<std::int64_t>(sr.SR_TypeCount[kSrSrb]));
  d.Field("ARB", static_cast<std::int64_t>(sr.SR_TypeCount[kSrArb]));
  d.Key("hops");
  d.w().StartArray();
  // A count's position in the array is its index in SR_HopCount, so zero counts are written too.
  for (std::uint32_t n : sr.SR_HopCount) d.w().Int64(n);
  d.w().EndArray();
  d.w().EndObject();
}

// A number written as its text: the seconds of an interval keep their decimals exactly.
void NumberField(Document& d, std::string_view key, const std::string& number) {
  d.Key(key);
  d.w().RawValue(number.data(), number.size(), rapidjson::kNumberType);
}

// The traffic over time: every interval from the first, with its layer-3 protocols that had frames.
void Traffic(Document& d, const RunState& run) {
  const stats::TrafficSeries& t = run.traffic;
  const std::vector<int> ranking = stats::Layer3Ranking(t);
  d.Key("traffic");
  d.w().StartObject();
  d.Field("unit", t.unit == stats::TrafficUnit::Seconds ? "seconds" : "frames");
  NumberField(d, "interval", reports::IntervalText(t));
  d.Key("rows");
  d.w().StartArray();
  std::vector<std::size_t> next(ranking.size(), 0);
  for (std::size_t k = 0; k < t.rows.size(); ++k) {
    const auto interval = static_cast<std::int64_t>(k);
    d.w().StartObject();
    NumberField(d, "start", reports::IntervalStartText(t, interval));
    d.Field("frames", t.rows[k].frames);
    d.Field("bytes", t.rows[k].bytes);
    d.Key("protocols");
    d.w().StartObject();
    for (std::size_t i = 0; i < ranking.size(); ++i) {
      const std::vector<stats::TrafficSeries::Cell>& series = t.cells[static_cast<std::size_t>(ranking[i])];
      if (next[i] >= series.size() || series[next[i]].interval != interval) continue;
      const stats::TrafficCount& c = series[next[i]++].count;
      d.Key(run.protocols.layer3[static_cast<std::size_t>(ranking[i])]);
      d.w().StartObject();
      d.Field("frames", c.frames);
      d.Field("bytes", c.bytes);
      d.w().EndObject();
    }
    d.w().EndObject();
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

// The protocol mix as a tree: the MAC frame types, layer 3 under them, layer 4 under those.
void ProtocolTree(Document& d, const stats::ProtocolMix& m, int node) {
  d.w().StartArray();
  for (const int k : stats::RankedChildren(m, node)) {
    const stats::TrafficCount c = stats::NodeTotal(m, k);
    d.w().StartObject();
    d.Field("name", m.nodes[static_cast<std::size_t>(k)].name);
    d.Field("frames", c.frames);
    d.Field("bytes", c.bytes);
    d.Key("children");
    ProtocolTree(d, m, k);
    d.w().EndObject();
  }
  d.w().EndArray();
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  std::string out;
  // A lower bound: valid sequences keep their length and every other byte becomes one to three
  // bytes.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = Utf8Sequence(bytes.substr(i));
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      // Only the one offending byte is converted, and the scan resumes right after it, so valid
      // text behind a stray lead byte is kept. A lone 0x81 becomes the code page's u with
      // diaeresis, C3 BC.
      AppendUtf8(out, platform::Cp437ToUnicode(static_cast<std::uint8_t>(bytes[i])));
      ++i;
    }
  }
  return out;
}

namespace {

// The TCP and UDP tables: services ranked by bytes, conversations in the order they began.
void Services(Document& d, const Tables& t) {
  TableHead(d, "services", t.Services);
  d.Key("rows");
  d.w().StartArray();
  for (const ServiceEntry* e : stats::RankedServices(t)) {
    d.w().StartObject();
    d.Field("protocol", stats::ProtocolName(e->Protocol));
    d.Field("port", static_cast<int>(e->Port));
    d.Field("frames", e->Frames);
    d.Field("bytes", e->Bytes);
    d.Field("clients", e->Clients);
    d.Field("servers", e->Servers);
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

void Conversations(Document& d, const Tables& t, const RunSummary& run) {
  TableHead(d, "conversations", t.Conversations);
  d.Key("rows");
  d.w().StartArray();
  Ip6Text45 text;
  stats::DurationText21 duration;
  for (int k = 1; k <= t.Conversations.TableCount(); ++k) {
    const ConversationEntry& e = t.Conversations[k];
    d.w().StartObject();
    d.Field("protocol", stats::ProtocolName(e.Protocol));
    d.Field("a", stats::ConversationAddress(e, true, text));
    d.Field("aPort", static_cast<int>(e.APort));
    d.Field("b", stats::ConversationAddress(e, false, text));
    d.Field("bPort", static_cast<int>(e.BPort));
    d.Field("framesAtoB", e.FramesAtoB);
    d.Field("framesBtoA", e.FramesBtoA);
    d.Field("bytesAtoB", e.BytesAtoB);
    d.Field("bytesBtoA", e.BytesBtoA);
    Place(d, "first", run, e.First);
    Place(d, "last", run, e.Last);
    if (const std::string_view seconds = stats::DurationText(e, duration); !seconds.empty()) {
      d.Key("durationSeconds");
      d.w().RawValue(seconds.data(), seconds.size(), rapidjson::kNumberType);
    } else {
      d.Null("durationSeconds");
    }
    d.Field("syn", e.Syn);
    d.Field("fin", e.Fin);
    d.Field("rst", e.Rst);
    d.w().EndObject();
  }
  d.w().EndArray();
  d.w().EndObject();
}

void WriteDocument(std::FILE* out, RunState& run, const SessionSettings& s, Probe& probe, const SignalsHeld* held) {
  const RunSummary& summary = run.summary;
  Document d(out, held);
  d.w().StartObject();
  d.Field("program", "Korvantel");
  d.Field("version", "1.13");
  d.Field("started", s.DateTimeStamp);
  d.Field("folder", summary.folder);
  d.Field("eventFile", s.EventFileName);
  Switches(d, s);
  Traces(d, summary);
  d.Key("tables");
  d.w().StartObject();
  Tables& t = run.tables;
  Stations(d, t, Layer::Mac, summary, probe);
  Pairs(d, "MAC_2P", t.MAC_2P, false, summary);
  Stations(d, t, Layer::Ipx, summary, probe);
  Pairs(d, "IPX_2P", t.IPX_2P, true, summary);
  Stations(d, t, Layer::Ip, summary, probe);
  Pairs(d, "IP__2P", t.IP__2P, false, summary);
  Ip6Stations(d, t, summary, probe);
  Ip6Pairs(d, t, summary);
  ArpTable(d, t, summary);
  NdTable(d, t, summary);
  d.w().EndObject();
  Duplicates(d, summary);
  Conflicts(d, summary);
  SourceRouting(d, run);
  Services(d, t);
  Conversations(d, t, summary);
  Traffic(d, run);
  d.Key("protocols");
  ProtocolTree(d, run.protocols, -1);
  d.Field("stopped", summary.stopped);
  if (summary.stopped && !summary.traces.empty()) {
    // The last frame read is the one the run stopped at.
    const TraceResult& last = summary.traces.back();
    Place(d, "stoppedAt", summary,
          Seen{last.timed ? last.lastTime : kNoTime, static_cast<std::int32_t>(summary.traces.size() - 1),
               static_cast<std::int32_t>(summary.stoppedAtFrame)});
  }
  else
    d.Null("stoppedAt");
  d.w().EndObject();
  d.End();
  std::fputc('\n', out);
}

}  // namespace

void WriteRunDocument(std::FILE* out, RunState& run, const SessionSettings& s, Probe& probe) {
  WriteDocument(out, run, s, probe, nullptr);
}

void WriteRunDocumentFile(RunState& run, const SessionSettings& s, Probe& probe) {
  const std::string& name = s.RunDocumentName;
  if (name.empty()) return;
  if (name == "-") {
    run.document.reset(std::tmpfile());
    if (!run.document) platform::RuntimeError(platform::ioerr::kTooManyFiles, "standard output", "no temporary file");
    WriteRunDocument(run.document.get(), run, s, probe);
    platform::FinishWriting(run.document.get(), "standard output");
    return;
  }
  const SignalsHeld held;  // given back after the temporary file is renamed or removed
  platform::ReplacingFile file;
  file.Open(name);
  try {
    WriteDocument(file.get(), run, s, probe, &held);
  } catch (const DocumentGivenUp&) {
    return;  // the temporary file goes with `file`; the signal stops the run once it is delivered
  }
  if (held.Pending()) return;
  file.Commit();
}

}  // namespace kv::pipeline
