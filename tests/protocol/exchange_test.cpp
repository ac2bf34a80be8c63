// The driver through its export, exchanging frames with the simulated device over loopback UDP
// (the device API's kind 2) and over a pseudo-terminal (a serial link).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "protocol/iqvprotocol.h"
#include "sim/aeproto/clock.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/carrier.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::Fault;

// 2026-05-17 08:30:15 (a Sunday) as a host date-time value: 46159 days after 1899-12-30.
constexpr double kMay17 = 46159.0 + (8 * 3600 + 30 * 60 + 15) / 86400.0;
// 2024-02-29 23:59:58 (a Thursday).
constexpr double kLeapDay = 45351.0 + (23 * 3600 + 59 * 60 + 58) / 86400.0;
constexpr double kOneSecond = 1.0 / 86400.0;

// A device reply frame (natural order) to clock 1.
Bytes DeviceFrame(uint8_t sequence, uint16_t command, const Bytes& data) {
  const uint8_t address[] = {0x01};
  return BuildFrame(sequence, address, command, data);
}

class DriverOverLink : public DriverOnSimDevice {
 protected:
  void SetUp() override {
    DriverOnSimDevice::SetUp();
    device_.With<sim::ae::ClockStore>([](sim::ae::ClockStore& c) {
      c.frozen = true;
      c.Set(sim::ae::ClockSeconds(2026, 5, 17, 8, 30, 15));
    });
  }

  // Everything the device received, joined (a serial line delivers a frame in pieces).
  Bytes Wire() const {
    Bytes all;
    for (const Bytes& piece : carrier_->received()) all.insert(all.end(), piece.begin(), piece.end());
    return all;
  }
  std::vector<uint8_t> Sequences() const {
    std::vector<uint8_t> s;
    for (const auto& r : device_.requests()) s.push_back(r.sequence);
    return s;
  }
};

TEST_P(DriverOverLink, ClockReadGoesOutReversedAndReadsTheDeviceClock) {
  double now = -1;
  ASSERT_EQ(driver_->ReadClockTime(&now), 0);
  EXPECT_NEAR(now, kMay17, kOneSecond / 10);
  EXPECT_EQ(Wire(), (Bytes{0x13, 0xED, 0x01, 0x01, 0x02, 0x00, 0x01, 0x00, 0xAE}));
}

TEST_P(DriverOverLink, ClockIdPicksTheAddressBytes) {
  struct Case {
    int32_t id;
    Bytes address;  // as framed, most significant first
  };
  const Case cases[] = {{-1, {0xFF}}, {1, {0x01}}, {300, {0x01, 0x2C}}, {70000, {0x01, 0x11, 0x70}}};
  for (const auto& c : cases) {
    device_.ClearRequests();
    driver_->SetClockID(c.id);
    double now = 0;
    ASSERT_EQ(driver_->ReadClockTime(&now), 0) << c.id;
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 1u) << c.id;
    EXPECT_EQ(requests[0].address, c.address) << c.id;
    EXPECT_EQ(requests[0].sequence, 0) << c.id;  // a new clock id restarts the counter
  }
  // The control byte's low nibble is the address length - 1: on the line it is next to last.
  const Bytes wire = Wire();
  ASSERT_GE(wire.size(), 2u);
  EXPECT_EQ(wire[wire.size() - 2], 0x02);
}

TEST_P(DriverOverLink, CounterWrapsAfterSixteenExchangesFailedOnesIncluded) {
  double now = 0;
  for (int i = 0; i < 17; ++i) {
    int32_t expected = 0;
    if (i == 3) {
      carrier_->Arm(Fault::kSilence);
      expected = TimeoutResult();
    } else if (i == 9) {
      carrier_->Arm(Fault::kBadCheck);
      expected = 1;
    }
    EXPECT_EQ(driver_->ReadClockTime(&now), expected) << "exchange " << i;
  }
  EXPECT_EQ(Sequences(), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}));
}

TEST_P(DriverOverLink, WrongSequenceGives14AndTheNextRequestCarries0) {
  double now = 0;
  ASSERT_EQ(driver_->ReadClockTime(&now), 0);
  ASSERT_EQ(driver_->ReadClockTime(&now), 0);
  carrier_->Arm(Fault::kWrongSequence);
  EXPECT_EQ(driver_->ReadClockTime(&now), 14);
  EXPECT_EQ(now, 0);
  EXPECT_EQ(driver_->ReadClockTime(&now), 0);
  EXPECT_EQ(Sequences(), (std::vector<uint8_t>{0, 1, 2, 0}));
}

