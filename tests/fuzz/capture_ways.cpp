// Reading a capture both ways and telling the first difference.
#include "fuzz/capture_ways.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "platform/runtime_error.h"
#include "trace/trace_input.h"
#include "trace/pcap_source.h"
#include "trace/trace_observer.h"

namespace kv::fuzz {
namespace {

// Writes down what it hears; a run of ESC checks as their number.
class TellingObserver final : public trace::TraceObserver {
 public:
  explicit TellingObserver(bool watching) { Wants(true, watching); }
  void Stage(std::string_view status, int colour) override {
    // The waiting steps are written before the event that ends their run, so the text keeps the
    // order heard: three steps and then a stage give "steps 3" and after it the stage line.
    Flush();
    told_ << "stage " << colour << " " << status << "\n";
  }
  void Byte(int position, std::uint8_t byte) override {
    Flush();
    told_ << "byte " << position << " " << int{byte} << "\n";
  }
  void Step() override { ++steps_; }
  void HeaderStart() override {
    Flush();
    told_ << "header start\n";
  }
  void HeaderByte(std::uint8_t byte) override {
    Flush();
    told_ << "header byte " << int{byte} << "\n";
  }
  void HeaderEnd(LanKind lan) override {
    Flush();
    told_ << "header end " << LanKindText(lan) << "\n";
  }
  void Problem(std::string_view text) override {
    Flush();
    told_ << "problem " << text << "\n";
  }
  // What was heard since the last time.
  std::string Take() {
    // Steps still being counted must go out now, or they would be told with the next frame.
    Flush();
    std::string text = told_.str();
    told_.str("");
    return text;
  }

