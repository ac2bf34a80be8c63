/*
 * Pins the checksum values and the byte layout of a frame, then feeds ReadFrame damaged, cut and
 * extended input. A frame is the start byte AE, a control byte, the address, a two-byte length
 * with its high byte first, a two-byte command, the data and a two-byte CRC. The constant
 * kClockRead ties writer and reader to the same fixed bytes, so an equal mistake in both does not
 * pass unnoticed.
 */
#include <gtest/gtest.h>

#include <random>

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
  // The sum keeps only its low byte: 61+62+63 is 126 in hex, stored as 26. No bytes at all give
  // the CRC A1EC, not 0.
  const Case cases[] = {{"abc", 0x42A5, 0x26, 0x60}, {"", 0xA1EC, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Verify::CRC16(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    EXPECT_EQ(Verify::CRC16Bytewise(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    EXPECT_EQ(Verify::SumCheck(c.bytes.data(), c.bytes.size()), c.sum) << c.bytes;
    EXPECT_EQ(Verify::XorCheck(c.bytes.data(), c.bytes.size()), c.x) << c.bytes;
  }
  EXPECT_EQ(Verify::XorCheck(nullptr, 5), 0);
  EXPECT_EQ(Verify::SumCheck(nullptr, 5), 0);
}

// The eight-bytes-at-a-time routine must agree with the byte-at-a-time reference for every
// length around its block size, at any alignment and as a running CRC over pieces.
TEST(Checksums, WideCrcMatchesBytewise) {
  std::mt19937 rng(7);
  Bytes buf(300);
  for (auto& b : buf) b = static_cast<uint8_t>(rng());
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t len = 0; len + offset <= 80; ++len) {
      const uint8_t* p = buf.data() + offset;
      ASSERT_EQ(Verify::CRC16(p, len), Verify::CRC16Bytewise(p, len)) << offset << "/" << len;
    }
  }
  for (size_t cut = 0; cut <= buf.size(); cut += 13) {
    // The first part's CRC is the start value for the second. At cut 0 that value is A1EC, the CRC
    // of nothing, so it must act like the default start.
    uint16_t running = Verify::CRC16(buf.data(), cut);
    running = Verify::CRC16(buf.data() + cut, buf.size() - cut, running);
    EXPECT_EQ(running, Verify::CRC16Bytewise(buf.data(), buf.size())) << cut;
  }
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
  // Bytes 1 to 6 are tried, leaving out the start byte and the CRC itself. Flipping 0x40 in the
  // control byte alters the sequence but not the address size, so the frame keeps its extent.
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
  // High nibble: sequence 2. Low nibble: address size less one, 8 - 1 = 7.
  EXPECT_EQ(b[1], 0x27);
  QVFrame f;
  ASSERT_EQ(ReadFrame(b, f), FrameStatus::kOk);
  EXPECT_EQ(f.sequence, 2);
  EXPECT_EQ(f.address.size(), 8u);
  EXPECT_EQ(f.data.size(), 3u);

  Bytes short_len = kClockRead;
  // The length counts the command's two bytes plus the data, so 2 is the least it can be.
  short_len[4] = 0x01;  // length field below 2
  EXPECT_EQ(ReadFrame(short_len, f), FrameStatus::kBadLength);
  short_len[4] = 0x00;
  EXPECT_EQ(ReadFrame(short_len, f), FrameStatus::kBadLength);
  Bytes long_len = kClockRead;
  long_len[3] = 0xFF;  // frame would run far past the bytes received
  EXPECT_EQ(ReadFrame(long_len, f), FrameStatus::kIncomplete);
  EXPECT_EQ(ReadFrame(ByteView(kClockRead).subspan(1), f), FrameStatus::kNoStart);
}

TEST(Frame, EveryTruncationIsIncompleteAndTrailingBytesAreIgnored) {
  const uint8_t addr[] = {0x12, 0x34};
  const uint8_t data[] = {9, 8, 7, 6, 5};
  const Bytes full = BuildFrame(15, addr, 0x0A01, data);
  QVFrame f;
  for (size_t len = 0; len < full.size(); ++len) {
    EXPECT_EQ(ReadFrame(ByteView(full).first(len), f), FrameStatus::kIncomplete) << len;
  }
  Bytes longer = full;
  longer.insert(longer.end(), {0xAE, 0x55, 0x66});
  ASSERT_EQ(ReadFrame(longer, f), FrameStatus::kOk);
  EXPECT_EQ(f.length, full.size());
  EXPECT_EQ(f.sequence, 15);
  EXPECT_EQ(Bytes(f.data.begin(), f.data.end()), Bytes(std::begin(data), std::end(data)));

  // A 16-byte address is the most the control byte can say; the writer refuses anything else.
  const Bytes addr16(16, 0x11), addr17(17, 0x11);
  EXPECT_EQ(BuildFrame(0, addr16, 1, {}).size(), FrameLength(16, 0));
  EXPECT_TRUE(BuildFrame(0, addr17, 1, {}).empty());
  EXPECT_TRUE(BuildFrame(0, {}, 1, {}).empty());
  // Sequence 16 does not fit the control byte's four bits.
  EXPECT_TRUE(BuildFrame(16, addr, 1, {}).empty());
  uint8_t small[9];
  EXPECT_EQ(WriteFrame(small, 0, addr, 1, {}), 0u);  // needs 10 bytes
}

TEST(Frame, FindFrameStart) {
  const Bytes noise = {0x00, 0x13, 0xAE, 0x00};
  // The first result is the index of AE; the second equals the size of a view that holds no AE.
  EXPECT_EQ(FindFrameStart(noise), 2u);
  EXPECT_EQ(FindFrameStart(ByteView(noise).first(2)), 2u);
}

}  // namespace
}  // namespace qv
