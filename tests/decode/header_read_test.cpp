// The bounded field reads: a field of known size reads exactly what the slice holds of it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/address.h"
#include "decode/header_read.h"

namespace kv::decode {
namespace {

// A field of six bytes at every offset around the slice's start and end, against a slice of
// 20 bytes in a buffer whose further bytes are not the slice's: the bytes the slice holds land
// in place, the others keep what they had.
TEST(HeaderRead, AFieldOfKnownSizeReadsWhatTheSliceHoldsOfIt) {
  FrameRecord f;
  for (std::size_t i = 0; i < f.FrameBytes.size(); ++i) f.FrameBytes[i] = static_cast<std::uint8_t>(i + 1);
  for (const int slice : {0, 3, 20, kFrameBytesSize + 5}) {
    f.SliceLength = slice;
    for (int offset = -8; offset <= f.Stored() + 2; ++offset) {
      std::array<std::uint8_t, 6> field;
      field.fill(0xEE);
      const int got = f.Read(offset, field);
      int held = 0;
      for (int k = 0; k < 6; ++k) {
        const int at = offset + k;
        const bool inSlice = at >= 0 && at < f.Stored();
        held += inSlice;
        EXPECT_EQ(field[static_cast<std::size_t>(k)], inSlice ? f.FrameBytes[static_cast<std::size_t>(at)] : 0xEE)
            << "slice " << slice << ", offset " << offset << ", byte " << k;
      }
      EXPECT_EQ(got, held) << "slice " << slice << ", offset " << offset;
    }
  }
}

// Fields read together from one header start, and a byte field beyond the slice.
TEST(HeaderRead, FieldsOfAHeaderAndAByteBeyondTheSlice) {
  FrameRecord f;
  for (std::size_t i = 0; i < 40; ++i) f.FrameBytes[i] = static_cast<std::uint8_t>(i);
  f.SliceLength = 30;
  Mac mac{};
  Ip4 ip{};
  ip.fill(0x77);
  ReadFields(f, 20, Field{0, mac}, Field{8, ip});
  EXPECT_EQ(mac, (Mac{20, 21, 22, 23, 24, 25}));
  EXPECT_EQ(ip, (Ip4{28, 29, 0x77, 0x77}));
  EXPECT_EQ(ReadByteField(f, 20, 9), std::optional<std::uint8_t>(29));
  EXPECT_EQ(ReadByteField(f, 20, 10), std::nullopt);
}

}  // namespace
}  // namespace kv::decode
