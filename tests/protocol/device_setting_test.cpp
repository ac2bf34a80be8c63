// Small device settings of group 0x01 through the driver against the simulated device.
#include <gtest/gtest.h>

#include <array>

#include "sim/aeproto/device_settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::DeviceSettingStore;

// Adds nothing to its base, which supplies driver_, device_, carrier_ and the helpers that script
// replies and list requests.
class DeviceSettings : public DriverOnUdpSimDevice {};

// The wire bytes are checked as well as the round trip, because a write and a read that both used
// the wrong order would still agree with each other. Both values travel high byte first.
TEST_F(DeviceSettings, CardTimeIntervalTravelsSecondValueFirst) {
  ASSERT_EQ(driver_->SetCardTimeInterval(0x1234, 0x0056), 0);
  EXPECT_EQ(Sent().back(), (Bytes{0x00, 0x56, 0x12, 0x34}));
  int32_t first = -1, second = -1;
  ASSERT_EQ(driver_->ReadCardTimeInterval(&first, &second), 0);
  EXPECT_EQ(first, 0x1234);
  EXPECT_EQ(second, 0x0056);
  // A device that keeps another value is a refused write.
  Answer(0x0182, {0x00, 0x56, 0x12, 0x35});
  EXPECT_EQ(driver_->CmdSetCardTimeInterval(0x1234, 0x0056), 9);
}

TEST_F(DeviceSettings, WorkModeBlockRoundTripAndTheBufferIsClearedOver1024Bytes) {
  const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(driver_->SetAllDeviceWorkMode(block), 0);
  std::array<uint8_t, 1024> out;
  // The 0xCC fill shows that bytes 8 to 1023 are really zeroed. A caller must therefore supply
  // 1024 bytes although the block itself is only 8 long.
  out.fill(0xCC);
  ASSERT_EQ(driver_->ReadAllDeviceWorkMode(out.data()), 0);
  std::array<uint8_t, 1024> expected{};
  std::copy(block, block + 8, expected.begin());
  EXPECT_EQ(out, expected);

  // A reply without data passes; one that differs does not.
  Answer(0x0183, {});
  EXPECT_EQ(driver_->CmdSetAllDeviceWorkMode(block), 0);
  Answer(0x0183, {1, 2, 3, 4, 5, 6, 7, 9});
  EXPECT_EQ(driver_->CmdSetAllDeviceWorkMode(block), 9);
}

TEST_F(DeviceSettings, PhotoTypeChangesOnlyItsTwoBits) {
  With<DeviceSettingStore>([](DeviceSettingStore& s) { s.work_mode = {0x11, 0x22, 0x33, 0x44, 0xFF, 0x66, 0x77, 0x88}; });
  ASSERT_EQ(driver_->SetPhotoType(2), 0);
  // The write is a read followed by a write of the whole block, which is how the other seven bytes
  // keep their values.
  EXPECT_EQ(Commands(), (std::vector<uint16_t>{0x0103, 0x0183}));
  // The type sits in bits 1 and 2 of the fifth byte. 0xFF with those bits cleared is 0xF9, and
  // type 2 shifted left by one is 0x04, giving 0xFD.
  EXPECT_EQ(Sent().back(), (Bytes{0x11, 0x22, 0x33, 0x44, 0xFD, 0x66, 0x77, 0x88}));
  int32_t type = -1;
  ASSERT_EQ(driver_->ReadPhotoType(&type), 0);
  EXPECT_EQ(type, 2);

  // Starting from zero shows that no other bit gets set: 3 shifted left by one is 0x06.
  With<DeviceSettingStore>([](DeviceSettingStore& s) { s.work_mode[4] = 0x00; });
  ASSERT_EQ(driver_->SetPhotoType(3), 0);
  EXPECT_EQ(Sent().back()[4], 0x06);
}

TEST_F(DeviceSettings, PhotoTypeWritesNothingWhenTheReadFailsOrTheValueDoesNotFit) {
  struct Case {
    const char* what;
    int32_t type;
    sim::Fault fault;   // spoils the read's reply
    Bytes read_reply;   // or the read answers these bytes
    int32_t expected;
    size_t requests;
  };
  // A request count of 1 means the read went out and no write followed; 0 means the type was
  // refused before the read. Type 4 shifted left by one is 0x08, outside the two bits.
  const Case cases[] = {
      {"read with a bad CRC", 1, sim::Fault::kBadCheck, {}, 1, 1},
      {"read answers 7 bytes", 1, sim::Fault::kNone, {1, 2, 3, 4, 5, 6, 7}, 9, 1},
      {"type 4 would reach bit 3", 4, sim::Fault::kNone, {}, 12, 0},
      {"negative type", -1, sim::Fault::kNone, {}, 12, 0},
  };
  for (const auto& c : cases) {
    // Without this the count would include the requests of earlier rows.
    device_.ClearRequests();
    sim::ae::InstallFamilies(device_);
    if (!c.read_reply.empty()) Answer(0x0103, c.read_reply);
    if (c.fault != sim::Fault::kNone) carrier_->Arm(c.fault);
    driver_->SetClockID(1);
    EXPECT_EQ(driver_->SetPhotoType(c.type), c.expected) << c.what;
    EXPECT_EQ(device_.requests().size(), c.requests) << c.what;
  }
}