 private:
  void Flush() {
    if (steps_ > 0) told_ << "steps " << steps_ << "\n";
    steps_ = 0;
  }
  long steps_ = 0;
  std::ostringstream told_;
};

// The last frame's bytes are still those it was read with.
void KeepsItsBytes(CaptureRead& r, const FrameRecord& f, const char* when) {
  // Only the first loss is kept, and the frame must already have been added to the list, since f
  // is held against the last one there.
  if (!r.lost.empty() || r.frames.empty()) return;
  const std::vector<std::uint8_t>& stored = r.frames.back().stored;
  // With both ends given, unequal lengths fail too, so a changed Stored() counts as other bytes.
  if (!std::equal(f.Data(), f.Data() + f.Stored(), stored.begin(), stored.end()))
    r.lost = "frame " + std::to_string(r.frames.size()) + ": other bytes " + when;
}

// An empty stream means no difference so far: in a row of calls the first that differs writes its
// line and the later ones add nothing.
template <typename T>
void Compare(std::ostringstream& out, const char* what, const T& libpcap, const T& program) {
  if (out.tellp() == 0 && !(libpcap == program)) out << what << ": libpcap " << libpcap << ", program " << program;
}

}  // namespace

CaptureRead ReadCaptureOneWay(const std::string& name, bool throughLibpcap, Switch debug, bool watching) {
  CaptureRead r;
  TraceInput in(throughLibpcap ? trace::PcapRecords::ThroughLibpcap : trace::PcapRecords::Direct);
  TraceFile current{name};
  FrameRecord f;
  TellingObserver o(watching);
  try {
    trace::OpenTraceInput(in, current, f, o);
    // Judged by the source that was really opened, not by what was asked for, so a test can tell
    // when the program fell back on libpcap.
    r.direct = dynamic_cast<const trace::PcapSource*>(in.source.get()) != nullptr;
    r.compressed = in.gzip != nullptr;
    f.FrameNumber = 0;
    trace::ReadTraceHeader(in, r.lan, debug, o);
    bool read = false;  // f holds the last frame, read whole
    for (;;) {
      // The end test reads on, maybe into the reader's next bytes: the frame before keeps its own.
      const bool atEnd = trace::TraceInputAtEnd(in);
      if (read) KeepsItsBytes(r, f, "after the end test");
      // At the end `read` keeps its value, so the last frame is checked once more after the close.
      // A failed read sets it to false, because f then no longer holds the frame stored last.
      if (atEnd || !(read = trace::ReadFrameRecord(in, f, r.lan, debug, o))) break;
      // Nothing is taken from the observer before the first frame, so that frame's text also holds
      // what was heard during the opening and the header.
      CaptureFrame frame{f.FrameNumber, f.FrameLength, f.SliceLength, {}, TraceInputFacts(in).lastTime,
                         trace::TraceInputShare(in), o.Take()};
      // A copy of its own, taken before the reader moves on; the later checks compare f with it.
      frame.stored.assign(f.Data(), f.Data() + f.Stored());
      r.frames.push_back(std::move(frame));
      KeepsItsBytes(r, FrameRecord(f), "in a copy");
    }
    r.atEnd = trace::TraceInputAtEnd(in);
    r.share = trace::TraceInputShare(in);
    trace::CloseTraceInput(in, current);
    if (read) KeepsItsBytes(r, f, "after the close");
  } catch (const platform::ProgramExit& e) {
    // Frames read before the error stay in the result, and the facts below are gathered all the
    // same.
    r.runTimeError = e.code;
  }
  r.told = o.Take();
  const SourceFacts facts = TraceInputFacts(in);
  r.frameCount = facts.frames;
  r.bytes = facts.bytes;
  r.cutShort = facts.cutShort;
  r.timed = facts.timed;
  r.problem = facts.problem;
  r.format = facts.format;
  r.dataLink = facts.dataLink;
  r.firstTime = facts.firstTime;
  r.lastTime = facts.lastTime;
  return r;
}

// Frames are compared first, as far as both lists go, so a difference inside a frame is named
// before one in the totals. `direct` is left out, as the two ways are meant to differ there.
std::string CaptureWaysDiffer(const CaptureRead& a, const CaptureRead& b) {
  std::ostringstream out;
  for (std::size_t i = 0; i < a.frames.size() && i < b.frames.size() && out.tellp() == 0; ++i) {
    const CaptureFrame &x = a.frames[i], &y = b.frames[i];
    std::ostringstream at;
    Compare(at, "frame number", x.number, y.number);
    Compare(at, "frame length", x.frameLength, y.frameLength);
    Compare(at, "slice length", x.sliceLength, y.sliceLength);
    Compare(at, "stored bytes", x.stored.size(), y.stored.size());
    if (at.tellp() == 0 && x.stored != y.stored) at << "stored bytes differ";
    Compare(at, "time", x.time, y.time);
    if (!a.compressed) Compare(at, "share", x.share, y.share);
    Compare(at, "told", x.told, y.told);
    // Frames are counted from 1 here: a third frame of 60 against 61 bytes gives "frame 3: frame
    // length: libpcap 60, program 61".
    if (at.tellp() != 0) out << "frame " << i + 1 << ": " << at.str();
  }
  Compare(out, "frames", a.frames.size(), b.frames.size());
  Compare(out, "bytes kept", a.lost, b.lost);
  Compare(out, "at end", a.atEnd, b.atEnd);
  Compare(out, "told at the end", a.told, b.told);
  if (!a.compressed) Compare(out, "share at the end", a.share, b.share);
  Compare(out, "run-time error", a.runTimeError, b.runTimeError);
  Compare(out, "LAN", std::string(LanKindText(a.lan)), std::string(LanKindText(b.lan)));
  Compare(out, "frame count", a.frameCount, b.frameCount);
  Compare(out, "bytes", a.bytes, b.bytes);
  // A gzip stream under a capture that libpcap refuses is read as far as libpcap's stream read
  // ahead: whether its damaged end was reached is no difference of the two ways.
  if (!(a.compressed && !a.problem.empty())) Compare(out, "cut short", a.cutShort, b.cutShort);
  Compare(out, "timed", a.timed, b.timed);
  Compare(out, "problem", a.problem, b.problem);
  Compare(out, "format", static_cast<int>(a.format), static_cast<int>(b.format));
  Compare(out, "data link", a.dataLink, b.dataLink);
  Compare(out, "first time", a.firstTime, b.firstTime);
  Compare(out, "last time", a.lastTime, b.lastTime);
  return out.str();
}

std::string CaptureWaysDiffer(const std::string& name, Switch debug, bool watching) {
  // The libpcap reading must come first, because the messages label the two values by their
  // position.
  return CaptureWaysDiffer(ReadCaptureOneWay(name, true, debug, watching),
                           ReadCaptureOneWay(name, false, debug, watching));
}

}  // namespace kv::fuzz
