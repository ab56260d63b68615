// The MAC decoder and the Token Ring source routing decoder with its run totals.
#include "decode/mac_routing.h"

#include <gtest/gtest.h>

#include "decode_fixture.h"
#include "pipeline/frame_loop.h"

namespace kv::test {
namespace {

TEST(DecodeMac, EthernetHasNoSourceRouting) {
  DecodeFixture f;
  f.Load(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0800, {}));
  f.DecodeLink();
  EXPECT_EQ(f.Status(), "ETH: No Source Routing.");
  EXPECT_EQ(f.d().frame.SR_Present, Switch::Off);
  EXPECT_EQ(f.d().frame.MAC_HdrLen, 14);
  EXPECT_EQ(f.d().kept.MAC_Destin, (Mac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(f.d().kept.MAC_Source, (Mac{0x00, 0x00, 0x0C, 0x01, 0x02, 0x03}));
}

TEST(DecodeMac, HeaderLengthFollowsTheFrameLength) {
  const Bytes frame = EthernetFrame(kBroadcast, kStationA, 0x0800, {});
  const struct {
    const char* name;
    int slice;
    int frameLength;
    int macHdrLen;
  } kCases[] = {
      {"10 stored of 10", 10, 10, 10},
      {"10 stored of 64", 10, 64, 14},
      {"60 stored of 60", 60, 60, 14},
      {"empty", 0, 0, 0},
  };
  for (const auto& c : kCases) {
    DecodeFixture f;
    f.Load(LanKind::Ethernet, Bytes(frame.begin(), frame.begin() + c.slice), c.frameLength);
    f.DecodeLink();
    EXPECT_EQ(f.d().frame.MAC_HdrLen, c.macHdrLen) << c.name;
  }
}

TEST(DecodeMac, TokenRingAddressesFollowAcAndFc) {
  DecodeFixture f;
  f.Load(LanKind::TokenRing, TokenRingFrame(kBroadcast, kStationB, {}, {0xF0, 0xF0, 0x03}));
  f.DecodeLink();
  EXPECT_EQ(f.d().kept.MAC_Destin, (Mac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(f.d().kept.MAC_Source, (Mac{0x08, 0x00, 0x20, 0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(f.d().frame.SR_Present, Switch::Off);
  EXPECT_EQ(f.d().frame.MAC_HdrLen, 14);
  EXPECT_EQ(f.Status(), "Source Routing Information: N/A");
}

TEST(DecodeSourceRouting, SixByteFieldWithTwoDesignators) {
  DecodeFixture f;
  // Offset 8 = 0x90, 14 = 0x06, 15 = 0x30, 16 to 19 = 00 11 00 21.
  const Bytes frame = TokenRingFrame(kStationA, {0x10, 0x00, 0x5A, 0x01, 0x02, 0x03},
                                     {0x06, 0x30, 0x00, 0x11, 0x00, 0x21}, {0xF0, 0xF0, 0x03});
  ASSERT_EQ(frame[8], 0x90);
  f.Load(LanKind::TokenRing, frame);
  f.DecodeLink();
  const DecodedFrame& d = f.d();
  EXPECT_EQ(d.frame.SR_Present, Switch::On);
  EXPECT_EQ(d.kept.MAC_Source[0], 0x10);
  EXPECT_EQ(d.frame.RIF_Length, 6);
  EXPECT_EQ(d.frame.SR_Hops, 1);
  EXPECT_EQ(d.frame.SR_Type, "NSB");
  EXPECT_EQ(d.frame.SR_Direction, "forward");
  EXPECT_EQ(d.frame.SR_LFSize, 4472);
  EXPECT_EQ(d.kept.SR_Ring[0], 1);
  EXPECT_EQ(d.kept.SR_Bridge[0], 1);
  EXPECT_EQ(d.kept.SR_Ring[1], 2);
  EXPECT_EQ(d.kept.SR_Bridge[1], 1);
  EXPECT_EQ(d.frame.MAC_HdrLen, 20);
  EXPECT_EQ(f.Status(), "Source Routing Information: 2 Rings / 1 Hops (1)");
  EXPECT_EQ(f.sr.SR_HopCount, (std::array<std::uint32_t, 8>{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.sr.SR_TypeCount, (std::array<std::uint32_t, 3>{1, 0, 0}));
}

TEST(DecodeSourceRouting, FieldsByRoutingControl) {
  const std::vector<std::pair<int, int>> eight = {{0x101, 1}, {0x102, 2}, {0x103, 3}, {0x104, 4},
                                                  {0x105, 5}, {0x106, 6}, {0x107, 7}, {0xFFF, 15}};
  std::vector<std::pair<int, int>> fourteen = eight;
  for (int i = 0; i < 6; ++i) fourteen.push_back({0x200 + i, 9});
  const std::vector<int> eightRings = {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0xFFF};
  const struct {
    const char* name;
    Bytes destination;
    Bytes rif;
    int rifLength, hops;
    std::vector<int> rings;  // stored; the rest keep the earlier frame's
    const char* type;
    const char* direction;
    int lfSize;
    const char* status;
    std::array<std::uint32_t, 8> hopCount;
    std::array<std::uint32_t, 3> typeCount;  // NSB, ARB, SRB
  } kCases[] = {
      {"SRB length 2 broadcast", kBroadcast, Rif(0xC2, 0x00), 2, 0, {}, "SRB", "forward", 516,
       "0 Rings / 0 Hops (0)", {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1}},
      {"SRB length 2 to a station", kStationA, Rif(0xC2, 0x10), 2, 0, {}, "SRB", "forward", 1500,
       "0 Rings / 0 Hops (0)", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1}},
      {"ARB reverse code 7", kStationA, Rif(0x86, 0xF0, {{5, 1}, {6, 2}}), 6, 1, {5, 6}, "ARB", "reverse", 17800,
       "2 Rings / 1 Hops (1)", {0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 0}},
      {"type bits 0x40", kStationA, Rif(0x46, 0x20, {{5, 1}, {6, 2}}), 6, 1, {5, 6}, "?", "forward", 2052,
       "2 Rings / 1 Hops (1)", {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},
      {"length 18", kStationA, Rif(0x12, 0x40, eight), 18, 7, eightRings, "NSB", "forward", 8144,
       "8 Rings / 7 Hops (7)", {0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0}},
      {"length 0", kBroadcast, Rif(0x00, 0x50), 0, 0, {}, "NSB", "forward", 11407, "0 Rings / 0 Hops (0)",
       {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0}},
      {"length 1", kStationA, Rif(0x01, 0x60), 1, 0, {}, "NSB", "forward", 17800, "0 Rings / 0 Hops (0)",
       {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0}},
      {"one designator", kStationA, Rif(0xC4, 0x30, {{5, 1}}), 4, 0, {}, "SRB", "forward", 4472,
       "0 Rings / 0 Hops (0)", {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1}},
      {"odd length 7", kStationA, Concat({Rif(0x07, 0x30, {{5, 1}, {6, 2}}), {0x12}}), 7, 1, {5, 6}, "NSB",
       "forward", 4472, "2 Rings / 1 Hops (1)", {0, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0}},
      {"length 30, above eight designators", kStationA, Rif(0x1E, 0x30, fourteen), 30, 13, eightRings, "NSB",
       "forward", 4472, "8 Rings / 7 Hops (13)", {0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    f.d().kept.SR_Ring.fill(0x999);
    f.Load(LanKind::TokenRing, TokenRingFrame(c.destination, kStationB, c.rif, {0xF0, 0xF0, 0x03}));
    f.DecodeLink();
    const DecodedFrame& d = f.d();
    EXPECT_EQ(d.frame.RIF_Length, c.rifLength);
    EXPECT_EQ(d.frame.SR_Hops, c.hops);
    EXPECT_EQ(d.frame.SR_Type, c.type);
    EXPECT_EQ(d.frame.SR_Direction, c.direction);
    EXPECT_EQ(d.frame.SR_LFSize, c.lfSize);
    EXPECT_EQ(d.frame.MAC_HdrLen, 14 + c.rifLength);
    EXPECT_EQ(d.kept.MAC_Source[0], 0x08) << "routing indicator cleared";
    EXPECT_EQ(f.Status(), std::string("Source Routing Information: ") + c.status);
    EXPECT_EQ(f.sr.SR_HopCount, c.hopCount);
    EXPECT_EQ(f.sr.SR_TypeCount, c.typeCount);
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(d.kept.SR_Ring[i], i < c.rings.size() ? c.rings[i] : 0x999) << "designator " << i + 1;
  }
}

// The routing walk shows one byte per designator, counting frame positions 1, 2, 3, each followed
// by the debug ESC check, between its two status texts.
TEST(DecodeSourceRouting, WalkShowsOneFramePositionPerDesignator) {
  DecodeFixture f;
  f.Load(LanKind::TokenRing,
         TokenRingFrame(kStationB, kStationA, Rif(0x08, 0x30, {{0x0AB, 1}, {0x0CD, 2}, {0x0EF, 3}}), {}));
  decode::DecodeSourceRouting(f.frame, f.lan, f.d(), f.sr, f.o);
  // AC 0x10, FC 0x40, then the first destination byte.
  EXPECT_EQ(f.o.Take(), (std::vector<std::string>{"stage Reading: Source Routing Information", "byte 1 10", "step",
                                                  "byte 2 40", "step", "byte 3 08", "step",
                                                  "stage Source Routing Information: 3 Rings / 2 Hops (2)"}));
  EXPECT_EQ(f.d().kept.SR_Ring[2], 0x0EF);
}

// The MAC walk shows every byte up to position 20 or the slice's end, each followed by the ESC check.
TEST(DecodeMac, WalkShowsEachBytePositionOnce) {
  const Bytes frame = EthernetFrame(kBroadcast, kStationA, 0x0800, {});
  const struct {
    int slice;
    int bytes;
  } kCases[] = {{60, 20}, {10, 10}, {1, 1}, {0, 1}};
  // An empty slice still shows position 1, with the value 0; the longest walk stops at 20 although
  // 60 bytes are stored.
  for (const auto& c : kCases) {
    DecodeFixture f;
    f.Load(LanKind::Ethernet, Bytes(frame.begin(), frame.begin() + c.slice));
    decode::DecodeMac(f.frame, f.lan, f.d(), f.o);
    std::vector<std::string> want = {"stage Reading: MAC Addresses"};
    for (int k = 1; k <= c.bytes; ++k) {
      // Positions count from 1 and the frame from 0; the check on the slice supplies the 0 for the
      // empty case.
      want.push_back("byte " + std::to_string(k) + " " + HexByte(k <= c.slice ? frame[k - 1] : 0));
      want.push_back("step");
    }
    EXPECT_EQ(f.o.Take(), want) << c.slice;
  }
}

TEST(DecodeSourceRouting, DesignatorBitsSplitTwelveAndFour) {
  DecodeFixture f;
  f.Load(LanKind::TokenRing, TokenRingFrame(kStationA, kStationB, {0x06, 0x30, 0xAB, 0xCD, 0xFF, 0xF0}, {}));
  f.DecodeLink();
  EXPECT_EQ(f.d().kept.SR_Ring[0], 0xABC);
  EXPECT_EQ(f.d().kept.SR_Bridge[0], 0xD);
  EXPECT_EQ(f.d().kept.SR_Ring[1], 0xFFF);
  EXPECT_EQ(f.d().kept.SR_Bridge[1], 0x0);
}

// A frame sliced inside its routing field: the control bytes and designators beyond the slice
// read as 0, never as an earlier frame's bytes.
TEST(DecodeSourceRouting, SliceEndingInsideTheFieldReadsZeros) {
  DecodeFixture f;
  const Bytes full = TokenRingFrame(kStationA, kStationB, Rif(0xCA, 0x70, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}), {});
  f.Load(LanKind::TokenRing, Bytes(full.begin(), full.begin() + 9), 64);
  f.DecodeLink();
  EXPECT_EQ(f.d().frame.SR_Present, Switch::On);
  EXPECT_EQ(f.d().frame.RIF_Length, 0);
  EXPECT_EQ(f.d().frame.SR_Type, "NSB");
  EXPECT_EQ(f.d().frame.SR_LFSize, 516);
  EXPECT_EQ(f.d().frame.MAC_HdrLen, 14);

  f.Load(LanKind::TokenRing, Bytes(full.begin(), full.begin() + 20), 64);
  f.DecodeLink();
  EXPECT_EQ(f.d().frame.RIF_Length, 10);
  EXPECT_EQ(f.d().frame.SR_Hops, 3);
  EXPECT_EQ(f.d().kept.SR_Ring[1], 2);
  EXPECT_EQ(f.d().kept.SR_Ring[2], 0);  // beyond the slice
  EXPECT_EQ(f.d().kept.SR_Bridge[3], 0);

  // With the indicator byte itself beyond the slice there is no routing field.
  f.Load(LanKind::TokenRing, Bytes(full.begin(), full.begin() + 8), 64, 0xFF);
  f.DecodeLink();
  EXPECT_EQ(f.d().frame.SR_Present, Switch::Off);
  EXPECT_EQ(f.d().frame.MAC_HdrLen, 14);
}

TEST(DecodeSourceRouting, TotalsAccumulateOverFramesAndFrameResets) {
  DecodeFixture f;
  for (int i = 0; i < 3; ++i) {
    f.Load(LanKind::TokenRing, TokenRingFrame(kBroadcast, kStationB, Rif(0xC2, 0x30), {}));
    f.DecodeLink();
  }
  // An Ethernet frame has no routing field and must leave both totals at 3.
  f.Load(LanKind::Ethernet, EthernetFrame(kBroadcast, kStationA, 0x0800, {}));
  f.DecodeLink();
  EXPECT_EQ(f.sr.SR_TypeCount[kSrSrb], 3u);
  EXPECT_EQ(f.sr.SR_HopCount[0], 3u);
  decode::ResetDecodedFrame(f.d());
  EXPECT_EQ(f.sr.SR_TypeCount[kSrSrb], 3u) << "the frame reset leaves the totals";
  pipeline::RunState run;
  // The loop's reset works on a RunState of its own, so the totals gathered above are put there
  // first.
  run.sr = f.sr;
  pipeline::ResetFrameState(run);
  EXPECT_EQ(run.sr.SR_TypeCount[kSrSrb], 3u) << "the frame loop's reset leaves the totals";
  EXPECT_EQ(run.sr.SR_HopCount[0], 3u);
}

}  // namespace
}  // namespace kv::test
