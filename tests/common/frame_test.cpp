#include <gtest/gtest.h>

#include "common/qvframe.h"
#include "common/verify.h"

namespace qv {
namespace {

TEST(Checksums, KnownValues) {
  struct Case {
    std::string_view bytes;
    uint16_t crc;
    uint8_t sum;
    uint8_t x;
  };
  const Case cases[] = {{"abc", 0x42A5, 0x26, 0x60}, {"", 0xA1EC, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Verify::CRC16(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    EXPECT_EQ(Verify::CRC16Bytewise(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    EXPECT_EQ(Verify::SumCheck(c.bytes.data(), c.bytes.size()), c.sum) << c.bytes;
    EXPECT_EQ(Verify::XorCheck(c.bytes.data(), c.bytes.size()), c.x) << c.bytes;
  }
  EXPECT_EQ(Verify::XorCheck(nullptr, 5), 0);
}

const Bytes kClockRead = {0xAE, 0x00, 0x01, 0x00, 0x02, 0x01, 0x01, 0xED, 0x13};

TEST(Frame, ClockReadRoundTrip) {
  const uint8_t addr[] = {0x01};
  Bytes built = BuildFrame(0, addr, 0x0101, {});
  EXPECT_EQ(built, kClockRead);
  ReverseBytes(built);
  EXPECT_EQ(built, (Bytes{0x13, 0xED, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0xAE}));

  QVFrame f;
  ASSERT_EQ(ReadFrame(kClockRead, f), FrameStatus::kOk);
  EXPECT_EQ(f.sequence, 0);
  EXPECT_EQ(f.address.size(), 1u);
  EXPECT_EQ(f.command, 0x0101);
  EXPECT_TRUE(f.data.empty());
  EXPECT_EQ(f.length, 9u);
}

TEST(Frame, AnyChangedByteFailsTheCrc) {
  for (size_t i = 1; i + 2 < kClockRead.size(); ++i) {
    if (i == 3 || i == 4) continue;  // the length field changes the frame's extent instead
    Bytes b = kClockRead;
    b[i] ^= 0x40;
    QVFrame f;
    EXPECT_NE(ReadFrame(b, f), FrameStatus::kOk) << "byte " << i;
  }
}

TEST(Frame, ControlByteAndBadLengths) {
  const uint8_t addr8[8] = {0, 0, 0, 0, 0, 0x09, 0x87, 0x65};
  const uint8_t data[] = {1, 2, 3};
  Bytes b = BuildFrame(2, addr8, 0x1234, data);
  ASSERT_EQ(b.size(), FrameLength(8, 3));
  EXPECT_EQ(b[1], 0x27);
  QVFrame f;
  ASSERT_EQ(ReadFrame(b, f), FrameStatus::kOk);
  EXPECT_EQ(f.sequence, 2);
  EXPECT_EQ(f.address.size(), 8u);
  EXPECT_EQ(f.data.size(), 3u);

  Bytes short_len = kClockRead;
  short_len[4] = 0x01;  // length field below 2
  EXPECT_EQ(ReadFrame(short_len, f), FrameStatus::kBadLength);
  Bytes long_len = kClockRead;
  long_len[3] = 0xFF;  // frame would run far past the bytes received
  EXPECT_EQ(ReadFrame(long_len, f), FrameStatus::kIncomplete);
  EXPECT_EQ(ReadFrame(ByteView(kClockRead).first(8), f), FrameStatus::kIncomplete);
  EXPECT_EQ(ReadFrame(ByteView(kClockRead).subspan(1), f), FrameStatus::kNoStart);
}

}  // namespace
}  // namespace qv
