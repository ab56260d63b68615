// Input formats: gzip files under every format, pcapng with several sections and interfaces, the
// link types decoded and those skipped, damaged blocks, tshark's frame counts, and the capacity
// a run takes by the files it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <utility>

#include "support/capture_builder.h"
#include "support/harness.h"
#include "support/recording_observer.h"
#include "support/trace_builder.h"
#include "trace/trace_input.h"

namespace kv::test {
namespace {

struct Frames {
  LanKind lan = LanKind::Unknown;
  // The vectors run in parallel: entry i of links, times, lengths and stored belongs to frame i +
  // 1. A packet skipped for its link type has no entry here and shows up in facts.undecoded
  // instead.
  std::vector<LinkLayer> links;
  std::vector<std::int64_t> times;  // the last time stamp after each frame
  std::vector<int> lengths;
  std::vector<Bytes> stored;
  std::vector<std::string> told;  // the problems told to the observer
  SourceFacts facts;              // after the close
};

// Reads a file of the current directory as the frame loop does.
Frames ReadFrames(const std::string& name) {
  // All reader state is local, so every call starts afresh and two calls share nothing but the
  // files on disk.
  TraceInput in;
  TraceFile current{name};
  FrameRecord f;
  RecordingObserver o;
  Frames r;
  trace::OpenTraceInput(in, current, f, o);
  // Counting starts from 0 so that the first record read is frame 1, which the check in the loop
  // below relies on.
  f.FrameNumber = 0;
  trace::ReadTraceHeader(in, r.lan, Switch::Off, o);
  // The loop ends in two ways: at the clean end of the input, or when a record can't be read, as
  // in a damaged or cut file. The facts tell the two apart through cutShort.
  while (!trace::TraceInputAtEnd(in) && trace::ReadFrameRecord(in, f, r.lan, Switch::Off, o)) {
    // The number goes up only for frames handed to the caller. Packets skipped for their link type
    // leave no gap, so it stays one ahead of the frames collected so far.
    EXPECT_EQ(f.FrameNumber, static_cast<int>(r.links.size()) + 1) << name;
    r.links.push_back(f.Link);
    r.times.push_back(TraceInputFacts(in).lastTime);
    // The length is that of the frame as recorded, which can be more than the bytes stored: a
    // packet of 1514 bytes captured to 60 gives 1514 here and 60 bytes in stored.
    r.lengths.push_back(f.FrameLength);
    // The bytes are copied out because the one record f is used again for the next frame.
    r.stored.emplace_back(f.Data(), f.Data() + f.Stored());
  }
  trace::CloseTraceInput(in, current);
  r.facts = TraceInputFacts(in);
  // The prefix "problem " is 8 characters long, so substr(8) leaves the text alone. rfind with
  // position 0 matches at the start of the event only.
  for (const std::string& e : o.events)
    if (e.rfind("problem ", 0) == 0) r.told.push_back(e.substr(8));
  return r;
}

Bytes Concat2(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Frames of many sizes, enough for several of the reader's blocks.
std::vector<Bytes> ManyPackets(int n) {
  std::vector<Bytes> packets;
  for (int i = 0; i < n; ++i) {
    // Sizes run from 60 to 1514: packet 0 has 60 bytes, packet 1 has 97, packet 39 has 1503, and
    // packet 40 wraps round to 85.
    Bytes b(static_cast<std::size_t>(60 + (i * 37) % 1455));
    // The contents depend on both the packet and the position, cut to a byte, so a block read
    // twice, lost or shifted would show up when the stored bytes are compared.
    for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(i * 3 + k * 5);
    packets.push_back(b);
  }
  return packets;
}

Bytes ReadBytes(const TempDir& d, const std::string& name) {
  const std::string text = d.Read(name);
  return Bytes(text.begin(), text.end());
}

// The plain file is the reference: both compressed forms must give the same frames, lengths, times
// and facts, apart from the compressed flag and the size on disk.
TEST(Formats, GzipFilesReadAsThePlainFileInEveryFormat) {
  TempDir d;
  const std::vector<Bytes> packets = ManyPackets(3000);  // about 2 MiB
  TraceBuilder trace('e');
  CaptureBuilder pcap(kLinkEthernet), pcapng(kLinkEthernet, CaptureFormat::Pcapng);
  for (const Bytes& p : packets) {
    trace.Frame(p, static_cast<int>(p.size()) + 4);
    pcap.Packet(p);
    pcapng.Packet(p);
  }
  trace.WriteTo("P.ENF");
  pcap.WriteTo("P.PCAP");
  pcapng.WriteTo("P.PCAPNG");
  for (const char* plain : {"P.ENF", "P.PCAP", "P.PCAPNG"}) {
    SCOPED_TRACE(plain);
    const Bytes bytes = ReadBytes(d, plain);
    // One member, and two members one after the other (as cat a.gz b.gz gives).
    const Bytes one = Gzip(bytes);
    // The halves are cut by byte count with no regard to frame borders, so the reader has to carry
    // a record on from one gzip member to the next.
    const std::size_t half = bytes.size() / 2;
    const Bytes two = Concat2(Gzip(Bytes(bytes.begin(), bytes.begin() + half)), Gzip(Bytes(bytes.begin() + half, bytes.end())));
    d.Write("ONE.GZ", one);
    d.Write("TWO", two);  // a gzip file by its content alone
    const Frames p = ReadFrames(plain);
    // An assertion rather than an expectation: if the plain file itself isn't read whole,
    // comparing the compressed ones with it proves nothing.
    ASSERT_EQ(p.stored.size(), packets.size());
    EXPECT_FALSE(p.facts.compressed);
    EXPECT_EQ(p.facts.fileBytes, bytes.size());
    EXPECT_EQ(p.facts.dataBytes, bytes.size());
    for (const auto& [name, size] : {std::pair{"ONE.GZ", one.size()}, std::pair{"TWO", two.size()}}) {
      const Frames z = ReadFrames(name);
      EXPECT_TRUE(z.stored == p.stored) << name;
      EXPECT_EQ(z.lengths, p.lengths) << name;
      EXPECT_EQ(z.times, p.times) << name;
      EXPECT_EQ(z.lan, p.lan) << name;
      EXPECT_EQ(z.facts.format, p.facts.format) << name;
      EXPECT_FALSE(z.facts.cutShort) << name << ": " << z.facts.cutReason;
      EXPECT_TRUE(z.facts.compressed) << name;
      // fileBytes is the compressed size on disk, while dataBytes is the size after unpacking and
      // so equals the plain file's size, with two members as with one.
      EXPECT_EQ(z.facts.fileBytes, size) << name;
      EXPECT_EQ(z.facts.dataBytes, bytes.size()) << name;
    }
  }
}

TEST(Formats, DamagedGzipIsACutShortFileWithZlibsReason) {
  TempDir d;
  CaptureBuilder c(kLinkEthernet);
  for (const Bytes& p : ManyPackets(400)) c.Packet(p);
  c.WriteTo("P.PCAP");
  const Bytes gz = Gzip(ReadBytes(d, "P.PCAP"));
  Bytes flipped = gz;
  flipped[gz.size() / 2] ^= 0xFF;
  Bytes badCheck = gz;
  // A gzip member ends in 8 bytes, the CRC-32 and then the data length, 4 bytes each. The sixth
  // byte from the end is therefore inside the CRC. Cutting the last 4 bytes, as a case below does,
  // removes the length and leaves the CRC.
  badCheck[gz.size() - 6] ^= 0x01;  // the data's CRC-32 in the trailer
  struct Case {
    const char* name;
    Bytes bytes;
    const char* reason;  // the start of it
  } cases[] = {
      {"cut short", Bytes(gz.begin(), gz.end() - 100), "gzip stream ends early"},
      {"trailer cut off: every frame read", Bytes(gz.begin(), gz.end() - 4), "gzip stream ends early"},
      {"a byte of the data changed", flipped, "damaged gzip stream ("},
      {"the data check changed", badCheck, "damaged gzip stream (incorrect data check)"},
  };
  for (const Case& k : cases) {
    d.Write("Z.GZ", k.bytes);
    const Frames r = ReadFrames("Z.GZ");
    EXPECT_TRUE(r.facts.cutShort) << k.name;
    // Only the start is compared, because the text in brackets for the changed byte depends on
    // where zlib notices the damage.
    EXPECT_EQ(r.facts.cutReason.rfind(k.reason, 0), 0u) << k.name << ": " << r.facts.cutReason;
    // An upper bound only, since the number of frames unpacked before the damage is noticed
    // differs from case to case.
    EXPECT_LE(r.stored.size(), 400u) << k.name;
  }
  // A batch run names the reason in its warning; the exit code stays 1.
  Harness h;
  h.dir.Write("Z.GZ", badCheck);
  // The CRC stands behind the data, so all 400 frames are read before it fails. That is why the
  // warning names 400 as the last whole frame.
  EXPECT_EQ(h.Run({"Z.GZ", "-B:ON", "-H:OFF"}), 1);
  EXPECT_EQ(h.ErrorOutput(),
            "k_vantel: Z.GZ: warning: cut short: damaged gzip stream (incorrect data check); the last whole frame "
            "is 400\n");
}

// Time stamps are compared in nanoseconds, so this is one second.
constexpr std::int64_t kSecond = 1000000000;

// Interface numbers count from 0 within a section and start again at the next one. Each packet's
// time must use the unit and offset of its own interface, and the blocks that hold no packet must
// be stepped over without upsetting the count.
TEST(Formats, PcapngInterfacesEachWithTheirLinkLayerAndTimeUnit) {
  TempDir d;
  const Bytes eth = Repeat(0x11, 60), raw = Repeat(0x45, 40), cooked = Repeat(0x22, 44), loop = Repeat(0x33, 48);
  PcapngWriter w;                               // little-endian section
  w.Interface(kLinkEthernet)                    // 0: microseconds
      .Interface(101, 9)                        // 1: raw IP, nanoseconds
      .Interface(kLinkLinuxCooked, 0x80 | 20, 100)  // 2: 2^-20 seconds, 100 s later
      .Enhanced(0, 852076800000250ULL, eth)
      .Block(5, Repeat(0, 20))                  // interface statistics: stepped over
      .Enhanced(1, 852076801123456789ULL, raw)
      .Block(0x40000BAD, Repeat(7, 13))         // a custom block
      .Simple(eth, 1514)                        // no time stamp
      .Obsolete(2, (852076802ULL << 20) | (1u << 19), cooked)
      .Section(true)                            // big-endian: interfaces anew
      .Interface(108, 3, 3600)                  // 0: loopback, milliseconds, an hour later
      .Enhanced(0, 852076803007ULL, loop);
  d.Write("IF.PCAPNG", w.bytes());
  const Frames r = ReadFrames("IF.PCAPNG");
  EXPECT_EQ(r.links, (std::vector<LinkLayer>{LinkLayer::Lan, LinkLayer::RawIp, LinkLayer::Lan, LinkLayer::LinuxCooked,
                                             LinkLayer::BsdLoop}));
  // The simple packet has no time stamp, so the third entry repeats the second. The obsolete
  // packet is 852076802.5 s in units of 2^-20, plus 100 s. The last is 852076803.007 s plus 3600
  // s, which gives 852080403.007 s.
  EXPECT_EQ(r.times, (std::vector<std::int64_t>{852076800 * kSecond + 250000, 852076801123456789,
                                                852076801123456789, 852076902 * kSecond + 500000000,
                                                852080403 * kSecond + 7000000}));
  EXPECT_EQ(r.stored, (std::vector<Bytes>{eth, raw, eth, cooked, loop}));
  EXPECT_EQ(r.lengths, (std::vector<int>{60, 40, 1514, 44, 48}));
  EXPECT_EQ(r.lan, LanKind::Ethernet);
  EXPECT_EQ(r.facts.frames, 5);
  // The raw IP and the loopback frame are the two without MAC addresses; the Linux cooked one
  // isn't counted among them.
  EXPECT_EQ(r.facts.framesWithoutMac, 2);
  EXPECT_EQ(r.facts.dataLink, kLinkEthernet);
  EXPECT_FALSE(r.facts.cutShort) << r.facts.cutReason;
  EXPECT_EQ(r.facts.problem, "");
  EXPECT_TRUE(r.told.empty());
  EXPECT_EQ(r.facts.firstTime, r.times.front());
}

struct LinkCase {
  std::uint16_t link;
  LinkLayer layer;
  LanKind lan;
  // False means that each frame of this link type adds to framesWithoutMac.
  bool mac;
};
// Link types with no LAN of their own are read as Ethernet; 6 is the one entry that gives Token
// Ring. The tshark test below takes its link types from this table too.
constexpr LinkCase kLinkCases[] = {
    {1, LinkLayer::Lan, LanKind::Ethernet, true},         {6, LinkLayer::Lan, LanKind::TokenRing, true},
    {0, LinkLayer::BsdNull, LanKind::Ethernet, false},    {108, LinkLayer::BsdLoop, LanKind::Ethernet, false},
    {12, LinkLayer::RawIp, LanKind::Ethernet, false},     {14, LinkLayer::RawIp, LanKind::Ethernet, false},
    {101, LinkLayer::RawIp, LanKind::Ethernet, false},    {228, LinkLayer::RawIp, LanKind::Ethernet, false},
    {229, LinkLayer::RawIp, LanKind::Ethernet, false},    {113, LinkLayer::LinuxCooked, LanKind::Ethernet, true},
    {276, LinkLayer::LinuxCooked2, LanKind::Ethernet, true},
};

TEST(Formats, EveryLinkTypeDecodedIsReadWithItsLinkLayer) {
  TempDir d;
  // The first bytes, 0x45 and 0x60, are those of an IPv4 and an IPv6 header.
  const std::vector<Bytes> packets{Repeat(0x45, 40), Repeat(0x60, 60)};
  for (const LinkCase& c : kLinkCases) {
    d.Write("L.PCAP", PcapFile(c.link, packets));
    PcapngWriter w;
    w.Interface(c.link).Enhanced(0, 1, packets[0]).Enhanced(0, 2, packets[1]);
    d.Write("L.PCAPNG", w.bytes());
    for (const char* name : {"L.PCAP", "L.PCAPNG"}) {
      const std::string what = std::string(name) + " of link type " + std::to_string(c.link);
      const Frames r = ReadFrames(name);
      EXPECT_EQ(r.links, std::vector<LinkLayer>(2, c.layer)) << what;
      EXPECT_EQ(r.lan, c.lan) << what;
      // The stored bytes come back unchanged for every link type, so the reader leaves any link
      // header in place and drops no packet for what it contains.
      EXPECT_EQ(r.stored, packets) << what;
      EXPECT_EQ(r.facts.framesWithoutMac, c.mac ? 0 : 2) << what;
      EXPECT_EQ(r.facts.problem, "") << what;
      EXPECT_TRUE(r.told.empty()) << what;
    }
  }
  // A LANdecoder trace read after them has its frames' link layer again.
  TraceBuilder('e').Frame(Repeat(1, 60), 60).WriteTo("A.ENF");
  EXPECT_EQ(ReadFrames("A.ENF").links, std::vector<LinkLayer>{LinkLayer::Lan});
}

// Of seven packets two are read and five skipped. The Token Ring ones are skipped although that
// link type can be decoded, because a file is read as one LAN kind and Ethernet was the first
// decoded.
TEST(Formats, PacketsOfLinkTypesNotDecodedAreCountedAndEachTypeNamedOnce) {
  TempDir d;
  const Bytes eth = Repeat(0x11, 60), other = Repeat(0x99, 30);
  PcapngWriter w;
  w.Interface(kLinkNotDecoded)  // the file's link type is its first one decoded
      .Interface(kLinkEthernet)
      .Interface(kLinkTokenRing)  // the other LAN kind
      .Interface(127)
      .Enhanced(1, 1, eth)
      .Enhanced(0, 2, other)
      .Enhanced(0, 3, other)
      .Enhanced(2, 4, other)
      .Enhanced(1, 5, eth)
      .Enhanced(3, 6, other)
      .Enhanced(0, 7, other);
  d.Write("MIX.PCAPNG", w.bytes());
  const Frames r = ReadFrames("MIX.PCAPNG");
  EXPECT_EQ(r.stored, (std::vector<Bytes>{eth, eth}));
  EXPECT_EQ(r.lan, LanKind::Ethernet);
  EXPECT_EQ(r.facts.dataLink, kLinkEthernet);
  ASSERT_EQ(r.facts.undecoded.size(), 3u);
  EXPECT_EQ(r.facts.undecoded[0].linkType, kLinkNotDecoded);
  // Packets 2, 3 and 7 of the file come from interface 0.
  EXPECT_EQ(r.facts.undecoded[0].frames, 3);
  EXPECT_EQ(r.facts.undecoded[1].linkType, kLinkTokenRing);
  EXPECT_EQ(r.facts.undecoded[2].frames, 1);
  const std::string problem =
      "link type IEEE802_11 not supported (3 frames skipped); link type IEEE802 not read in a capture of Ethernet "
      "frames (1 frame skipped); link type IEEE802_11_RADIO not supported (1 frame skipped)";
  EXPECT_EQ(r.facts.problem, problem);
  // The observer is told of each type once and without a count, while the problem text in the
  // facts joins the types and adds how many frames each lost.
  EXPECT_EQ(r.told, (std::vector<std::string>{"MIX.PCAPNG: link type IEEE802_11 not supported",
                                              "MIX.PCAPNG: link type IEEE802 not read in a capture of Ethernet frames",
                                              "MIX.PCAPNG: link type IEEE802_11_RADIO not supported"}));
  // A batch run: one line on standard error, exit code 10, the frames read counted, the types in
  // the run document.
  Harness h;
  h.dir.Write("MIX.PCAPNG", w.bytes());
  // Skipped packets give exit code 10, although the two Ethernet frames were read and counted. A
  // file merely cut short gives 1, as in the gzip test above.
  EXPECT_EQ(h.Run({"MIX.PCAPNG", "-B:ON", "-H:OFF", "--json", "RUN.JSON"}), 10);
  EXPECT_EQ(h.ErrorOutput(), "k_vantel: MIX.PCAPNG: " + problem + "\n");
  EXPECT_NE(h.Summary().find("Frames: 2\nWarning: " + problem + "\n"), std::string::npos) << h.Summary();
  const std::string doc = h.dir.Read("RUN.JSON");
  EXPECT_NE(doc.find(R"("undecoded":[{"linkType":105,"linkTypeName":"IEEE802_11","frames":3},)"), std::string::npos)
      << doc;
}

// A pcapng file written and then damaged in place.
struct Damage {
  const char* name;
  // Each function adds its blocks to an empty writer and then patches the bytes, so no case sees
  // another's damage.
  std::function<void(PcapngWriter&)> write;
  int frames;          // -1: none, the file is no capture
  std::string reason;  // the cut reason, or the problem when the file is no capture
};

void PutWord(Bytes& b, std::size_t at, std::uint32_t v) {
  // The lowest byte goes first, as in a little-endian section: 0x12345678 is stored as 78 56 34
  // 12. The four bytes must already exist, as nothing is appended.
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> 8 * i);
}

TEST(Formats, DamagedPcapngBlocksCutTheFileShortWithTheReason) {
  TempDir d;
  const Bytes eth = Repeat(0x11, 60);
  // The section header is 28 bytes, the interface block 24: the first packet block starts at 52,
  // an enhanced one of 60 bytes is 92 long.
  const auto good = [&](PcapngWriter& w) { w.Interface(kLinkEthernet).Enhanced(0, 1, eth); };
  const Damage cases[] = {
      {"trailing length differs",
       [&](PcapngWriter& w) {
         good(w);
         w.Enhanced(0, 2, eth);
         // The second packet block starts at 52 + 92 = 144, and its trailing length is its last 4
         // bytes, 88 further on. It becomes 96 while the leading length stays 92.
         PutWord(w.bytes(), 52 + 92 + 88, 96);
       },
       1, "damaged pcapng block at byte 144 whose two lengths differ"},
      {"packet of an interface not described",
       [&](PcapngWriter& w) {
         good(w);
         w.Enhanced(3, 2, eth);
       },
       1, "damaged pcapng block at byte 144 of interface 3, not described"},
      {"block length not a multiple of four",
       [&](PcapngWriter& w) {
         good(w);
         w.Enhanced(0, 2, eth);
         // The block length follows the 4-byte block type. 93 is one more than the true 92 and no
         // multiple of four.
         PutWord(w.bytes(), 144 + 4, 93);
       },
       1, "damaged pcapng block at byte 144 of length 93"},
      {"captured length beyond the block",
       [&](PcapngWriter& w) {
         good(w);
         w.Enhanced(0, 2, eth);
         // The captured length comes after type, block length, interface and the two halves of the
         // time stamp, 4 bytes each. The block of 92 has 32 bytes around its data, which leaves
         // room for 60, so 61 is one too many.
         PutWord(w.bytes(), 144 + 20, 61);
       },
       1, "damaged pcapng block at byte 144 with a captured length beyond its end"},
      {"a second section of an unknown byte order",
       [&](PcapngWriter& w) {
         good(w);
         w.Section(false);
         // The byte-order magic is at offset 8 of a section header. This value is the magic in
         // neither byte order, so the rest of the section can't be interpreted.
         PutWord(w.bytes(), 144 + 8, 0x12345678);
       },
       1, "damaged pcapng block at byte 144 with an unknown byte-order magic"},
      {"cut in a packet block",
       [&](PcapngWriter& w) {
         good(w);
         // The second block would end at 236, so 56 of its 92 bytes remain. A file that just stops
         // is cut short with an empty reason, unlike one whose block contradicts itself.
         w.Enhanced(0, 2, eth).bytes().resize(200);
       },
       1, ""},
      {"first section of version 2",
       [&](PcapngWriter& w) {
         good(w);
         // The major version is the 16-bit number after the magic, here at byte 12 with its low
         // byte first. An unusable first section means the file is no capture at all, whereas
         // damage further on keeps the frames before it.
         w.bytes()[12] = 2;
       },
       -1, "not a capture file (pcapng section header of version 2.0)"},
  };
  for (const Damage& c : cases) {
    PcapngWriter w;
    c.write(w);
    d.Write("D.PCAPNG", w.bytes());
    const Frames r = ReadFrames("D.PCAPNG");
    EXPECT_EQ(r.stored.size(), static_cast<std::size_t>(std::max(c.frames, 0))) << c.name;
    if (c.frames >= 0) {
      EXPECT_TRUE(r.facts.cutShort) << c.name;
      EXPECT_EQ(r.facts.cutReason, c.reason) << c.name;
      EXPECT_EQ(r.facts.problem, "") << c.name;
    } else {
      EXPECT_FALSE(r.facts.cutShort) << c.name;
      EXPECT_EQ(r.facts.problem, c.reason) << c.name;
      EXPECT_EQ(r.told, std::vector<std::string>{"D.PCAPNG: " + c.reason}) << c.name;
    }
  }
}

// tshark counts every packet, those of link types not decoded among them.
TEST(Formats, FrameCountsAreTsharks) {
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark is not installed";
  TempDir d;
  PcapngWriter mixed;
  mixed.Interface(kLinkEthernet).Interface(101, 9).Interface(kLinkNotDecoded);
  // The packets go to the three interfaces in turn, 100 each, so the 100 of the third are skipped.
  // With the two of the next section the file has 302 packets, of which 202 are read.
  for (int i = 0; i < 300; ++i)
    mixed.Enhanced(static_cast<std::uint32_t>(i % 3), static_cast<std::uint64_t>(i) * 1000, Repeat(0x45, 40 + i));
  mixed.Section(true).Interface(kLinkLinuxCooked).Enhanced(0, 5, Repeat(1, 44)).Simple(Repeat(2, 60));
  d.Write("MIXED.PCAPNG", mixed.bytes());
  d.Write("MIXED.PCAPNG.GZ", Gzip(mixed.bytes()));
  std::vector<std::string> files{"MIXED.PCAPNG", "MIXED.PCAPNG.GZ"};
  for (const LinkCase& c : kLinkCases) {
    if (c.link == 14) continue;  // not raw IP where tshark runs
    const std::string name = "L" + std::to_string(c.link) + ".PCAP";
    d.Write(name, PcapFile(c.link, ManyPackets(5)));
    files.push_back(name);
  }
  for (const std::string& name : files) {
    const Frames r = ReadFrames(name);
    const std::int64_t skipped = std::accumulate(r.facts.undecoded.begin(), r.facts.undecoded.end(), std::int64_t{0},
                                                 [](std::int64_t n, const LinkTypeCount& c) { return n + c.frames; });
    // tshark prints one line for each packet, so the line count is its frame count. Its messages
    // are dropped to keep them out of the test's output.
    std::FILE* pipe = popen(("tshark -r '" + name + "' -T fields -e frame.number 2>/dev/null | wc -l").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // If no number can be read this stays -1, which no sum of frames can equal.
    long tshark = -1;
    EXPECT_EQ(std::fscanf(pipe, "%ld", &tshark), 1);
    pclose(pipe);
    EXPECT_EQ(r.facts.frames + skipped, tshark) << name;
  }
}

// Without -T a run that reads a capture has room for today's traffic; LANdecoder traces alone
// keep their 1024 entries; -T decides in any run.
TEST(Formats, TheDefaultCapacityFollowsTheFilesOfTheRun) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* supported;
  } cases[] = {
      {"LANdecoder trace", {"A.ENF"}, "Supported: up to 1024 MAC stations"},
      {"compressed LANdecoder trace", {"A.ENF.GZ"}, "Supported: up to 1024 MAC stations"},
      {"trace and capture", {"A.ENF", "B.PCAP"}, "Supported: up to 1048576 MAC stations"},
      {"compressed capture", {"B.PCAPNG.GZ"}, "Supported: up to 1048576 MAC stations"},
      {"-T with a capture", {"B.PCAP", "-T:2048"}, "Supported: up to 2048 MAC stations"},
  };
  for (const Case& c : cases) {
    Harness h;
    // Every case writes all the files and names just some of them as arguments, so the capacity
    // must come from the files read and not from what the directory holds.
    TraceBuilder('e').Frame(EthernetFrame(Repeat(0xFF, 6), Repeat(2, 6), 0x9000, {}), 60).WriteTo("A.ENF");
    CaptureBuilder(kLinkEthernet).Packet(EthernetFrame(Repeat(0xFF, 6), Repeat(3, 6), 0x9000, {})).WriteTo("B.PCAP");
    CaptureBuilder(kLinkEthernet, CaptureFormat::Pcapng).Packet(Repeat(4, 60)).WriteTo("B.PCAPNG");
    // The compressed copies are made from files already on disk, so these lines must follow the
    // WriteTo calls. What is inside decides the capacity: a compressed trace keeps 1024 and a
    // compressed capture gets 1048576.
    h.dir.Write("A.ENF.GZ", Gzip(ReadBytes(h.dir, "A.ENF")));
    h.dir.Write("B.PCAPNG.GZ", Gzip(ReadBytes(h.dir, "B.PCAPNG")));
    std::vector<std::string> args = c.args;
    // Batch mode and the header switch are added after the case's own arguments, so -T stands
    // before them.
    args.insert(args.end(), {"-B:ON", "-H:OFF"});
    EXPECT_EQ(h.Run(args), 1) << c.name << ": " << h.ErrorOutput();
    EXPECT_NE(h.dir.Read("K_MAC_1S.CSV").find(c.supported), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace kv::test
