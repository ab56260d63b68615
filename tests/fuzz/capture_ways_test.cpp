// The program reads a plain classic pcap file's records itself, straight from the reader: every
// capture read that way gives frame by frame what libpcap's own reading gives, for the seed
// inputs, the fixtures, the sample captures and damaged files made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/capture_ways.h"
#include "support/harness.h"

namespace kv::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Debug mode or not, and an observer that watches the passing stages or not.
struct Watch {
  Switch debug;
  bool watching;
};
// Debug mode is tried only with a watching observer; the other two entries differ in the watching
// alone.
constexpr Watch kWatches[] = {{Switch::Off, false}, {Switch::Off, true}, {Switch::On, true}};

// Both ways over a file of the current directory; the program's way is returned.
CaptureRead ExpectSameBothWays(const std::string& name, const std::string& what) {
  // Overwritten on each pass, so the caller gets the reading of the last entry: debug on and
  // watched.
  CaptureRead program;
  for (const Watch& w : kWatches) {
    const CaptureRead libpcap = ReadCaptureOneWay(name, true, w.debug, w.watching);
    program = ReadCaptureOneWay(name, false, w.debug, w.watching);
    EXPECT_EQ(CaptureWaysDiffer(libpcap, program), "") << what << (IsOn(w.debug) ? ", debug" : "")
                                                        << (w.watching ? ", watched" : "");
    // Were this reading direct as well, the comparison would hold the program's source against
    // itself and prove nothing.
    EXPECT_FALSE(libpcap.direct) << what;
  }
  return program;
}

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& ending = "") {
  std::vector<fs::path> files;
  // A missing folder gives an empty list rather than an exception, so callers that need inputs
  // must check the count.
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().string().ends_with(ending)) files.push_back(e.path());
  // Directory order is unspecified; sorting gives the same order of inputs on each run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CaptureWays, SeedsFixturesAndSampleCapturesReadAlike) {
  const test::TempDir here;
  const fs::path seeds(KV_FUZZ_SEEDS), fixtures = fs::path(KV_SOURCE_DIR) / "tests" / "fuzz" / "fixtures";
  std::vector<fs::path> inputs = FilesIn(seeds / "capture_reader");
  // Stops the test when the seeds were not generated; otherwise it could pass with nothing
  // compared.
  ASSERT_GE(inputs.size(), 18u);
  for (const fs::path& p : FilesIn(fixtures / "capture_reader")) inputs.push_back(p);
  const auto samples = FilesIn(seeds / "traces", ".pcap");
  ASSERT_GE(samples.size(), 3u);
  inputs.insert(inputs.end(), samples.begin(), samples.end());
  int direct = 0;
  for (const fs::path& input : inputs) {
    // Every input takes the same name, so from the second one on the copy would throw without the
    // overwrite option.
    fs::copy_file(input, "IN.PCAP", fs::copy_options::overwrite_existing);
    // Each direct reading adds 1. The minimum of 21 checked below keeps the test from passing when
    // the program leaves the records to libpcap.
    direct += ExpectSameBothWays("IN.PCAP", input.filename().string()).direct;
  }
  // The seeds cut from the samples, the samples themselves and a fixture or two are plain pcap.
  EXPECT_GE(direct, 18 + 3);
}

