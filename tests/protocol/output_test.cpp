// Bell table, lamp, lock and interface settings, the output controls and the device control
// against the simulated device.
#include <gtest/gtest.h>

#include <vector>

#include "sim/aeproto/settings.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using Outputs = DriverOnUdpSimDevice;

// Takes the control block as the device stored it, so the tests see what arrived and not just what
// the driver meant to send.
Bytes LastOutputControl(sim::ae::Device& device) {
  return device.With<sim::ae::OutputStore>([](sim::ae::OutputStore& s) { return s.last_output_control; });
}

// The text is read as binary digits, leftmost highest. Ten characters lose their first two, so
// 1100000101 becomes 00000101 = 0x05. A character other than 1 counts as zero: 1x111111 gives
// 10111111 = 0xBF. Fewer than eight characters, or null, give 12 and send nothing.
TEST_F(Outputs, AlarmBitsFromTheLastEightCharacters) {
  struct Case {
    const char* text;
    int32_t result;
    Bytes sent;
  };
  const Case cases[] = {
      {"00000101", 0, {0x05}}, {"1100000101", 0, {0x05}}, {"1x111111", 0, {0xBF}}, {"0001", 12, {}}, {nullptr, 12, {}},
  };
  for (const auto& c : cases) {
    device_.ClearRequests();
    EXPECT_EQ(driver_->SetAlarm(c.text), c.result) << (c.text ? c.text : "null");
    if (c.result == 0) {
      EXPECT_EQ(LastCommand(), 0x08C1);
      EXPECT_EQ(LastSent(), c.sent);
    } else {
      EXPECT_EQ(RequestCount(), 0u);
    }
  }
}

// The request starts with the number of entries really sent, then each kind with just the values
// that kind uses. Here three entries are passed but kind 5 drops out, so the count byte is 2.
TEST_F(Outputs, RealControlDeviceSendsWhatItCounts) {
  std::vector<OutputControl> table = {
      {1, {3, 1, 0, 0, 10, 0}},
      {5, {9, 9, 9, 9, 9, 9}},  // a kind without values to send: left out and not counted
      {48, {0, 0, 0, 0, 0, 2}},
  };
  ASSERT_EQ(driver_->RealControlDevice(3, table.data()), 0);
  // Kind 1 sends values 0, 1 and 4 (03 01 0A), while kind 48 (0x30) sends only its last value.
  EXPECT_EQ(LastOutputControl(device_), (Bytes{0x02, 0x01, 0x03, 0x01, 0x0A, 0x30, 0x02}));

  table = {{33, {1, 2, 3, 4, 5, 6}}, {18, {0x101, 2, 3, 4, 5, 6}}};
  ASSERT_EQ(driver_->RealControlDevice(2, table.data()), 0);
  // Kind 33 (0x21) uses values 2 to 4, and kind 18 (0x12) uses 0, 1 and 4. Each value is cut to
  // its low byte, so 0x101 goes out as 01.
  EXPECT_EQ(LastOutputControl(device_), (Bytes{0x02, 0x21, 0x03, 0x04, 0x05, 0x12, 0x01, 0x02, 0x05}));

  device_.ClearRequests();
  std::vector<OutputControl> many(256, OutputControl{1, {1, 2, 3, 4, 5, 6}});
  EXPECT_EQ(driver_->RealControlDevice(256, many.data()), 12);  // 1025 bytes do not fit a frame
  EXPECT_EQ(driver_->RealControlDevice(257, many.data()), 12);
  EXPECT_EQ(driver_->RealControlDevice(-1, many.data()), 12);
  EXPECT_EQ(RequestCount(), 0u);
  EXPECT_EQ(driver_->RealControlDevice(149, many.data()), 0);  // 1 + 149 * 4 = 597 bytes
  EXPECT_EQ(LastSent().size(), 597u);
}

