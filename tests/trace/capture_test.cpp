// Capture files of the pcap family as trace input: frames, reports, broken files, mixed runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>

#include "platform/runtime_error.h"
#include "reports/report_test_support.h"
#include "session/run_driver.h"
#include "support/capture_builder.h"
#include "support/harness.h"
#include "support/program_steps.h"
#include "ui/selection.h"
#include "support/trace_builder.h"
#include "trace/trace_input.h"

namespace kv::test {
namespace {

// Checks that pcap and pcapng files pass through the trace input as LANdecoder traces do. Most
// tests write a small file with a builder, read it in the fixed order open, header, frame records,
// close, and compare what was collected, in some cases with the same frames written as a trace.
// Others look at status lines, at the reports of whole runs, at the file selection window and at a
// file beyond 4 GiB. The vectors collected by ReadAll run in parallel: index i is the same frame
// in each.
struct Read {
  std::string lan;
  // Captured lengths as the file states them; an over-long packet keeps its full length here
  // although fewer bytes are stored.
  std::vector<int> slices;
  std::vector<int> lengths;
  std::vector<Bytes> stored;  // the bytes of each frame that the decoders can see
  // Taken from the program's own counter, so it can be checked against the number of entries
  // above.
  int lastFrameNumber = 0;
  bool atEnd = false;  // the frame loop would show the end of the trace
  std::string box;     // the message box's text row, empty when no box was shown
  bool cutShort = false;
  std::string problem;
  std::vector<double> shares;  // the share of the file read after each frame
};

// Reads a file as the frame loop does, in a program of its own.
Read ReadAll(const std::string& name, const std::string& lanBefore = "?") {
  ProgramFixture f;
  Program& p = f.p();
  Read r;
  f.keys.AddProbe([&] { r.box = f.Trimmed(11); });
  f.keys.Add('x');
  p.run.LanKind = LanKindOf(lanBefore);
  p.settings.CurrentTrace.Name = name;
  trace::OpenTraceInput(p);
  p.run.frame.FrameNumber = 0;
  trace::ReadTraceHeader(p);
  while (!trace::TraceInputAtEnd(p) && trace::ReadFrameRecord(p)) {
    r.slices.push_back(p.run.frame.SliceLength);
    r.lengths.push_back(p.run.frame.FrameLength);
    r.stored.emplace_back(p.run.frame.Data(), p.run.frame.Data() + p.run.frame.Stored());
    r.shares.push_back(trace::TraceInputShare(p.run.input));
  }
  r.atEnd = trace::TraceInputAtEnd(p);
  r.lastFrameNumber = p.run.frame.FrameNumber;
  r.lan = std::string(LanKindText(p.run.LanKind));
  trace::CloseTraceInput(p);
  const SourceFacts facts = TraceInputFacts(p.run.input);
  r.cutShort = facts.cutShort;
  r.problem = facts.problem;
  return r;
}

void ExpectSame(const Read& trace, const Read& capture, const std::string& what) {
  EXPECT_EQ(capture.lan, trace.lan) << what;
  EXPECT_EQ(capture.slices, trace.slices) << what;
  EXPECT_EQ(capture.lengths, trace.lengths) << what;
  EXPECT_TRUE(capture.stored == trace.stored) << what;
  EXPECT_EQ(capture.lastFrameNumber, trace.lastFrameNumber) << what;
  EXPECT_EQ(capture.atEnd, trace.atEnd) << what;
  EXPECT_EQ(capture.box, "") << what;
  // The share of the file read grows to the whole file.
  EXPECT_TRUE(std::is_sorted(capture.shares.begin(), capture.shares.end())) << what;
  if (!capture.shares.empty()) {
    EXPECT_EQ(capture.shares.back(), 1.0) << what;
  }
  if (capture.shares.size() > 1) {
    EXPECT_LT(capture.shares.front(), 1.0) << what;
  }
}

// The input both file writers share. The length may exceed the bytes: a frame padded to 60 bytes
// is given as 64, which leaves room for the four checksum bytes.
struct Frame {
  Bytes bytes;
  int length;  // on the wire
};

const Bytes kHostA{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, kHostB{0x08, 0x00, 0x20, 0xAB, 0xCD, 0xEF};
const Bytes kIpA{10, 0, 0, 1}, kIpB{10, 0, 0, 2};

std::vector<Frame> EthernetFrames() {
  return {
      {EthernetFrame(kBroadcast, kHostA, 0x0806, ArpBody(1, kHostA, kIpA, Repeat(0, 6), kIpB)), 64},
      {EthernetFrame(kHostA, kHostB, 0x0806, ArpBody(2, kHostB, kIpB, kHostA, kIpA)), 64},
      {EthernetFrame(kHostB, kHostA, 0x0800, Ipv4(6, kIpA, kIpB)), 590},  // a slice of the frame
      {EthernetFrame(kHostA, kHostB, 0x0800, Ipv4(17, kIpB, kIpA, 1400)), 1454},
      {EthernetFrame(kBroadcast, kHostB, 0x8137, IpxHeader(0x01, {0, 0, 0, 1}, kBroadcast, {0, 0, 0, 1}, kHostB)),
       64},
  };
}

// Thousands of frames of many sizes: the reader's buffer ends inside packets.
std::vector<Frame> ManyFrames() {
  std::vector<Frame> frames;
  for (int i = 0; i < 4000; ++i) {
    // 37 and 1455 have no common factor, so the sizes run through every value from 60 to 1514
    // before one repeats.
    Bytes b(static_cast<std::size_t>(60 + (i * 37) % 1455));
    // Content depends on frame and position, so a read that starts one byte off shows: byte 3 of
    // frame 2 is 2 + 15 = 17.
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(i + k * 5);
    // Adds 0, 1 or 2 to the wire length, so that mixing it up with the captured length is noticed.
    frames.push_back({b, static_cast<int>(b.size()) + i % 3});
  }
  return frames;
}

// Source routing over no, one and two hops, an all-routes broadcast, and no routing at all.
std::vector<Frame> TokenRingFrames() {
  const Bytes a{0x10, 0x00, 0x5A, 0x01, 0x02, 0x03}, b{0x10, 0x00, 0x5A, 0x0A, 0x0B, 0x0C};
  const Bytes ipA{192, 168, 1, 10}, ipB{192, 168, 1, 20};
  // The low five bits of the first routing byte give the length of the routing field: 0x82 means 2
  // bytes and no hop, 0x06 means 6 bytes with two route designators and one hop, 0xC8 means 8
  // bytes with three designators and two hops. The bytes listed must match that length.
  return {
      {TokenRingFrame(kBroadcast, a, {0x82, 0x30}, Concat({Snap(0x0806), ArpBody(1, a, ipA, Repeat(0, 6), ipB)})),
       58},
      {TokenRingFrame(a, b, {0x06, 0xB0, 0x00, 0x11, 0x00, 0x21}, Concat({Snap(0x0806), ArpBody(2, b, ipB, a, ipA)})),
       64},
      {TokenRingFrame(b, a, {0xC8, 0x30, 0x00, 0x11, 0x00, 0x21, 0x00, 0x32}, Concat({Snap(0x0800), Ipv4(6, ipA, ipB)})),
       1500},
      {TokenRingFrame(a, b, {0xC6, 0xB0, 0x00, 0x11, 0x00, 0x21}, Concat({Snap(0x0800), Ipv4(6, ipB, ipA)})), 62},
      {TokenRingFrame(b, a, {}, Concat({Llc(0xF0, 0xF0), Repeat(0, 20)})), 41},
  };
}

void WriteTrace(const std::string& name, char lan, const std::vector<Frame>& frames) {
  TraceBuilder t(lan);
  for (const Frame& f : frames) t.Frame(f.bytes, f.length);
  t.WriteTo(name);
}

// Takes the same list as WriteTrace, so the two files differ in their container and not in their
// frames.
void WriteCapture(const std::string& name, int link, CaptureFormat format, const std::vector<Frame>& frames) {
  CaptureBuilder c(link, format);
  for (const Frame& f : frames) c.Packet(f.bytes, static_cast<std::uint32_t>(f.length));
  c.WriteTo(name);
}

TEST(CaptureInput, PacketsReadAsTheSameFramesAsInALanDecoderTrace) {
  TempDir d;
  struct Case {
    const char* name;
    char lan;
    int link;
    CaptureFormat format;
    std::vector<Frame> frames;
  } cases[] = {
      {"Ethernet pcap", 'e', kLinkEthernet, CaptureFormat::Pcap, EthernetFrames()},
      {"Ethernet pcapng", 'e', kLinkEthernet, CaptureFormat::Pcapng, EthernetFrames()},
      {"Token Ring pcap", 't', kLinkTokenRing, CaptureFormat::Pcap, TokenRingFrames()},
      {"Token Ring pcapng", 't', kLinkTokenRing, CaptureFormat::Pcapng, TokenRingFrames()},
      {"many frames, pcap", 'e', kLinkEthernet, CaptureFormat::Pcap, ManyFrames()},
      {"many frames, pcapng", 'e', kLinkEthernet, CaptureFormat::Pcapng, ManyFrames()},
      // 2040 bytes are kept, the slice length stays; the frame after it is found.
      {"over-long packet", 'e', kLinkEthernet, CaptureFormat::Pcap,
       {{Concat({Repeat(0x5A, 2039), {0x77}, Repeat(0x66, 961)}), 3000}, {Repeat(0x11, 60), 60}}},
  };
  // In the over-long case 0x77 is the 2040th byte, the last one kept, so a reader that keeps one
  // byte more or less than the other fails the comparison. The short frame behind it shows that
  // the rest was skipped.
  for (const Case& c : cases) {
    WriteTrace("T.ENF", c.lan, c.frames);
    WriteCapture("C.PCAP", c.link, c.format, c.frames);
    const Read trace = ReadAll("T.ENF"), capture = ReadAll("C.PCAP");
    // Without this check two readers that both found nothing would agree with each other.
    ASSERT_EQ(trace.slices.size(), c.frames.size()) << c.name;
    ExpectSame(trace, capture, c.name);
  }
}

// A pcap file written byte by byte in either byte order, with microsecond or nanosecond times.
Bytes RawPcap(bool bigEndian, bool nanoseconds, const Bytes& packet) {
  Bytes out;
  auto put = [&](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      // For a 4-byte value the shifts run 24, 16, 8, 0 in big-endian order and 0, 8, 16, 24 in
      // little-endian order.
      const int shift = 8 * (bigEndian ? size - 1 - i : i);
      out.push_back(static_cast<std::uint8_t>(v >> shift & 0xFF));
    }
  };
  // This number alone tells a reader the byte order and the unit of the times: little-endian with
  // microseconds it starts D4 C3 B2 A1.
  put(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4, 4);
  // Version 2.4, time zone, accuracy, snap length and link type follow; with the magic number that
  // makes the 24-byte file header.
  put(2, 2);
  put(4, 2);
  put(0, 4);
  put(0, 4);
  put(65535, 4);
  put(kLinkEthernet, 4);
  const auto size = static_cast<std::uint32_t>(packet.size());
  // The packet header holds seconds, fraction, captured length and wire length. The wire length is
  // 4 more, so a frame of 60 bytes must be read back as 64.
  for (std::uint32_t v : {852076800u, 999u, size, size + 4}) put(v, 4);
  out.insert(out.end(), packet.begin(), packet.end());
  return out;
}

TEST(CaptureInput, TheFirstBytesDecideTheFormatNotTheName) {
  TempDir d;
  const Bytes frame = EthernetFrame(kHostA, kHostB, 0x0800, Ipv4(6, kIpB, kIpA));
  const Bytes trace = TraceBuilder('e').Frame(frame, 64).Frame(frame, 64).bytes();
  struct Case {
    const char* name;
    const char* file;
    Bytes content;
    int frames;
    int firstLength;
    std::string box = "";  // the box's text, empty when none is shown
  } cases[] = {
      {"pcap, little-endian", "A.ENF", RawPcap(false, false, frame), 1, 64},
      {"pcap, big-endian", "B.TRF", RawPcap(true, false, frame), 1, 64},
      {"pcap with nanoseconds, little-endian", "C.DAT", RawPcap(false, true, frame), 1, 64},
      {"pcap with nanoseconds, big-endian", "D", RawPcap(true, true, frame), 1, 64},
      {"LANdecoder trace named as a capture", "E.PCAP", trace, 2, 64},
      {"LANdecoder trace named as a pcapng file", "F.pcapng", trace, 2, 64},
      {"three bytes of a magic number", "G.PCAP", {0xD4, 0xC3, 0xB2}, 0, 0,
       "G.PCAP: is shorter than a trace header (3 of 98 bytes)"},
  };
  for (const Case& c : cases) {
    d.Write(c.file, c.content);
    const Read r = ReadAll(c.file);
    ASSERT_EQ(r.slices.size(), static_cast<std::size_t>(c.frames)) << c.name;
    if (c.frames > 0) {
      EXPECT_EQ(r.lan, "ETH") << c.name;
      EXPECT_EQ(r.stored.front(), frame) << c.name;
      EXPECT_EQ(r.lengths.front(), c.firstLength) << c.name;
    }
    if (c.box.empty())
      EXPECT_EQ(r.box, "") << c.name;
    else
      EXPECT_NE(r.box.find(c.box), std::string::npos) << c.name << ": " << r.box;
  }
}

TEST(CaptureInput, LengthsAreTakenWholeAndAnEmptyPacketIsAFrame) {
  TempDir d;
  for (CaptureFormat format : {CaptureFormat::Pcap, CaptureFormat::Pcapng}) {
    SCOPED_TRACE(format == CaptureFormat::Pcap ? "pcap" : "pcapng");
    CaptureBuilder(kLinkEthernet, format)
        .Packet(Repeat(0x42, 96), 70000)  // beyond 16 bits: not cut, not negative
        .Packet({}, 60)
        .Packet(Repeat(0x43, 60))
        .WriteTo("X.PCAP");
    const Read r = ReadAll("X.PCAP");
    // The empty packet must count as a frame and not end the loop; the third packet shows that
    // reading went on. Cut to 16 bits, 70000 would come out as 4464.
    ASSERT_EQ(r.slices, (std::vector<int>{96, 0, 60}));
    EXPECT_EQ(r.lengths, (std::vector<int>{70000, 60, 60}));
    EXPECT_EQ(r.stored.back(), Repeat(0x43, 60));
    EXPECT_EQ(r.lastFrameNumber, 3);
  }
}

TEST(CaptureInput, BrokenCapturesEndTheirTraceAfterTheFramesBeforeTheBreak) {
  TempDir d;
  const Bytes frame = Repeat(0x21, 60);
  const auto twoPackets = [&](CaptureFormat format) {
    return CaptureBuilder(kLinkEthernet, format).Packet(frame).Packet(frame);
  };
  // pcap: 24-byte file header, 16-byte packet headers. pcapng: 28-byte section header block,
  // 20-byte interface block, 92-byte packet blocks for 60 bytes.
  struct Case {
    const char* name;
    CaptureBuilder capture;
    std::string lanBefore;
    int frames;
    std::string lan;
    std::string box;  // the part of the box's text after the file name; also the problem named
    bool cutShort;    // a warning, not a problem: the frames before the cut are read
  } cases[] = {
      {"pcap cut in the packet bytes", twoPackets(CaptureFormat::Pcap).Cut(1), "?", 1, "ETH", "", true},
      {"pcap cut in the packet header", twoPackets(CaptureFormat::Pcap).Cut(70), "?", 1, "ETH", "", true},
      {"pcapng cut in a packet block", twoPackets(CaptureFormat::Pcapng).Cut(4), "?", 1, "ETH", "", true},
      // No interface is known: the LAN kind stays.
      {"pcapng cut in the interface block", twoPackets(CaptureFormat::Pcapng).Cut(184 + 10), "?", 0, "?", "", true},
      {"pcap file header only", CaptureBuilder(kLinkTokenRing), "?", 0, "TOK", "", false},
      {"pcap file header cut short", twoPackets(CaptureFormat::Pcap).Cut(160), "ETH", 0, "ETH",
       "truncated dump file", false},
      {"pcapng section header cut short", twoPackets(CaptureFormat::Pcapng).Cut(222), "?", 0, "?",
       "not a capture file (pcapng section header cut short)", false},
      {"another link type, pcap", CaptureBuilder(kLinkNotDecoded).Packet(frame), "TOK", 0, "TOK",
       "link type IEEE802_11 not supported", false},
      {"another link type, pcapng", CaptureBuilder(kLinkNotDecoded, CaptureFormat::Pcapng).Packet(frame), "?", 0,
       "?", "link type IEEE802_11 not supported", false},
  };
  for (const Case& c : cases) {
    c.capture.WriteTo("BROKEN.PCAP");
    const Read r = ReadAll("BROKEN.PCAP", c.lanBefore);
    EXPECT_EQ(r.slices.size(), static_cast<std::size_t>(c.frames)) << c.name;
    EXPECT_EQ(r.lastFrameNumber, c.frames) << c.name;
    EXPECT_EQ(r.lan, c.lan) << c.name;
    EXPECT_TRUE(r.atEnd) << c.name;
    EXPECT_EQ(r.cutShort, c.cutShort) << c.name;
    if (c.box.empty()) {
      EXPECT_EQ(r.box, "") << c.name;
      EXPECT_EQ(r.problem, "") << c.name;
    } else {
      EXPECT_NE(r.box.find("BROKEN.PCAP: " + c.box), std::string::npos) << c.name << ": " << r.box;
      EXPECT_NE(r.problem.find(c.box), std::string::npos) << c.name << ": " << r.problem;
    }
  }
}

TEST(CaptureInput, StatusLinesShowTheWireLengthAndTheCapturedLengthBytes) {
  TempDir d;
  ProgramFixture f;
  Program& p = f.p();
  CaptureBuilder(kLinkEthernet).Packet(Repeat(1, 46), 70000).WriteTo("X.PCAP");
  p.settings.CurrentTrace.Name = "X.PCAP";
  trace::OpenTraceInput(p);
  trace::ReadTraceHeader(p);
  p.settings.ShowDebug = Switch::On;  // every status line pauses; the probes read them
  p.settings.FrameDelay = 1;
  std::vector<std::string> seen;
  // One probe and one key for each of the first three pauses: the probe copies the bottom row,
  // then the key lets the program go on.
  for (int i = 0; i < 3; ++i) {
    f.keys.AddProbe([&] { seen.push_back(f.Trimmed(p.screen().Rows() - 1)); });
    f.keys.Add('x');
  }
  f.keys.KeepOpen();
  ASSERT_TRUE(trace::ReadFrameRecord(p));
  trace::CloseTraceInput(p);
  ASSERT_GE(seen.size(), 3u);
  // The number in brackets goes from 0 to 1 between this line and the next, so the frame is
  // counted only after its header line was shown.
  EXPECT_EQ(seen[0], " [0] Reading: Frame Header");
  // The hexadecimal part is the captured length with the low byte first: 46 is 0x002E and shows as
  // 2E00.
  EXPECT_EQ(seen[1], " [1] Total Frame Length: 70000 (0x2E00)");  // 46 captured bytes
  EXPECT_EQ(seen[2], " [1] Reading: Frame Contents");
}

TEST(CaptureInput, DebugShowsTheLanKindWithoutHeaderBytes) {
  TempDir d;
  ProgramFixture f({"-G:ON"});
  Program& p = f.p();
  // No packet is added, so the LAN kind can come only from the link type the file declares.
  CaptureBuilder(kLinkTokenRing, CaptureFormat::Pcapng).WriteTo("X.PCAPNG");
  p.settings.CurrentTrace.Name = "X.PCAPNG";
  trace::OpenTraceInput(p);
  trace::ReadTraceHeader(p);
  trace::CloseTraceInput(p);
  EXPECT_EQ(f.Trimmed(3), " LAN = 1TOK") << f.Dump();
  EXPECT_EQ(f.AttrAt(2, 3), Attr(12, 0));
}

// Report files of a whole run, the trace file's name replaced by a placeholder.
std::map<std::string, std::string> ReportsOfRun(const std::string& traceName,
                                                 const std::function<void(const std::string&)>& write) {
  Harness h;
  write(traceName);
  // A capture's run has larger tables by default; the same capacity gives the same reports.
  EXPECT_EQ(h.Run({traceName, "-B:ON", "-H:OFF", "-T:1024"}), 1) << h.ErrorOutput();
  std::map<std::string, std::string> reports;
  for (const std::string& name : h.dir.Files()) {
    if (name == traceName) continue;
    std::string text = h.dir.Read(name);
    for (std::size_t at = text.find(traceName); at != std::string::npos; at = text.find(traceName, at))
      text.replace(at, traceName.size(), "<trace>");
    reports[name] = text;
  }
  return reports;
}

TEST(CaptureInput, WholeRunWritesTheSameReportsAsForTheTrace) {
  struct Case {
    const char* name;
    char lan;
    int link;
    CaptureFormat format;
    std::vector<Frame> frames;
    const char* captureName;
  } cases[] = {
      {"Ethernet pcap", 'e', kLinkEthernet, CaptureFormat::Pcap, EthernetFrames(), "LAN.pcap"},
      {"Token Ring pcapng", 't', kLinkTokenRing, CaptureFormat::Pcapng, TokenRingFrames(), "RING.PCAPNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto trace = ReportsOfRun(c.lan == 't' ? "RING.TRF" : "LAN.ENF",
                                    [&](const std::string& name) { WriteTrace(name, c.lan, c.frames); });
    const auto capture = ReportsOfRun(
        c.captureName, [&](const std::string& name) { WriteCapture(name, c.link, c.format, c.frames); });
    // The chronological MAC file holds the last frame's record: the reports are not empty.
    const std::string lastRecord = "\r\n" + std::to_string(c.frames.size()) + ";";
    ASSERT_TRUE(trace.count("K_MAC_1P.CSV"));
    EXPECT_NE(trace.at("K_MAC_1P.CSV").find(lastRecord), std::string::npos);
    for (const auto& [name, text] : trace) {
      ASSERT_TRUE(capture.count(name)) << name;
      // A capture's conversations carry the frames' time stamps, which a LANdecoder trace has not.
      if (name == "K_CONV.CSV") continue;
      if (name == "K_TIME.CSV") continue;  // a capture's intervals are seconds, a trace's frames
      // The station list shows a capture's time stamps where a LANdecoder trace has none.
      if (name == "K_STATION.CSV") {
        const std::regex stamp("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]*Z");
        EXPECT_EQ(std::regex_replace(capture.at(name), stamp, ""), text);
        continue;
      }
      EXPECT_TRUE(capture.at(name) == text) << name << "\n--- trace:\n" << text << "--- capture:\n" << capture.at(name);
    }
    EXPECT_EQ(capture.size(), trace.size());
    // Routing types NSB, SRB, ARB; then 1 frame with 0 hops (a broadcast), 2 with 1 hop, 1 with 2.
    if (c.lan == 't') {
      ASSERT_TRUE(capture.count("K_SRHOPS.CSV"));
      EXPECT_EQ(CountLines(capture.at("K_SRHOPS.CSV"), "1;2;1;1;2;1;0;0;0;0;0;"), 1) << capture.at("K_SRHOPS.CSV");
    }
  }
}

TEST(CaptureInput, OneRunOverTracesAndCaptures) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::map<std::string, int> frames;  // the last frame number seen in each file
    std::string problem;                // named for the first file; in batch mode no box
  } cases[] = {
      {"trace, then capture", {"A.ENF", "B.PCAP"}, {{"A.ENF", 3}, {"B.PCAP", 5}}, ""},
      {"capture, then trace", {"B.PCAP", "A.ENF"}, {{"A.ENF", 3}, {"B.PCAP", 5}}, ""},
      {"another link type, then trace", {"SLL.PCAP", "A.ENF"}, {{"SLL.PCAP", 0}, {"A.ENF", 3}},
       "link type IEEE802_11 not supported (1 frame skipped)"},
      {"unreadable capture, then trace", {"BAD.PCAP", "A.ENF"}, {{"BAD.PCAP", 0}, {"A.ENF", 3}}, "section header"},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::vector<Frame> three = EthernetFrames();
    three.resize(3);
    WriteTrace("A.ENF", 'e', three);
    WriteCapture("B.PCAP", kLinkTokenRing, CaptureFormat::Pcap, TokenRingFrames());
    CaptureBuilder(kLinkNotDecoded).Packet(Repeat(1, 60)).WriteTo("SLL.PCAP");
    d.Write("BAD.PCAP", Bytes{0x0A, 0x0D, 0x0D, 0x0A, 0x1C, 0, 0, 0});
    ProgramFixture f({"-B:ON", "-H:OFF", "-M:25"});
    Program& p = f.p();
    ListMarkedTraceFiles(p, c.files);
    std::map<std::string, int> frames;
    f.keys.Add(-1, [&] {
      frames[p.settings.CurrentTrace.Name] = p.run.frame.FrameNumber;
      return false;
    });
    std::FILE* errors = std::tmpfile();
    platform::SetErrorStream(errors);
    session::RunDriver(p);
    platform::SetErrorStream(nullptr);
    std::rewind(errors);
    char line[200] = "";
    if (!std::fgets(line, sizeof line, errors)) line[0] = 0;
    std::fclose(errors);
    EXPECT_EQ(frames, c.frames) << c.name;
    const std::vector<pipeline::TraceResult>& traces = p.run.summary.traces;
    ASSERT_EQ(traces.size(), c.files.size()) << c.name;
    EXPECT_EQ(traces[0].name, c.files[0]) << c.name;
    if (c.problem.empty()) {
      EXPECT_EQ(traces[0].problem, "") << c.name;
      EXPECT_STREQ(line, "") << c.name;
    } else {
      EXPECT_NE(traces[0].problem.find(c.problem), std::string::npos) << c.name << ": " << traces[0].problem;
      EXPECT_EQ(std::string(line), "k_vantel: " + c.files[0] + ": " + traces[0].problem + "\n") << c.name;
    }
    EXPECT_EQ(traces[1].problem, "") << c.name;
    // Every file of the run has its block in the chronological MAC file.
    const std::string macPairs = d.Read("K_MAC_1P.CSV");
    for (const std::string& name : c.files)
      EXPECT_EQ(CountLines(macPairs, "Trace File: " + name), 1) << c.name << ": " << name;
  }
}

}  // namespace
}  // namespace kv::test

