// Font commands against the simulated device: character bitmaps, font parameters, font pages
// and the 256-byte block read.
#include <chrono>
#include <cstdlib>

#include "sim/aeproto/font.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::FontStore;

// Exercises the font calls against the simulated device and checks the result code, the exact
// request bytes and the state of the device's FontStore. With presets or inspects that store,
// while Answer dictates the reply to one command code, so malformed replies can be tried as well.
// Bitmaps and blocks handed out by the driver belong to the caller, who releases them with free.
// The general suite runs over the UDP and the pty link, the late-reply suite over UDP alone.
const uint8_t kCode[] = {0xB0, 0xA1};

std::array<uint8_t, 32> Glyph() {
  std::array<uint8_t, 32> g{};
  // The shift binds tighter than the OR, so byte 9 is 0x40 | 0x09 = 0x49. Neighbouring bytes
  // differ, which makes a bitmap shifted by one byte fail the comparison.
  for (size_t i = 0; i < g.size(); ++i) g[i] = static_cast<uint8_t>(0x80 >> (i % 8) | i);
  return g;
}

class Fonts : public DriverOnSimDevice {};

TEST_P(Fonts, BitmapWrittenWithWholeFrameEchoReadsBack) {
  const auto glyph = Glyph();
  ASSERT_EQ(driver_->NewWriteWordBmp(kCode, glyph.data()), 0);
  EXPECT_EQ(LastCommand(), 0x0781);
  EXPECT_EQ(LastSent(), Cat({Bytes{0xB0, 0xA1}, Bytes(glyph.begin(), glyph.end())}));

  uint8_t* bitmap = nullptr;
  int32_t length = -1;
  ASSERT_EQ(driver_->NewReadWordBmp("\xB0\xA1\xB0\xA2", &bitmap, &length), 0);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(length, 32);
  EXPECT_EQ(Bytes(bitmap, bitmap + 32), Bytes(glyph.begin(), glyph.end()));
  std::free(bitmap);
  EXPECT_EQ(LastCommand(), 0x0701);
  EXPECT_EQ(LastSent(), (Bytes{0xB0, 0xA1}));  // only the first character goes out
}

TEST_P(Fonts, BitmapWriteWhoseEchoDiffersGives9) {
  const auto glyph = Glyph();
  Bytes altered = Cat({Bytes{0xB0, 0xA1}, Bytes(glyph.begin(), glyph.end())});
  // Index 10 is bitmap byte 8, because the two code bytes come first. The code still matches, so
  // only a comparison that goes on into the bitmap notices the change.
  altered[10] ^= 0x01;
  struct Case {
    const char* what;
    Bytes data;
  };
  const Case cases[] = {
      {"one bitmap byte differs", altered},
      {"only the code comes back", {0xB0, 0xA1}},
      {"no data", {}},
  };
  for (const auto& c : cases) {
    Answer(0x0781, c.data);
    EXPECT_EQ(driver_->NewWriteWordBmp(kCode, glyph.data()), 9) << c.what;
  }
}

TEST_P(Fonts, BitmapReadRefusesShortTextsAndRepliesWithoutBitmap) {
  // The pointer starts as a non-null dummy, so the null check proves that the failing call cleared
  // it.
  uint8_t* bitmap = reinterpret_cast<uint8_t*>(this);
  EXPECT_EQ(driver_->NewReadWordBmp("\xB0", &bitmap, nullptr), 8);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_TRUE(Requests().empty());

  for (const Bytes& reply : {Bytes{}, Bytes{0xB0}, Bytes{0xB0, 0xA1}}) {
    Answer(0x0701, reply);
    bitmap = reinterpret_cast<uint8_t*>(this);
    EXPECT_EQ(driver_->NewReadWordBmp("\xB0\xA1", &bitmap, nullptr), 9) << reply.size();
    EXPECT_EQ(bitmap, nullptr);
  }
}