// Each bell entry is five bytes behind a count byte, so two entries make 11 bytes. Values are cut
// to one byte: 0x101 is sent, stored and read back as 1.
TEST_F(Outputs, BellTableRoundTripAndBounds) {
  BellEntry table[33] = {};
  table[0] = {{7, 30, 0, 5, 0x101}};
  table[1] = {{12, 0, 1, 10, 3}};
  ASSERT_EQ(driver_->SetRing(2, table), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x02, 7, 30, 0, 5, 0x01, 12, 0, 1, 10, 3}));
  int32_t count = -1;
  BellEntry read[33];
  ASSERT_EQ(driver_->ReadRing(&count, read), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::vector<int32_t>(read[1].values, read[1].values + 5), (std::vector<int32_t>{12, 0, 1, 10, 3}));
  EXPECT_EQ(read[0].values[4], 1);

  Answer(0x0801, {0x00});
  ASSERT_EQ(driver_->ReadRing(&count, read), 0);
  EXPECT_EQ(count, 0);
  // All 33 entries are cleared even when the device reports none, so a caller must supply room for
  // the full table whatever count it expects.
  for (const BellEntry& e : read)
    for (int32_t v : e.values) EXPECT_EQ(v, 0);

  // The reply really carries 34 entries, one more than the table holds, so it is refused for its
  // count and not for missing bytes.
  Bytes too_many(1 + 34 * 5, 1);
  too_many[0] = 34;
  Answer(0x0801, too_many);
  EXPECT_EQ(driver_->ReadRing(&count, read), 9);
  EXPECT_EQ(count, 0);
  Answer(0x0801, {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // three announced, two carried
  EXPECT_EQ(driver_->ReadRing(&count, read), 9);

  device_.ClearRequests();
  EXPECT_EQ(driver_->SetRing(34, table), 12);
  EXPECT_EQ(driver_->SetRing(-1, table), 12);
  EXPECT_EQ(RequestCount(), 0u);
  // The reply matches the request except for the final byte, 4 instead of 3, which shows that the
  // answer is compared to its end.
  Answer(0x0881, {0x02, 7, 30, 0, 5, 0x01, 12, 0, 1, 10, 4});
  EXPECT_EQ(driver_->SetRing(2, table), 9);
}

// Field widths differ by command: the lamp times are two 16-bit values, the door setting is one
// byte followed by a 16-bit value, and the interface settings are one byte each. The 16-bit values
// travel highest byte first.
TEST_F(Outputs, LampLockInterfaceAndControl) {
  int32_t a = -1, b = -1, c = -1;
  ASSERT_EQ(driver_->SetStateLampTime(0x1234, 5), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x12, 0x34, 0x00, 0x05}));
  ASSERT_EQ(driver_->ReadStateLampTime(&a, &b), 0);
  EXPECT_EQ(a, 0x1234);
  EXPECT_EQ(b, 5);

  ASSERT_EQ(driver_->SetDoorParam(3, 0x0102), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x03, 0x01, 0x02}));
  ASSERT_EQ(driver_->ReadDoorParam(&a, &b), 0);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0x0102);
  Answer(0x0883, {0x03, 0x01, 0x03});
  EXPECT_EQ(driver_->SetDoorParam(3, 0x0102), 9);

  ASSERT_EQ(driver_->NewSetInterfaceParam(1, 2, 3), 0);
  ASSERT_EQ(driver_->NewReadInterfaceParam(&a, &b, &c), 0);
  EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{1, 2, 3}));
  Answer(0x0804, {1, 2});
  EXPECT_EQ(driver_->NewReadInterfaceParam(&a, &b, &c), 9);
  // a held 1 from the good read, so the zero shows that a failed read clears its outputs.
  EXPECT_EQ(a, 0);
  Answer(0x0884, {1, 2});
  EXPECT_EQ(driver_->NewSetInterfaceParam(1, 2, 3), 9);

  ASSERT_EQ(driver_->Read0841(&a), 0);
  EXPECT_EQ(a, 7);

  EXPECT_EQ(driver_->NewControlDevice(5), 0);
  EXPECT_EQ(LastSent(), (Bytes{0x05}));
  Answer(0x0A40, {0x05});  // one byte is too short, even when it is the action
  EXPECT_EQ(driver_->NewControlDevice(5), 9);
  // This reply is long enough but its first byte is 6, not the requested action 5.
  Answer(0x0A40, {0x06, 0x00});
  EXPECT_EQ(driver_->NewControlDevice(5), 9);
}

}  // namespace
}  // namespace qv::testing
