// The Neighbor Discovery decoder: which ICMPv6 messages count, their target and link-layer option.
#include <gtest/gtest.h>

#include "decode/nd.h"
#include "decode_fixture.h"
#include "support/nd_frames.h"

namespace kv::test {
namespace {

using namespace nd;

struct NdCase {
  const char* name;
  Bytes frame;
  int slice;  // bytes of the frame stored; -1 all
  std::uint8_t type;
  bool option;
};

TEST(NdDecoder, MessagesTheirTargetsAndOptions) {
  const Bytes mac = kStationA, target = Global(5);
  const Bytes na = Advertisement(target, LinkOption(2, mac));
  // An option of another type first, then one two units long: the walk steps over the first.
  const Bytes nonce = {14, 1, 1, 2, 3, 4, 5, 6};
  const Bytes fragmentHeader = {58, 0, 0, 1, 0, 0, 0, 7};
  Bytes fragmented = NdFrame(mac, LinkLocal(1), Concat({fragmentHeader, na}));
  fragmented[14 + 6] = 44;  // next header: fragment
  const NdCase cases[] = {
      {"advertisement with target option", NdFrame(mac, LinkLocal(1), na), -1, 136, true},
      {"solicitation with source option", NdFrame(mac, LinkLocal(1), Solicitation(target, LinkOption(1, mac))), -1, 135,
       true},
      {"probe from :: without option", NdFrame(mac, kUnspecified, Solicitation(target, {})), -1, 135, false},
      {"router advertisement", NdFrame(mac, LinkLocal(1), RouterAdvertisement(LinkOption(1, mac))), -1, 134, true},
      {"option behind another, two units long",
       NdFrame(mac, LinkLocal(1), Advertisement(target, Concat({nonce, LinkOption(2, mac, 2)}))), -1, 136, true},
      {"advertisement with a source option only", NdFrame(mac, LinkLocal(1), Advertisement(target, LinkOption(1, mac))),
       -1, 136, false},
      {"option of length 0 ends the walk",
       NdFrame(mac, LinkLocal(1), Advertisement(target, Concat({{14, 0, 0, 0, 0, 0, 0, 0}, LinkOption(2, mac)}))), -1,
       136, false},
      {"slice ends inside the option", NdFrame(mac, LinkLocal(1), na), 14 + 40 + 24 + 6, 136, false},
      {"slice ends inside the target", NdFrame(mac, LinkLocal(1), na), 14 + 40 + 20, 0, false},
      {"hop limit below 255", NdFrame(mac, LinkLocal(1), na, {}, 64), -1, 0, false},
      {"code not 0", NdFrame(mac, LinkLocal(1), Advertisement(target, LinkOption(2, mac), 1)), -1, 0, false},
      {"a fragment", fragmented, -1, 0, false},
      {"echo request", NdFrame(mac, LinkLocal(1), Concat({{128, 0, 0, 0}, Repeat(0, 20)})), -1, 0, false},
      {"behind two VLAN tags", NdFrame(mac, LinkLocal(1), na, {100, 20}), -1, 136, true},
  };
  for (const NdCase& c : cases) {
    SCOPED_TRACE(c.name);
    DecodeFixture f;
    const Bytes slice = c.slice < 0 ? c.frame : Bytes(c.frame.begin(), c.frame.begin() + c.slice);
    f.Decode(LanKind::Ethernet, slice, static_cast<int>(c.frame.size()));
    ASSERT_TRUE(IsOn(f.d().frame.IP6_Flag));
    decode::DecodeNd(f.frame, f.d(), f.o);
    const FrameFields& g = f.d().frame;
    EXPECT_EQ(g.ND_Type, c.type);
    EXPECT_EQ(IsOn(g.ND_LinkOption), c.option);
    if (c.option) {
      EXPECT_EQ(Bytes(g.ND_LinkAddr.begin(), g.ND_LinkAddr.end()), mac);
    }
    if (c.type == 135 || c.type == 136) {
      EXPECT_EQ(Bytes(g.ND_Target.begin(), g.ND_Target.end()), target);
    }
  }
}

}  // namespace
}  // namespace kv::test