// A classic pcap file written field by field in either byte order, damaged as easily as not.
class RawPcap {
 public:
  // Writes the 24-byte file header: 4 bytes of magic number, two versions of 2 bytes each and four
  // fields of 4. The magic number goes through Put like the rest, so its byte order tells the
  // reader the order of the file, and its value tells microseconds from nanoseconds.
  RawPcap(bool bigEndian, bool nanoseconds, std::uint32_t snapLength = 65535, std::uint32_t link = 1,
          std::uint16_t major = 2, std::uint16_t minor = 4)
      : big_(bigEndian) {
    Put(nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4);
    Put(major, 2);
    Put(minor, 2);
    Put(0);
    Put(0);
    Put(snapLength);
    Put(link);
  }
  // A record header and `present` bytes after it, whatever its captured length says.
  RawPcap& Record(std::uint32_t second, std::uint32_t fraction, std::uint32_t captured, std::uint32_t onWire,
                  std::size_t present) {
    // The record header is 16 bytes, and `captured` is written as given even when it disagrees
    // with `present`; that is how the damaged records are made.
    for (std::uint32_t v : {second, fraction, captured, onWire}) Put(v);
    // The pattern depends on the record and the place, so bytes taken from a neighbour show up:
    // the first record starts 0, 13, 26 and the second 7, 20, 33.
    for (std::size_t k = 0; k < present; ++k) bytes_.push_back(static_cast<std::uint8_t>(records_ * 7 + k * 13));
    ++records_;
    return *this;
  }
  // A whole packet of n bytes, a second after the one before.
  RawPcap& Packet(std::uint32_t n, std::uint32_t onWire = 0) {
    // The first packet gets the fraction 500, the next 501 and a second more. An onWire of 0
    // stands for "same as n", so a wire length of 0 under a captured length above 0 has to be
    // written with Record.
    return Record(852076800 + records_, 500 + records_, n, onWire != 0 ? onWire : n, n);
  }
  RawPcap& Cut(std::size_t n) {
    // Limited to the bytes there are, since the unsigned subtraction would otherwise wrap around
    // to a huge size.
    bytes_.resize(bytes_.size() - std::min(n, bytes_.size()));
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  void Put(std::uint32_t v, int size = 4) {
    // Big-endian starts with the highest byte, little-endian with the lowest: 0x0102 in two bytes
    // becomes 01 02 or 02 01.
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> 8 * (big_ ? size - 1 - i : i)));
  }
  bool big_;
  Bytes bytes_;
  std::uint32_t records_ = 0;
};

// Packets of every size from 0 to `largest`, stepping by `step`, filling about `total` bytes.
RawPcap& ManyPackets(RawPcap& c, std::uint32_t largest, std::uint32_t step, std::size_t total) {
  // The remainder wraps the size without settling into one short cycle: with 3000 and 7 the sizes
  // run 0, 7 and so on to 2996, and then go on from 2. The total is tested before each packet, so
  // the last one may pass it. The wire length is 4 more than the captured one throughout.
  for (std::uint32_t n = 0; c.bytes().size() < total; n = (n + step) % (largest + 1)) c.Packet(n, n + 4);
  return c;
}