TEST_P(Fonts, ParametersRoundTripAndStatusIsReported) {
  ASSERT_EQ(driver_->NewWriteWordParam(7, 0x01020304), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x07, 0x01, 0x02, 0x03, 0x04}));
  // The write carries no third value, so it is placed in the store directly. Its top bit is set,
  // which makes it negative as int32_t; hence the cast in the comparison below.
  device_.With<FontStore>([](FontStore& f) { f.value3 = 0xA0B0C0D0; });
  uint8_t param = 0;
  int32_t value2 = 0, value3 = 0;
  ASSERT_EQ(driver_->NewReadWordParam(&param, &value2, &value3), 0);
  EXPECT_EQ(param, 7);
  EXPECT_EQ(value2, 0x01020304);
  EXPECT_EQ(static_cast<uint32_t>(value3), 0xA0B0C0D0u);

  device_.With<FontStore>([](FontStore& f) { f.write_status = 5; });
  // A non-zero device status comes back as 1000 plus the status. An empty reply has no status to
  // report and gives 9.
  EXPECT_EQ(driver_->NewWriteWordParam(1, 2), 1005);
  Answer(0x0782, {});
  EXPECT_EQ(driver_->NewWriteWordParam(1, 2), 9);
  Answer(0x0702, {});
  EXPECT_EQ(driver_->NewReadWordParam(&param, &value2, &value3), 9);
  EXPECT_EQ(value2, 0);
}

TEST_P(Fonts, PageWriteCarriesTheSumOfItsBytes) {
  const Bytes ones = Fill(256, 0x01);
  // The request is the page number in four bytes, high byte first, then the kind, the data and the
  // sum. The sum leaves out the header: with 3 and 1 added, the last byte would be 0x04.
  ASSERT_EQ(driver_->NewWriteWordPage(3, 1, ones.data()), 0);
  // 256 bytes of 0x01 sum to 0 modulo 256.
  EXPECT_EQ(LastSent(), Cat({Bytes{0x00, 0x00, 0x00, 0x03, 0x01}, ones, Bytes{0x00}}));

  Bytes mixed(256);
  // As 7 is odd, the 256 values are all different and add up to 32640, which is 0x80 modulo 256.
  // The sum is therefore not 0 here, unlike in the first page.
  for (size_t i = 0; i < mixed.size(); ++i) mixed[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_EQ(driver_->NewWriteWordPage(0x01000004, 2, mixed.data()), 0);  // the device checks the sum
  const auto pages = device_.With<FontStore>([](FontStore& f) { return f.pages; });
  ASSERT_EQ(pages.count(0x01000004), 1u);
  EXPECT_EQ(pages.at(0x01000004).kind, 2);
  EXPECT_EQ(pages.at(0x01000004).data, mixed);

  device_.With<FontStore>([](FontStore& f) { f.write_status = 0x21; });
  EXPECT_EQ(driver_->NewWriteWordPage(4, 1, ones.data()), 1033);
  Answer(0x07C1, {});
  EXPECT_EQ(driver_->NewWriteWordPage(4, 1, ones.data()), 9);
  EXPECT_EQ(driver_->NewWriteWordPage(4, 1, nullptr), 12);
}

TEST_P(Fonts, BlockReadUsesTheReadCodeAndNeeds256Bytes) {
  Bytes block(256);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(255 - i);
  device_.With<FontStore>([&](FontStore& f) { f.blocks[0x0012] = block; });
  uint8_t* data = nullptr;
  ASSERT_EQ(driver_->ReadWordBlock(0x12, &data), 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data, data + 256), block);
  std::free(data);
  EXPECT_EQ(LastCommand(), 0x0701);  // never the bitmap write code
  EXPECT_EQ(LastSent(), (Bytes{0x00, 0x12}));

  // 256 bytes in all: the two echoed ones count, the missing tail reads as 0.
  Answer(0x0701, Cat({Bytes{0x00, 0x12}, Fill(254, 0x5A)}));
  ASSERT_EQ(driver_->ReadWordBlock(0x12, &data), 0);
  EXPECT_EQ(Bytes(data, data + 256), Cat({Fill(254, 0x5A), Fill(2, 0)}));
  std::free(data);

  // One byte short of 256, counting the echoed ones, is already a failure.
  Answer(0x0701, Fill(255, 0x5A));
  data = reinterpret_cast<uint8_t*>(this);
  EXPECT_EQ(driver_->ReadWordBlock(0x12, &data), 9);
  EXPECT_EQ(data, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, Fonts, ::testing::Values(Link::kUdp, Link::kPty), LinkName);

// The page write is given 5 s: a device that takes longer than the usual 2 s still counts.
class FontTimes : public DriverOnSimDevice {};

TEST_P(FontTimes, PageWriteWaitsLongerThanTheUsualTime) {
  // 2.4 s lies between the usual limit and the one for page writes, so the call passes only if it
  // uses its own longer limit.
  carrier_->SetLateDelay(std::chrono::milliseconds(2400));
  carrier_->Arm(sim::Fault::kLate);
  const Bytes page = Fill(256, 0x10);
  EXPECT_EQ(driver_->NewWriteWordPage(9, 1, page.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, FontTimes, ::testing::Values(Link::kUdp), LinkName);

}  // namespace
}  // namespace qv::testing