// A well-formed reply carrying another command's code answers another request: it is refused,
// and its data reach no caller variable.
TEST_P(DriverOverLink, ReplyToAnotherCommandGives14AndHandsOutNothing) {
  double now = 0;
  carrier_->Arm(Fault::kWrongCommand);
  EXPECT_EQ(driver_->ReadClockTime(&now), 14);
  EXPECT_EQ(now, 0);
  EXPECT_EQ(driver_->ReadClockTime(&now), 0);
  EXPECT_NEAR(now, kMay17, kOneSecond / 10);
  EXPECT_EQ(Sequences(), (std::vector<uint8_t>{0, 0}));
}

TEST_P(DriverOverLink, StrayBytesBeforeTheFrameAreSkipped) {
  carrier_->Arm(Fault::kGarbageFirst);
  double now = 0;
  EXPECT_EQ(driver_->ReadClockTime(&now), 0);
  EXPECT_NEAR(now, kMay17, kOneSecond / 10);
}

TEST_P(DriverOverLink, DamagedRepliesGive1AndReadNothingOutsideTheReply) {
  const Bytes good = DeviceFrame(0, 0x0101, {0x07, 0xEA, 5, 17, 8, 30, 15, 0});
  Bytes oversized = good;
  oversized[3] = 0xFF;  // length field 0xFF0A: far past the bytes received
  oversized[4] = 0x0A;
  Bytes below_two = DeviceFrame(0, 0x0101, {});
  below_two[4] = 0x01;
  struct Case {
    const char* what;
    Bytes raw;
  };
  const Case cases[] = {
      {"no start byte", {0x01, 0x02, 0x03, 0x04}},
      {"length field past the reply", oversized},
      {"length field below 2", below_two},
      {"only the head", {0xAE, 0x00, 0x01}},
  };
  for (const auto& c : cases) {
    // Each damaged reply is the device's answer to a fresh clock id, so sequence 0 matches.
    driver_->SetClockID(1);
    device_.ReplyRawOnce(c.raw);
    double now = 5;
    EXPECT_EQ(driver_->ReadClockTime(&now), 1) << c.what;
    EXPECT_EQ(now, 0) << c.what;
  }
  EXPECT_TRUE(LogLines().empty());  // only a wrong CRC is logged
}

TEST_P(DriverOverLink, BadCrcGives1AndLogsOneLineWithoutTheData) {
  uint8_t id[1024];
  char serial[1024];
  ASSERT_EQ(driver_->ReadClockSerialNo(id, serial), 0);
  EXPECT_EQ(std::string(serial), "2024051700001234");

  carrier_->Arm(Fault::kBadCheck);
  EXPECT_EQ(driver_->ReadClockSerialNo(id, serial), 1);
  EXPECT_EQ(std::string(serial), "");
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  // "yyyy-mm-dd hh:nn:ss Error_Info:  CmdLen:..." with the header in hex and the data masked.
  EXPECT_EQ(line.find(" Error_Info:  CmdLen:19  Cmd:AE 10 01 00 0C 00 01 ** ** ** ** ** ** ** ** ** ** "), 19u)
      << line;
  EXPECT_NE(line.find(" AddrLen:1 dataLen:12 wCheckOut:"), std::string::npos) << line;
  EXPECT_EQ(line.find("20 24 05 17"), std::string::npos) << line;
  EXPECT_EQ(line.back(), '\r');  // CR LF line ends
}

TEST_P(DriverOverLink, TransportFailureIsPassedThroughUnchanged) {
  carrier_->Arm(Fault::kSilence);
  double now = 5;
  EXPECT_EQ(driver_->ReadClockTime(&now), TimeoutResult());
  EXPECT_EQ(now, 0);
  comm_->Close();
  EXPECT_EQ(driver_->ReadClockTime(&now), 5);  // link not open
}

TEST_P(DriverOverLink, ClockSetRoundTrip) {
  ASSERT_EQ(driver_->SetClockTime(kLeapDay), 0);
  const Bytes sent = device_.With<sim::ae::ClockStore>([](sim::ae::ClockStore& c) { return c.last_set; });
  EXPECT_EQ(sent, (Bytes{0x07, 0xE8, 2, 29, 23, 59, 58, 4}));
  double now = 0;
  ASSERT_EQ(driver_->ReadClockTime(&now), 0);
  EXPECT_NEAR(now, kLeapDay, kOneSecond / 10);
}