namespace kv::test {
namespace {

TEST(CaptureSelection, TraceFilesWindowListsCapturesBesideLandecoderTraces) {
  TempDir d;
  // Three capture names in mixed case and one trace should be listed; "e.pcapx" only begins like a
  // capture extension.
  for (const char* name : {"b.pcap", "A.PCAPNG", "c.Cap", "d.ENF", "e.pcapx", "f.txt"}) d.Write(name, "x");
  ProgramFixture f;
  std::vector<std::string> rows;
  f.keys.AddProbe([&] {
    // Six rows are read for six files, so an unwanted name would have a row to show up in.
    for (int r = 4; r <= 9; ++r) rows.push_back(f.Text(5, r, 12));
  });
  f.keys.Add(13);
  ui::TraceFileSelection(f.p());
  // The count also rules out "f.txt", which is not looked for by name below.
  EXPECT_EQ(f.p().settings.TraceCount, 4);
  ASSERT_EQ(rows.size(), 6u);
  std::string shown;
  for (const std::string& r : rows) shown += r + "|";
  for (const char* name : {"A.PCAPNG", "b.pcap", "c.Cap", "d.ENF"})
    EXPECT_NE(shown.find(name), std::string::npos) << name << " in " << shown;
  EXPECT_EQ(shown.find("e.pcapx"), std::string::npos);
  EXPECT_LT(shown.find("A.PCAPNG"), shown.find("b.pcap"));  // sorted by name with the rest
}

// A capture of more than 4 GiB, sparse but for its packet headers: every packet of 262144 bytes
// is read, the last one past the 4 GiB mark with its own source address.
TEST(CaptureInput, ACaptureBeyondFourGibibytesIsReadToItsEnd) {
  TempDir dir;
  constexpr std::uint32_t kSnap = 262144;
  constexpr std::uint64_t kPackets = 16400;  // 16400 * (16 + 262144) bytes: past 2^32
  const int fd = ::open("BIG.PCAP", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Writes 32-bit words low byte first at a given offset; what lies between the writes stays a
  // hole that reads as zeros.
  auto put = [fd](std::uint64_t at, std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t w : words)
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    ASSERT_EQ(::pwrite(fd, b.data(), b.size(), static_cast<off_t>(at)), static_cast<ssize_t>(b.size()));
  };
  // pcap header (little-endian): magic, version 2.4, zone, accuracy, snap length, Ethernet.
  put(0, {0xA1B2C3D4, 0x00040002, 0, 0, kSnap, 1});
  std::uint64_t at = 24;
  // Headers stand 262160 bytes apart, and the loop leaves `at` at the end of the last packet: 24 +
  // 16400 * 262160 = 4299424024.
  for (std::uint64_t i = 0; i < kPackets; ++i, at += 16 + kSnap) put(at, {0, 0, kSnap, kSnap});
  const std::uint64_t last = at - kSnap;
  // The last packet's bytes must begin past 2^32, or a reader with 32-bit offsets could still
  // pass.
  ASSERT_GT(last, std::uint64_t{1} << 32);
  const std::uint8_t source[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x99};
  // Offset 6 of an Ethernet frame is the source address, behind the six bytes of the destination.
  ASSERT_EQ(::pwrite(fd, source, 6, static_cast<off_t>(last + 6)), 6);
  // Only bytes 6 to 11 of the last packet were written, so the file is extended to its full size;
  // otherwise that packet would be cut short.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(at)), 0);
  ::close(fd);

  ProgramFixture f;
  Program& p = f.p();
  p.settings.CurrentTrace.Name = "BIG.PCAP";
  trace::OpenTraceInput(p);
  trace::ReadTraceHeader(p);
  std::uint64_t frames = 0;
  Bytes lastSource;
  while (!trace::TraceInputAtEnd(p) && trace::ReadFrameRecord(p)) {
    ++frames;
    // Overwritten by each frame, so the last one's address remains. The other packets are all
    // zeros, so a match shows that the bytes past the mark were really reached.
    lastSource.assign(p.run.frame.Data() + 6, p.run.frame.Data() + 12);
  }
  trace::CloseTraceInput(p);
  EXPECT_EQ(frames, kPackets);
  EXPECT_EQ(lastSource, (Bytes{0x02, 0x00, 0x00, 0x00, 0x00, 0x99}));
}

}  // namespace
}  // namespace kv::test
