// The device API's card-reader members that the card-reader library already offers under the
// same names: each reaches that library's function by name and hands its result back unchanged,
// with no link open, over the simulated HID reader and its MIFARE card. (The test program
// exports its own symbols, so the library's functions are found in it as in the driver library.)
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "card_reader_library.h"
#include "sim/hid_reader.h"

namespace qv::testing {
namespace {

namespace reader = deviceapi::reader;

class ReaderPassThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_.SetCard(sim::MifareCard{});
    path_ = bus_.AddReader(reader_);
  }
  void TearDown() override { reader::CloseUSBDevice(); }

  sim::SimHidReader reader_;
  sim::SimHidBus bus_;
  std::string path_;
};

TEST_F(ReaderPassThrough, CardFunctionsWorkWithoutAnyLink) {
  char text[256] = {};
  EXPECT_EQ(reader::USBGetVersion(text), -1) << "no reader open yet";
  ASSERT_TRUE(reader::OpenUSBDevice(path_.c_str()));
  ASSERT_EQ(reader::USBGetVersion(text), 0);
  EXPECT_STREQ(text, "QV-USB-READER V2.10");

  int32_t kind = -1;
  char serial[64] = {};
  ASSERT_EQ(reader::USBGetSerialNo(serial, &kind), 0);
  EXPECT_GT(std::strlen(serial), 0u);

  const char* block = "00112233445566778899AABBCCDDEEFF";
  ASSERT_EQ(reader::USBSetBlockData(4, block, kind), 0);
  char hex[33] = {};
  ASSERT_EQ(reader::USBGetBlockData(4, hex, kind), 0);
  EXPECT_STREQ(hex, block);
  EXPECT_EQ(reader::USBBlockCopyICCard(4, 5), 0);
  ASSERT_EQ(reader::USBGetBlockData(5, hex, kind), 0);
  EXPECT_STREQ(hex, block);

  ASSERT_EQ(reader::USBSetAccount(2, "NAME", "1234", 12.5, 3, "AB", kind), 0);
  char name[9] = {}, card[8] = {}, account[7] = {};
  double balance = 0;
  int32_t count = 0;
  ASSERT_EQ(reader::USBGetAccount(2, name, card, &balance, &count, account, kind), 0);
  EXPECT_STREQ(card, "001234");
  EXPECT_DOUBLE_EQ(balance, 12.5);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(reader::USBClearAccount(2, kind), 0);
  ASSERT_EQ(reader::USBGetAccount(2, name, card, &balance, &count, account, kind), 0);
  EXPECT_DOUBLE_EQ(balance, 0);

  EXPECT_EQ(reader::USBSetDevicePWD("12345"), -1) << "the library refuses a short password";
  EXPECT_EQ(reader::USBSetDevicePWDType(1), 0);
  EXPECT_EQ(reader::USBSetCardPWD(3, "FFFFFFFFFFFF", kind), 0);
  EXPECT_EQ(reader::USBChargeICCard(6, -1.0), -1) << "negative amounts are refused";

  std::vector<uint8_t> list(12804);
  reader::GetUSBDevInfoList(list.data(), false);
  int32_t listed = 0;
  std::memcpy(&listed, list.data(), sizeof listed);
  EXPECT_EQ(listed, 1);

  EXPECT_TRUE(reader::CloseUSBDevice());
  EXPECT_EQ(reader::USBGetVersion(text), -1);
}

TEST_F(ReaderPassThrough, FramesAndChecks) {
  ASSERT_TRUE(reader::OpenUSBDevice(path_.c_str()));
  // AE 00 30 00 04 00 B3 56 78 and its CRC: command 0x00B3 with the data 56 78.
  const Bytes reply = {0xAE, 0x00, 0x30, 0x00, 0x04, 0x00, 0xB3, 0x56, 0x78, 0xD5, 0x78};
  reader_.SetFrameHandler([reply](ByteView) { return std::optional<Bytes>(reply); });
  char buffer[256] = {};
  // Only the low 16 bits of the command travel.
  ASSERT_TRUE(reader::SendUsbNewCmd(0x100B3, nullptr, buffer, 1000));
  EXPECT_STREQ(buffer, "00B35678");
  EXPECT_TRUE(reader::CheckCRC16("31323334353637383931C3"));
  EXPECT_FALSE(reader::CheckCRC16("31323334353637383931c3"));
  EXPECT_FALSE(reader::OpenUSBDevice("/nonexistent/hidraw9"));
}

}  // namespace
}  // namespace qv::testing
