// The pieces the broadcasts are built from: serial-number addresses, the reply lines and which
// replies count.
#include <gtest/gtest.h>

#include <string>

#include "broadcast_replies.h"
#include "common/qvframe.h"
#include "common/ostring.h"
#include "converters.h"

namespace qv::protocol {
namespace {

TEST(SerialNumberAddress, SixteenDigitsTwoToAByte) {
  struct Case {
    int64_t serial;
    std::array<uint8_t, 8> address;
  };
  const Case cases[] = {
      {98765, {0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x87, 0x65}},
      {0, {}},
      {9'999'999'999'999'999, {0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99}},
      {2024051700001234, {0x20, 0x24, 0x05, 0x17, 0x00, 0x00, 0x12, 0x34}},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, 8> out{};
    ASSERT_TRUE(SerialNumberAddress(c.serial, out)) << c.serial;
    EXPECT_EQ(out, c.address) << c.serial;
  }
  std::array<uint8_t, 8> out{};
  EXPECT_FALSE(SerialNumberAddress(-1, out));
  EXPECT_FALSE(SerialNumberAddress(10'000'000'000'000'000, out));
}

TEST(HexLine, PairsEachFollowedByABlank) {
  Bytes out;
  ASSERT_TRUE(ParseHexLine("AE 07 ff ", out));
  EXPECT_EQ(out, (Bytes{0xAE, 0x07, 0xFF}));
  ASSERT_TRUE(ParseHexLine("", out));
  EXPECT_TRUE(out.empty());
  for (const char* bad : {"AE0", "A", "AE 7 ", "AE 0G ", "AE\t07"}) EXPECT_FALSE(ParseHexLine(bad, out)) << bad;
}

// Any whole frame with a valid CRC counts, whatever its address, command or sequence number.
TEST(BroadcastReplies, WholeFramesWithAValidCrcCount) {
  const Bytes serial = {0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x87, 0x65};
  const Bytes good = BuildFrame(0, serial, 0x0083, Bytes{1, 2, 3});
  Bytes bad_crc = good;
  bad_crc.back() ^= 1;
  auto line = [](const Bytes& b) { return OString::BytesToHex(b) + "\r\n"; };
  const std::string text = line(bad_crc) + line(BuildFrame(0, Bytes{0x07}, 0x0083, Bytes{9})) + "garbage\r\n" +
                           line(Bytes(good.begin(), good.end() - 1)) + line(Bytes{0x01}) + line(Bytes{0x00, 0x11}) +
                           line(good) + line(BuildFrame(5, Bytes{0x00, 0x01}, 0x0000, Bytes{}));
  const auto accepted = AcceptedReplies(text);
  ASSERT_EQ(accepted.size(), 3u);
  EXPECT_EQ(accepted[0], Bytes{9});
  EXPECT_EQ(accepted[1], (Bytes{1, 2, 3}));
  EXPECT_TRUE(accepted[2].empty());
  // Stray bytes before the start byte are skipped; a last line without CR LF still counts.
  Bytes prefixed = {0x01, 0x02};
  prefixed.insert(prefixed.end(), good.begin(), good.end());
  EXPECT_EQ(AcceptedReplies(OString::BytesToHex(prefixed)).size(), 1u);
}

}  // namespace
}  // namespace qv::protocol
