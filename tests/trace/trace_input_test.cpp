// The trace reader: record layouts, the LAN type letter, short and broken files, over-long slices.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/byte_reader.h"
#include "support/harness.h"
#include "support/program_steps.h"
#include "support/trace_builder.h"
#include "trace/trace_input.h"
#include "trace/trace_observer.h"

using namespace std::string_literals;

namespace kv::test {
namespace {

struct Read {
  std::vector<int> slices;       // SliceLength of each frame delivered for decoding
  std::vector<int> lengths;      // FrameLength of each
  std::vector<std::uint8_t> first;  // the first frame byte of each
  int lastFrameNumber = 0;
  std::string lan;
  std::int64_t frames = 0;  // what the reader counted as whole records
  bool cutShort = false;
  bool noTrace = false;
};

Read ReadAll(ProgramFixture& f, const TraceBuilder& t, const std::string& lanBefore = "?") {
  t.WriteTo("T.ENF");
  Program& p = f.p();
  p.run.LanKind = LanKindOf(lanBefore);
  p.settings.CurrentTrace.Name = "T.ENF";
  trace::OpenTraceInput(p);
  p.run.frame.FrameNumber = 0;
  trace::ReadTraceHeader(p);
  Read r;
  while (!trace::TraceInputAtEnd(p) && trace::ReadFrameRecord(p)) {
    r.slices.push_back(p.run.frame.SliceLength);
    r.lengths.push_back(p.run.frame.FrameLength);
    r.first.push_back(p.run.frame.Data()[0]);
  }
  r.lastFrameNumber = p.run.frame.FrameNumber;
  r.lan = std::string(LanKindText(p.run.LanKind));
  trace::CloseTraceInput(p);
  const SourceFacts facts = TraceInputFacts(p.run.input);
  r.frames = facts.frames;
  r.cutShort = facts.cutShort;
  r.noTrace = !facts.problem.empty();
  return r;
}

TEST(TraceReader, RecordLayoutsOfBothLans) {
  TempDir d;
  {
    ProgramFixture f;
    // Stored length 0x0046 = 70: 46 frame bytes after the 30 header bytes; the next record follows.
    TraceBuilder t('e');
    t.Record(0x46, 64, Repeat(0xA1, 46)).Frame(Repeat(0xB2, 60));
    const Read r = ReadAll(f, t);
    EXPECT_EQ(r.lan, "ETH");
    EXPECT_EQ(r.slices, (std::vector<int>{46, 60}));
    EXPECT_EQ(r.lengths, (std::vector<int>{64, 60}));
    EXPECT_EQ(r.first, (std::vector<std::uint8_t>{0xA1, 0xB2}));
    EXPECT_EQ(t.bytes().size(), 98u + 76u + 90u);
  }
  {
    ProgramFixture f;
    TraceBuilder t('t');
    t.Record(0x46, 48, Repeat(0xC3, 48)).Frame(Repeat(0xD4, 20));
    const Read r = ReadAll(f, t);
    EXPECT_EQ(r.lan, "TOK");
    EXPECT_EQ(r.slices, (std::vector<int>{48, 20}));
    EXPECT_EQ(r.first, (std::vector<std::uint8_t>{0xC3, 0xD4}));
  }
}

TEST(TraceReader, BrokenAndShortFiles) {
  TempDir d;
  constexpr bool cut = true, whole = false, noTrace = true, trace = false;
  struct Case {
    const char* name;
    TraceBuilder trace;
    std::string lanBefore;
    std::vector<int> slices;
    int lastFrameNumber;
    std::string lan;
    bool cutShort;  // a file that ends inside a record (or its file header)
    bool noTrace;   // no whole header or no LAN type letter: named as no trace, gives no frame
  } cases[] = {
      {"upper-case letter sets no type", TraceBuilder('E').Frame(Repeat(1, 60)), "?", {}, 0, "?", whole, noTrace},
      {"no type taken from the last file", TraceBuilder('E').Frame(Repeat(1, 60)), "ETH", {}, 0, "ETH", whole,
       noTrace},
      {"empty file", TraceBuilder('e').Cut(98), "?", {}, 0, "?", whole, noTrace},
      {"header only", TraceBuilder('e'), "?", {}, 0, "ETH", whole, trace},
      {"shorter than a header", TraceBuilder('e').Cut(10), "?", {}, 0, "?", whole, noTrace},
      {"record header cut short", TraceBuilder('e').Frame(Repeat(1, 60)).Frame(Repeat(2, 60)).Cut(70), "?", {60}, 1,
       "ETH", cut, trace},
      {"header with no byte after it", TraceBuilder('e').Frame(Repeat(1, 60)).Record(84, 60, {}), "?", {60}, 1,
       "ETH", cut, trace},
      {"frame bytes cut short: counted, not decoded", TraceBuilder('e').Frame(Repeat(1, 60)).Frame(Repeat(2, 60)).Cut(1),
       "?", {60}, 2, "ETH", cut, trace},
      {"final complete record is decoded", TraceBuilder('e').Frame(Repeat(1, 60)).Frame(Repeat(2, 61)), "?", {60, 61}, 2,
       "ETH", whole, trace},
      {"slice shorter than the frame", TraceBuilder('e').Frame(Repeat(1, 64), 1514), "?", {64}, 1, "ETH", whole, trace},
      {"zero slice consumes one byte", TraceBuilder('e').Record(24, 60, {9}).Frame(Repeat(3, 60)), "?", {0, 60}, 2,
       "ETH", whole, trace},
      {"negative slice consumes one byte", TraceBuilder('e').Record(10, 60, {9}).Frame(Repeat(3, 60)), "?", {-14, 60},
       2, "ETH", whole, trace},
      {"over-long slice keeps the file in step", TraceBuilder('e').Frame(Repeat(5, 3000)).Frame(Repeat(6, 60)), "?",
       {3000, 60}, 2, "ETH", whole, trace},
  };
  for (Case& c : cases) {
    ProgramFixture f;
    const Read r = ReadAll(f, c.trace, c.lanBefore);
    EXPECT_EQ(r.slices, c.slices) << c.name;
    EXPECT_EQ(r.lastFrameNumber, c.lastFrameNumber) << c.name;
    EXPECT_EQ(r.lan, c.lan) << c.name;
    EXPECT_EQ(r.frames, static_cast<std::int64_t>(c.slices.size())) << c.name;
    EXPECT_EQ(r.cutShort, c.cutShort) << c.name;
    EXPECT_EQ(r.noTrace, c.noTrace) << c.name;
  }
}

// Tells the reader whether anyone watches the passing stages; counts the ESC checks.
class WatchingObserver final : public trace::TraceObserver {
 public:
  explicit WatchingObserver(bool watching) { Wants(true, watching); }
  void Stage(std::string_view, int) override { ++stages; }
  void Byte(int, std::uint8_t) override {}
  void Step() override { ++steps; }
  void HeaderStart() override {}
  void HeaderByte(std::uint8_t) override {}
  void HeaderEnd(LanKind) override {}
  void Problem(std::string_view) override {}
  long stages = 0, steps = 0;
};

// What a reading of the whole file gave: every record as the decoders see it, the counts, and the
// share of the file read after each record.
struct Records {
  std::vector<std::int32_t> numbers, slices, lengths;
  std::vector<Bytes> headers, stored;
  std::int64_t frames = 0, bytes = 0;
  bool cutShort = false;
  std::vector<double> shares;
  // Empty, or which frame's bytes changed after it was read: when the reader read on, in a copy of
  // the record, after the close.
  std::string lost;
  bool operator==(const Records& o) const {
    return numbers == o.numbers && slices == o.slices && lengths == o.lengths && headers == o.headers &&
           stored == o.stored && frames == o.frames && bytes == o.bytes && cutShort == o.cutShort &&
           shares == o.shares && lost == o.lost;
  }
};

void KeepsItsBytes(Records& r, const FrameRecord& f, const char* when) {
  if (r.lost.empty() && Bytes(f.Data(), f.Data() + f.Stored()) != r.stored.back())
    r.lost = "frame " + std::to_string(r.stored.size()) + ": other bytes " + when;
}

Records ReadRecords(const std::string& name, Switch debug, WatchingObserver& o) {
  TraceInput in;
  TraceFile current{name};
  FrameRecord f;
  LanKind lan = LanKind::Unknown;
  trace::OpenTraceInput(in, current, f, o);
  trace::ReadTraceHeader(in, lan, debug, o);
  Records r;
  bool read = false;  // f holds the last frame, read whole
  for (;;) {
    // The end test may read on into the reader's next bytes: the frame before keeps its own.
    const bool atEnd = trace::TraceInputAtEnd(in);
    if (read) KeepsItsBytes(r, f, "after the end test");
    if (atEnd || !(read = trace::ReadFrameRecord(in, f, lan, debug, o))) break;
    r.numbers.push_back(f.FrameNumber);
    r.slices.push_back(f.SliceLength);
    r.lengths.push_back(f.FrameLength);
    r.headers.emplace_back(f.RecordHeader.begin(), f.RecordHeader.end());
    r.stored.emplace_back(f.Data(), f.Data() + f.Stored());
    r.shares.push_back(trace::TraceInputShare(in));
    KeepsItsBytes(r, FrameRecord(f), "in a copy");
  }
  const SourceFacts facts = TraceInputFacts(in);
  r.frames = facts.frames;
  r.bytes = facts.bytes;
  r.cutShort = facts.cutShort;
  trace::CloseTraceInput(in, current);
  if (read) KeepsItsBytes(r, f, "after the close");
  return r;
}

// Frames of every size from 1 byte to more than the frame buffer holds, some thousands of them, so
// that records lie across the ends of the reader's buffer.
TraceBuilder ManySizes(char lan, int frames) {
  TraceBuilder t(lan);
  for (int i = 0; i < frames; ++i) {
    Bytes b(static_cast<std::size_t>(i % 7 == 0 ? 2000 + i % 600 : 1 + (i * 37) % 1514));
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(i + k * 3);
    t.Frame(b, 60 + i % 1454);
  }
  return t;
}

// A 60-byte frame across each end of the reader's buffer (every read fills it whole), split there
// after 0 to 90 of its record's bytes: inside its header, just after it, inside its bytes, one byte
// short of its end.
TraceBuilder AcrossBlockEnds(char lan, std::size_t blockSize = platform::ByteReader::kBuffer, std::size_t first = 0,
                             std::size_t last = 9) {
  TraceBuilder t(lan);
  const std::size_t header = t.HeaderLength(), record = header + 60;
  const std::size_t splits[] = {0, 1, header - 1, header, header + 1, record - 1, record, record + 1, 2};
  std::size_t at = t.bytes().size();
  std::uint8_t mark = 0;
  for (std::size_t k = first; k < std::min(last, std::size(splits)); ++k) {
    const std::size_t target = (k - first + 1) * blockSize - splits[k];
    while (target - at > header + 1500 + header + 1) {
      t.Frame(Repeat(++mark, 1500));
      at += header + 1500;
    }
    const std::size_t filler = target - at - header;
    t.Frame(Repeat(++mark, filler));
    t.Frame(Repeat(++mark, 60));
    at = target + record;
  }
  return t;
}

TEST(TraceReader, RecordsReadTheSameWhetherWatchedOrNotAndWhereverTheReadersBlocksEnd) {
  TempDir d;
  struct Case {
    const char* name;
    TraceBuilder trace;
  } cases[] = {
      {"Ethernet, split at every place of a record", AcrossBlockEnds('e')},
      {"Token Ring, split at every place of a record", AcrossBlockEnds('t')},
      {"Ethernet, across many blocks", ManySizes('e', 6000)},
      {"Token Ring, across many blocks", ManySizes('t', 6000)},
      {"cut short inside the last record", ManySizes('e', 4000).Cut(100)},
      {"cut short in the last record header", ManySizes('e', 100).Frame(Repeat(1, 60)).Cut(70)},
      {"zero, negative and over-long slices",
       TraceBuilder('e').Record(24, 60, {9}).Record(10, 60, {8}).Frame(Repeat(5, 3000)).Frame(Repeat(6, 60))},
  };
  for (const Case& c : cases) {
    c.trace.WriteTo("T.ENF");
    WatchingObserver quiet(false), watching(true), debugging(true);
    const Records quick = ReadRecords("T.ENF", Switch::Off, quiet);
    EXPECT_EQ(quiet.stages, 0) << c.name;
    ASSERT_FALSE(quick.numbers.empty()) << c.name;
    EXPECT_EQ(quick.lost, "") << c.name;
    if (!quick.cutShort) {
      EXPECT_EQ(quick.shares.back(), 1.0) << c.name;
    }
    EXPECT_TRUE(std::is_sorted(quick.shares.begin(), quick.shares.end())) << c.name;
    EXPECT_TRUE(ReadRecords("T.ENF", Switch::Off, watching) == quick) << c.name << ": watched";
    const Records debug = ReadRecords("T.ENF", Switch::On, debugging);
    EXPECT_TRUE(debug == quick) << c.name << ": in debug mode";
    EXPECT_GT(debugging.steps, static_cast<long>(quick.bytes / 2)) << c.name;  // an ESC check after every byte
  }
}

TEST(TraceReader, BytesBeyondTheSliceReadAsZero) {
  TempDir d;
  ProgramFixture f;
  Program& p = f.p();
  TraceBuilder t('e');
  t.Frame(Repeat(0xEE, 100)).Frame(Repeat(0x11, 20), 60).Frame(Repeat(0x22, 3000));
  t.WriteTo("T.ENF");
  p.settings.CurrentTrace.Name = "T.ENF";
  trace::OpenTraceInput(p);
  trace::ReadTraceHeader(p);
  ASSERT_TRUE(trace::ReadFrameRecord(p));
  ASSERT_TRUE(trace::ReadFrameRecord(p));
  EXPECT_EQ(p.run.frame.Byte(19), 0x11);
  EXPECT_EQ(p.run.frame.Byte(20), 0);  // the earlier frame's 0xEE is not seen
  EXPECT_EQ(p.run.frame.Byte(-1), 0);
  ASSERT_TRUE(trace::ReadFrameRecord(p));
  EXPECT_EQ(p.run.frame.SliceLength, 3000);
  EXPECT_EQ(p.run.frame.Byte(2039), 0x22);
  EXPECT_EQ(p.run.frame.Byte(2040), 0);
  trace::CloseTraceInput(p);
}

TEST(TraceReader, StatusLinesShowTheFrameLengthAndTheStoredLengthBytes) {
  TempDir d;
  ProgramFixture f;
  Program& p = f.p();
  std::vector<std::string> seen;
  TraceBuilder t('e');
  t.Record(0x46, 70, Repeat(1, 46));
  t.WriteTo("T.ENF");
  p.settings.CurrentTrace.Name = "T.ENF";
  trace::OpenTraceInput(p);
  trace::ReadTraceHeader(p);
  p.settings.ShowDebug = Switch::On;  // every status line pauses; the probes read them
  p.settings.FrameDelay = 1;
  for (int i = 0; i < 3; ++i) {
    f.keys.AddProbe([&] { seen.push_back(f.Trimmed(24)); });
    f.keys.Add('x');  // ends this pause; the next status line gets the next probe
  }
  f.keys.KeepOpen();
  ASSERT_TRUE(trace::ReadFrameRecord(p));
  trace::CloseTraceInput(p);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], " [0] Reading: Frame Header");
  EXPECT_EQ(seen[1], " [1] Total Frame Length: 70 (0x4600)");
  EXPECT_EQ(seen[2], " [1] Reading: Frame Contents");
}

TEST(TraceReader, DebugEchoesTheFirstHeaderBytes) {
  TempDir d;
  ProgramFixture f({"-G:ON"});
  Program& p = f.p();
  TraceBuilder('t').WriteTo("T.ENF");
  p.settings.CurrentTrace.Name = "T.ENF";
  trace::OpenTraceInput(p);
  trace::ReadTraceHeader(p);
  trace::CloseTraceInput(p);
  EXPECT_EQ(f.Text(1, 3, 13), " KVTEST\0\0\0\0\0t"s);
  EXPECT_NE(f.Row(3).find("LAN = 1TOK"), std::string::npos) << f.Dump();
  EXPECT_EQ(f.AttrAt(2, 3), Attr(12, 0));
}

}  // namespace
}  // namespace kv::test