TEST_P(DriverOverLink, ClockRepliesThatFailTheChecksGive9) {
  struct Case {
    const char* what;
    uint16_t command;
    Bytes reply_data;
  };
  const Case cases[] = {
      {"read: month 0", 0x0101, {0x07, 0xEA, 0, 17, 8, 30, 15, 0}},
      {"read: 30 February", 0x0101, {0x07, 0xEA, 2, 30, 8, 30, 15, 0}},
      {"read: 7 bytes", 0x0101, {0x07, 0xEA, 5, 17, 8, 30, 15}},
      {"read: 9 bytes", 0x0101, {0x07, 0xEA, 5, 17, 8, 30, 15, 0, 0}},
      {"set: minute differs", 0x0181, {0x07, 0xE8, 2, 29, 23, 58, 58, 4}},
  };
  for (const auto& c : cases) {
    driver_->SetClockID(1);
    device_.ReplyRawOnce(DeviceFrame(0, c.command, c.reply_data));
    double now = 5;
    const int32_t result = c.command == 0x0101 ? driver_->ReadClockTime(&now) : driver_->SetClockTime(kLeapDay);
    EXPECT_EQ(result, 9) << c.what;
    if (c.command == 0x0101) {
      EXPECT_EQ(now, 0) << c.what;
    }
  }
  // A device already a second further, or with another weekday, still echoes the setting.
  driver_->SetClockID(1);
  device_.ReplyRawOnce(DeviceFrame(0, 0x0181, {0x07, 0xE8, 2, 29, 23, 59, 59, 0}));
  EXPECT_EQ(driver_->SetClockTime(kLeapDay), 0);
}

TEST_P(DriverOverLink, EndTextsGoOutBareAndStepTheCounter) {
  EXPECT_EQ(driver_->SendEndChar(), TimeoutResult());
  EXPECT_EQ(driver_->SendEndCommand(), TimeoutResult());
  double now = 0;
  EXPECT_EQ(driver_->ReadClockTime(&now), 0);
  const Bytes wire = Wire();
  ASSERT_GE(wire.size(), 5u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 5), (Bytes{'!', 'E', 'N', 'D', '!'}));
  EXPECT_EQ(Sequences(), (std::vector<uint8_t>{2}));
}

TEST_P(DriverOverLink, RebindingTheTransportKeepsAddressAndCounter) {
  driver_->SetClockID(300);
  double now = 0;
  ASSERT_EQ(driver_->ReadClockTime(&now), 0);
  comm_->Close();
  ComPtr<ICommClass> again = MakeComm();
  ASSERT_EQ(again->Open(params_), 0);
  driver_->SetCommClass(again.get(), params_);
  comm_ = again;  // the driver holds its own reference too
  ASSERT_EQ(driver_->ReadClockTime(&now), 0);
  const auto requests = device_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].address, (Bytes{0x01, 0x2C}));
  EXPECT_EQ(requests[1].sequence, 1);
}

TEST_P(DriverOverLink, EachCommandWaitsItsOwnTime) {
  carrier_->SetLateDelay(std::chrono::milliseconds(900));
  // The clock set waits the usual 2000 ms ...
  carrier_->Arm(Fault::kLate);
  EXPECT_EQ(driver_->SetClockTime(kLeapDay), 0);
  // ... the clock read only 500 ms.
  carrier_->Arm(Fault::kLate);
  double now = 0;
  EXPECT_EQ(driver_->ReadClockTime(&now), TimeoutResult());
}

INSTANTIATE_TEST_SUITE_P(Links, DriverOverLink, ::testing::Values(Link::kUdp, Link::kPty), LinkName);

TEST(Driver, NewObjectHasItsOwnClosedTransportAndAnswersAsTheInterface) {
  ComPtr<IQVProtocol> driver = MakeDriver();
  ASSERT_TRUE(driver);
  void* same = nullptr;
  EXPECT_EQ(driver->QueryInterface(kIID_IQVProtocol, &same), 0);
  EXPECT_EQ(same, driver.get());
  driver->Release();
  void* other = nullptr;
  EXPECT_NE(driver->QueryInterface(kIID_ICommClass, &other), 0);
  EXPECT_EQ(other, nullptr);
  // Its own transport is not opened: a command reports the link as not open.
  double now = 1;
  EXPECT_EQ(driver->ReadClockTime(&now), 5);
  EXPECT_EQ(driver->ReadClockTime(nullptr), 12);
}

}  // namespace
}  // namespace qv::testing