TEST(CaptureWays, DamagedAndUnusualFilesReadAlikeInEveryByteOrderAndTimeUnit) {
  const test::TempDir here;
  using Make = std::function<RawPcap(bool big, bool nano)>;
  // The cuts follow from the sizes: 24 bytes of file header and 76 for a 60-byte packet make 176
  // with two packets. Cut(70) leaves 6 bytes of the second record header, Cut(60) the whole header
  // with no data, and Cut(1) all but the last byte. In each case one frame is read and the file
  // counts as cut short.
  struct Case {
    const char* name;
    // Returns the file by value. The chained calls give a reference to a temporary or a local, and
    // the lambda's deduced return type copies the object before it is gone.
    Make make;
    int frames;     // -1: as libpcap reads them
    // Also true when only bytes beyond the snapshot length are lacking: with a limit of 100, a
    // 150-byte packet cut by 10 still has its 100 kept bytes, yet it is not counted as a frame.
    bool cutShort;
    // False for the versions other than 2.4, the link type not decoded and the incomplete file
    // header; libpcap reads those in both ways.
    bool direct;    // the records are read straight from the reader
    // The whole text must match, libpcap's wording included. For the header cut to 20 bytes it
    // says 16, which is 20 less the 4 of the magic number.
    std::string problem;
  } cases[] = {
      {"packets of many sizes, empty ones among them",
       [](bool b, bool n) { return RawPcap(b, n).Packet(60).Packet(0).Packet(1514).Packet(2041).Packet(0); }, 5,
       false, true, ""},
      {"file header only", [](bool b, bool n) { return RawPcap(b, n); }, 0, false, true, ""},
      {"cut inside a record header", [](bool b, bool n) { return RawPcap(b, n).Packet(60).Packet(60).Cut(70); }, 1,
       true, true, ""},
      {"cut after a record header", [](bool b, bool n) { return RawPcap(b, n).Packet(60).Packet(60).Cut(60); }, 1,
       true, true, ""},
      {"cut inside the captured bytes", [](bool b, bool n) { return RawPcap(b, n).Packet(60).Packet(60).Cut(1); }, 1,
       true, true, ""},
      {"an empty packet last, then a part of a header",
       [](bool b, bool n) { return RawPcap(b, n).Packet(60).Packet(0).Packet(0).Cut(1); }, 2, true, true, ""},
      {"captured beyond the snapshot length: kept up to it",
       [](bool b, bool n) { return RawPcap(b, n, 100).Packet(150).Packet(60).Packet(101); }, 3, false, true, ""},
      {"beyond the snapshot length, cut in the bytes dropped",
       [](bool b, bool n) { return RawPcap(b, n, 100).Packet(60).Packet(150).Cut(10); }, 1, true, true, ""},
      {"beyond the snapshot length, cut in the bytes kept",
       [](bool b, bool n) { return RawPcap(b, n, 100).Packet(60).Packet(150).Cut(100); }, 1, true, true, ""},
      {"beyond a snapshot length of more than 2040 bytes",
       [](bool b, bool n) { return RawPcap(b, n, 3000).Packet(5000).Packet(3000).Packet(2040); }, 3, false, true, ""},
      {"captured length past the largest packet",
       [](bool b, bool n) { return RawPcap(b, n).Packet(60).Record(1, 2, 262145, 262145, 262145).Packet(60); }, 1,
       true, true, ""},
      {"huge captured lengths",
       [](bool b, bool n) { return RawPcap(b, n).Packet(60).Record(1, 2, 0xFFFFFFFF, 60, 100); }, 1, true, true, ""},
      {"captured length of 2^31", [](bool b, bool n) { return RawPcap(b, n).Record(1, 2, 0x80000000, 60, 100); }, 0,
       true, true, ""},
      {"snapshot length 0: the largest packet whole",
       [](bool b, bool n) { return RawPcap(b, n, 0).Packet(262144).Packet(60).Record(1, 2, 262145, 9, 262145); }, 2,
       true, true, ""},
      {"snapshot length past 2^31",
       [](bool b, bool n) { return RawPcap(b, n, 0xFFFFFFFF).Packet(262144).Record(1, 2, 262145, 9, 262145); }, 1,
       true, true, ""},
      {"snapshot length past the largest packet",
       [](bool b, bool n) { return RawPcap(b, n, 1000000).Packet(200000).Record(1, 2, 300000, 9, 300000); }, 1,
       true, true, ""},
      {"time stamps at their limits",
       [](bool b, bool n) {
         // Seconds on both sides of the signed 32-bit limit, and fractions that fill a second or
         // more in one unit only: 1000000 is a full second in microseconds but a thousandth of one
         // in nanoseconds.
         return RawPcap(b, n)
             .Record(0x80000000, 0xFFFFFFFF, 60, 60, 60)
             .Record(0xFFFFFFFF, 999999999, 60, 60, 60)
             .Record(0x7FFFFFFF, 0x7FFFFFFF, 60, 60, 60)
             .Record(0, 1000000, 60, 60, 60)
             .Record(1, 0x80000000, 60, 60, 60);
       },
       5, false, true, ""},
      {"wire lengths below the captured length and past 2^31",
       [](bool b, bool n) { return RawPcap(b, n).Record(1, 2, 100, 50, 100).Record(1, 2, 60, 0xFFFFFFFF, 60); }, 2,
       false, true, ""},
      {"Token Ring", [](bool b, bool n) { return RawPcap(b, n, 65535, 6).Packet(60).Packet(4000); }, 2, false, true,
       ""},
      {"a link type with flags in its upper bits",
       [](bool b, bool n) { return RawPcap(b, n, 65535, 0x04000001).Packet(60).Packet(61); }, 2, false, true, ""},
      {"a link type not decoded: its packets are counted",
       [](bool b, bool n) { return RawPcap(b, n, 65535, 105).Packet(60); }, 0, false, false,
       "link type IEEE802_11 not supported (1 frame skipped)"},
      {"version 2.3: lengths maybe swapped",
       [](bool b, bool n) { return RawPcap(b, n, 65535, 1, 2, 3).Record(1, 2, 100, 50, 50).Packet(60); }, 2, false,
       false, ""},
      {"version 2.2: lengths swapped",
       [](bool b, bool n) { return RawPcap(b, n, 65535, 1, 2, 2).Record(1, 2, 100, 60, 60).Packet(60); }, 2, false,
       false, ""},
      {"version 543.0", [](bool b, bool n) { return RawPcap(b, n, 65535, 1, 543, 0).Packet(60).Packet(60); }, -1,
       false, false, ""},
      {"version 2.5", [](bool b, bool n) { return RawPcap(b, n, 65535, 1, 2, 5).Packet(60); }, 0, false, false,
       "unsupported pcap savefile version 2.5"},
      {"version 1.0", [](bool b, bool n) { return RawPcap(b, n, 65535, 1, 1, 0).Packet(60); }, 0, false, false,
       "archaic pcap savefile format"},
      {"file header cut short", [](bool b, bool n) { return RawPcap(b, n).Cut(4); }, 0, false, false,
       "truncated dump file; tried to read 24 file header bytes, only got 16"},
      // Records across the ends of the reader's 256 KiB buffer at every place.
      {"records across the reader's blocks",
       [](bool b, bool n) {
         // A named object, because ManyPackets takes a reference that a temporary cannot bind to.
         // The 200000-byte record exceeds the snapshot length of 65535, and the packet after it
         // shows that the reader finds its place again.
         RawPcap c(b, n);
         return ManyPackets(c, 3000, 7, 3 << 20).Record(1, 2, 200000, 200000, 200000).Packet(60);
       },
       -1, false, true, ""},
      {"records across the reader's blocks, beyond a snapshot length",
       [](bool b, bool n) {
         // Sizes run up to 5000 against a limit of 2500, so many records have bytes to drop, some
         // of them across a block's end.
         RawPcap c(b, n, 2500);
         return ManyPackets(c, 5000, 11, 3 << 20).Record(1, 2, 200000, 200000, 200000).Packet(60);
       },
       -1, false, true, ""},
      {"many records in a file of less than the reader's buffer, cut short",
       [](bool b, bool n) {
         // The sizes 0, 3, 6 and on pass 262144 bytes with the 414th packet, of 1239 bytes. The
         // cut leaves 539 of these, so 413 packets are whole.
         RawPcap c(b, n);
         return ManyPackets(c, 1600, 3, 1 << 18).Cut(700);
       },
       -1, true, true, ""},
  };
  for (const Case& c : cases) {
    // Four files for each case, and each is read both ways under three watches, which makes 24
    // readings.
    for (const bool big : {false, true}) {
      for (const bool nano : {false, true}) {
        const std::string what =
            std::string(c.name) + (big ? ", big-endian" : ", little-endian") + (nano ? ", nanoseconds" : "");
        here.Write("IN.PCAP", c.make(big, nano).bytes());
        const CaptureRead r = ExpectSameBothWays("IN.PCAP", what);
        // Without a fixed number the two ways must still agree on the count, as the comparison
        // above covers it.
        if (c.frames >= 0) {
          EXPECT_EQ(r.frames.size(), static_cast<std::size_t>(c.frames)) << what;
        }
        EXPECT_EQ(r.cutShort, c.cutShort) << what;
        EXPECT_EQ(r.direct, c.direct) << what;
        EXPECT_EQ(r.problem, c.problem) << what;
        // Expected of damaged files too: after a record cut short the end test must hold. A
        // run-time error in the middle of the reading would leave this false.
        EXPECT_TRUE(r.atEnd) << what;
      }
    }
  }
}

}  // namespace
}  // namespace kv::fuzz