TEST_F(DeviceSettings, RefusedPhotoTypeWriteIsAFailure) {
  With<DeviceSettingStore>([](DeviceSettingStore& s) { s.refuse_work_mode = true; });
  EXPECT_EQ(driver_->SetPhotoType(1), 9);
}

TEST_F(DeviceSettings, ThreeByteSettingsRoundTrip) {
  int32_t a = -1, b = -1, c = -1;
  ASSERT_EQ(driver_->SetAutoCorrectTime(2, 4, 45), 0);
  ASSERT_EQ(driver_->ReadAutoCorrectTime(&a, &b, &c), 0);
  EXPECT_EQ((std::array<int32_t, 3>{a, b, c}), (std::array<int32_t, 3>{2, 4, 45}));

  ASSERT_EQ(driver_->SetSoundSet(1, 2, 3), 0);
  ASSERT_EQ(driver_->ReadSoundSet(&a, &b, &c), 0);
  EXPECT_EQ((std::array<int32_t, 3>{a, b, c}), (std::array<int32_t, 3>{1, 2, 3}));
  EXPECT_EQ(Sent().back(), Bytes{0});  // the sound read carries one zero byte

  // 300 goes out as its low byte 0x2C; the device repeats that, which is not 300.
  EXPECT_EQ(driver_->SetSoundSet(1, 2, 300), 9);
  // The call fails only after the shortened value has been sent, so a 9 here does not mean that
  // nothing reached the device.
  EXPECT_EQ(Sent().back(), (Bytes{1, 2, 0x2C}));
}

TEST_F(DeviceSettings, SettingsThatNeedDataGive9OnAnEmptyReply) {
  // The first four codes are two read and write pairs, the write code being the read code plus
  // 0x80. Unlike the work mode write, these commands do not accept an empty reply as success.
  for (uint16_t code : {0x0109, 0x0189, 0x010A, 0x018A, 0x01C2}) Answer(code, {});
  // The outputs start at 5 so that the zeros at the end prove the failed reads cleared them.
  int32_t a = 5, b = 5, c = 5;
  EXPECT_EQ(driver_->ReadAutoCorrectTime(&a, &b, &c), 9);
  EXPECT_EQ(driver_->SetAutoCorrectTime(1, 2, 3), 9);
  EXPECT_EQ(driver_->NewReadSoundSet(&a, &b, &c), 9);
  EXPECT_EQ(driver_->NewSetSoundSet(1, 2, 3), 9);
  EXPECT_EQ(driver_->FixedUserParam(1), 9);
  EXPECT_EQ((std::array<int32_t, 3>{a, b, c}), (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(DeviceSettings, ApplicationModeAndFixedUserParameter) {
  // Only the low byte 0x05 is sent, and here the shortened value counts as success, unlike 300 in
  // the sound setting.
  ASSERT_EQ(driver_->SetClockApplicationMode(0x105), 0);
  EXPECT_EQ(Sent().back(), Bytes{0x05});
  int32_t mode = -1;
  ASSERT_EQ(driver_->ReadClockApplicationMode(&mode), 0);
  EXPECT_EQ(mode, 5);

  EXPECT_EQ(driver_->FixedUserParam(7), 0);
  EXPECT_EQ(With<DeviceSettingStore>([](DeviceSettingStore& s) { return s.fixed_user_param; }), 7);
  Answer(0x01C2, {1});
  EXPECT_EQ(driver_->FixedUserParam(7), 9);
}

TEST_F(DeviceSettings, InitDeviceSettingReportsTheDeviceStatusAs1000Plus) {
  EXPECT_EQ(driver_->InitDeviceSetting(0x0102), 0);
  With<DeviceSettingStore>([](DeviceSettingStore& s) { s.init_status = 5; });
  EXPECT_EQ(driver_->CmdInitDeviceSetting(3), 1005);
  // The second form reports the same: a bare 5 would read as "cannot open port".
  EXPECT_EQ(driver_->CmdInitDeviceSetting2(3), 1005);
  // Both calls that ended in 1005 are recorded too, so the kind had reached the device before the
  // status came back. 0x0102 was cut to 0x02.
  EXPECT_EQ(With<DeviceSettingStore>([](DeviceSettingStore& s) { return s.init_kinds; }),
            (std::vector<uint8_t>{0x02, 3, 3}));
  // A device with nothing to report.
  Answer(0x01C1, {});
  // An empty reply counts as success, where the fixed user parameter would give 9.
  EXPECT_EQ(driver_->InitDeviceSetting(1), 0);
}

TEST_F(DeviceSettings, FailuresPassThroughAndLeaveOutputsCleared) {
  carrier_->Arm(sim::Fault::kWrongSequence);
  int32_t first = 7, second = 7;
  EXPECT_EQ(driver_->ReadCardTimeInterval(&first, &second), 14);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  carrier_->Arm(sim::Fault::kEmpty);  // the transport's own result
  // The result is a bare 4, not 1004: the 1000 offset is for a status the device itself reported,
  // which keeps the two sources apart.
  EXPECT_EQ(driver_->InitDeviceSetting(1), 4);
  // One missing output pointer is enough to refuse the read.
  EXPECT_EQ(driver_->ReadCardTimeInterval(nullptr, &second), 12);
}

}  // namespace
}  // namespace qv::testing
