// Scheduling, work time and the group setup against the simulated device: the group bitmap in
// its raw, character and range-list forms.
#include <gtest/gtest.h>

#include <string>

#include "sim/aeproto/settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using Scheduling = DriverOnUdpSimDevice;

Bytes Bitmap(std::initializer_list<int> groups) {
  Bytes b(32, 0);
  // Group g is bit g % 8 of byte g / 8, lowest bit first: group 9 is 0x02 in byte 1, and group 255
  // is 0x80 in byte 31. Groups must lie in 0 to 255 to stay inside the 32 bytes.
  for (int g : groups) b[size_t(g) / 8] |= static_cast<uint8_t>(1u << (g % 8));
  return b;
}

TEST_F(Scheduling, RangeListsWriteTheirBitmapAndReadBack) {
  struct Case {
    const char* text;
    Bytes bitmap;
    const char* read_back;
  };
  // Reading back gives a normal form, sorted and merged with a comma after each item, so "9,8"
  // returns as "8-9,". Empty items and spaces are skipped, and a reversed range such as 7-3
  // selects nothing without being an error.
  const Case cases[] = {
      {"0-2,5", Bitmap({0, 1, 2, 5}), "0-2,5,"},
      {"0-2,5,", Bitmap({0, 1, 2, 5}), "0-2,5,"},
      {"255", Bitmap({255}), "255-255,"},
      {"250-255", Bitmap({250, 251, 252, 253, 254, 255}), "250-255,"},
      {"7-3", Bitmap({}), ""},
      {"", Bitmap({}), ""},
      {",,3,,9,8", Bitmap({3, 8, 9}), "3,8-9,"},
      {" 4 - 6 ", Bitmap({4, 5, 6}), "4-6,"},
      {"0-255", Bytes(32, 0xFF), "0-255,"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(driver_->WriteGroupByteChecks(c.text), 0) << c.text;
    EXPECT_EQ(LastCommand(), 0x0283) << c.text;
    EXPECT_EQ(LastSent(), c.bitmap) << c.text;
    char text[1024];
    ASSERT_EQ(driver_->ReadGroupByteChecks(text), 0) << c.text;
    EXPECT_EQ(std::string(text), c.read_back) << c.text;
  }
}

TEST_F(Scheduling, BadRangeListsAreRefusedBeforeSending) {
  // One bad item refuses the whole list: "4,x" sends nothing, although 4 alone would be valid.
  for (const char* text : {"3-300", "256", "-1", "a", "1-", "-", "1-2-3", "4,x", "0-2,5;7"}) {
    device_.ClearRequests();
    EXPECT_EQ(driver_->WriteGroupByteChecks(text), 12) << text;
    EXPECT_EQ(RequestCount(), 0u) << text;
  }
}

TEST_F(Scheduling, GroupTextIsOneCharacterPerGroup) {
  std::string text(256, '0');
  text[0] = '1';
  text[9] = '1';
  text[255] = '1';
  text[100] = 'x';  // anything but '1' leaves the group clear
  ASSERT_EQ(driver_->NewSetDeviceGroupSetup((text + "1111").c_str()), 0);  // past 256: ignored
  EXPECT_EQ(LastSent(), Bitmap({0, 9, 255}));

  char read[1024];
  ASSERT_EQ(driver_->NewReadDeviceGroupSetup(read), 0);
  // The 'x' was stored as a clear bit, so it comes back as '0'.
  text[100] = '0';
  EXPECT_EQ(std::string(read), text);
  uint8_t raw[1024];
  ASSERT_EQ(driver_->CmdReadDeviceGroupSetup(raw), 0);
  EXPECT_EQ(Bytes(raw, raw + 32), Bitmap({0, 9, 255}));

  device_.ClearRequests();
  // One character short of 256 is refused, whereas extra ones were accepted above.
  EXPECT_EQ(driver_->NewSetDeviceGroupSetup(std::string(255, '1').c_str()), 12);
  EXPECT_EQ(driver_->NewSetDeviceGroupSetup(nullptr), 12);
  EXPECT_EQ(RequestCount(), 0u);

  Answer(0x0283, {0x01, 0x00, 0x00});  // the echo differs from the bitmap sent
  EXPECT_EQ(driver_->WriteGroupByteChecks("1"), 9);
}

TEST_F(Scheduling, WorkTimeAndSchedulingValues) {
  // Each reply byte becomes one value, so 0x12 reads as 18 and 0x7F as 127.
  Answer(0x0202, {0x08, 0x00, 0x12, 0x00, 0x01, 0x7F});
  int32_t v[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(driver_->ReadDeviceWorkTime(v), 0);
  EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{8, 0, 18, 0, 1, 127}));
  const int32_t w[6] = {1, 2, 3, 4, 5, 300};
  ASSERT_EQ(driver_->WriteDeviceWorkTime(w), 0);
  // Values are cut to their low byte: 300 is 0x12C and goes out as 0x2C.
  EXPECT_EQ(LastSent(), (Bytes{1, 2, 3, 4, 5, 0x2C}));

  ASSERT_EQ(driver_->NewSetDeviceScheduling(0x105), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x05}));
  int32_t first = 0;
  uint8_t block[1024];
  ASSERT_EQ(driver_->NewReadDeviceScheduling(&first, block), 0);
  EXPECT_EQ(first, 5);
  // The block was not initialised, so the zero after 0x33 was written by the call.
  EXPECT_EQ(Bytes(block, block + 4), (Bytes{0x11, 0x22, 0x33, 0x00}));
}

}  // namespace
}  // namespace qv::testing
