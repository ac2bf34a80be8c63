// Service commands of group 0x80 through the driver against the simulated device.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "sim/aeproto/identity.h"
#include "sim/aeproto/service.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::ae::IdentityStore;
using sim::ae::ServiceStore;

// Blocks the driver hands out are released with free().
struct FreeBlock {
  // The default deleter would use delete, which does not match these blocks. unique_ptr skips the
  // deleter for null, so a call that hands out no block needs no special handling.
  void operator()(uint8_t* p) const { std::free(p); }
};
using OwnedBlock = std::unique_ptr<uint8_t, FreeBlock>;

// The sample network settings are shared by the address tests, which spell out the same numbers in
// their expected bytes; a change here has to be repeated there.
class Service : public DriverOnUdpSimDevice {
 protected:
  static constexpr uint8_t kIp[4] = {192, 168, 1, 20};
  static constexpr uint8_t kMask[4] = {255, 255, 255, 0};
  static constexpr uint8_t kGateway[4] = {192, 168, 1, 1};
  static constexpr uint8_t kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
};

TEST_F(Service, SerialNumberReadUnpacksDecimalDigits) {
  // The first two bytes are the value, high byte first. The other eight hold two decimal digits
  // each, so 0x97 0x53 reads as 9753.
  Answer(0x8001, {0x00, 0x05, 0x97, 0x53, 0x18, 0x64, 0x20, 0x75, 0x31, 0x86});
  int32_t value = -1;
  int64_t serial = -1;
  ASSERT_EQ(driver_->PrivateReadDeviceSerial(&value, &serial), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(serial, 9753186420753186);
  // 0x1A contains a digit above 9: the call still succeeds, but the serial number comes out as 0.
  Answer(0x8001, {0x00, 0x05, 0x1A, 0x53, 0x18, 0x64, 0x20, 0x75, 0x31, 0x86});
  ASSERT_EQ(driver_->PrivateReadDeviceSerial(&value, &serial), 0);
  EXPECT_EQ(serial, 0);
}

TEST_F(Service, SerialNumberSetPacksDigitsAndReadsBack) {
  ASSERT_EQ(driver_->PrivateSetDeviceSerial(1, 2468), 0);
  // The number is padded on the left to 16 digits, so 2468 fills only the last two bytes, as 0x24
  // 0x68.
  EXPECT_EQ(Sent().back(), (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x68}));
  ASSERT_EQ(driver_->PrivateSetDeviceSerial(7, 9999888877776666), 0);
  int32_t value = -1;
  int64_t serial = -1;
  ASSERT_EQ(driver_->PrivateReadDeviceSerial(&value, &serial), 0);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(serial, 9999888877776666);
  // The identity read sees the same number.
  uint8_t id[1024];
  char text[1024];
  ASSERT_EQ(driver_->ReadClockSerialNo(id, text), 0);
  EXPECT_EQ(std::string(text), "9999888877776666");

  // Numbers that do not fit 16 digits are not cut into another serial number.
  device_.ClearRequests();
  // This is the smallest number with 17 digits.
  EXPECT_EQ(driver_->PrivateSetDeviceSerial(1, 10000000000000000), 12);
  EXPECT_EQ(driver_->PrivateSetDeviceSerial(1, -5), 12);
  EXPECT_TRUE(device_.requests().empty());
}

TEST_F(Service, NetworkRecordRoundTrip) {
  ASSERT_EQ(driver_->SetDeviceIP(kIp, kMask, kGateway, 5005, 2000, 9, kMac), 0);
  const Bytes sent = Sent().back();
  // Three addresses of 4 bytes, two ports of 2, one extra byte and a MAC of 6 make 23.
  ASSERT_EQ(sent.size(), 23u);
  // The ports start after the 12 address bytes, high byte first: 5005 is 0x138D and 2000 is
  // 0x07D0.
  EXPECT_EQ(Bytes(sent.begin() + 12, sent.begin() + 17), (Bytes{0x13, 0x8D, 0x07, 0xD0, 9}));

  std::array<uint8_t, 4> ip{}, mask{}, gateway{};
  std::array<uint8_t, 6> mac{};
  int32_t first = 0, second = 0, extra = 0;
  ASSERT_EQ(driver_->PrivateReadLanIPAndMac(ip.data(), mask.data(), gateway.data(), &first, &second, &extra, mac.data()),
            0);
  EXPECT_EQ(ip, (std::array<uint8_t, 4>{192, 168, 1, 20}));
  EXPECT_EQ(mask, (std::array<uint8_t, 4>{255, 255, 255, 0}));
  EXPECT_EQ(gateway, (std::array<uint8_t, 4>{192, 168, 1, 1}));
  EXPECT_EQ(first, 5005);
  EXPECT_EQ(second, 2000);
  EXPECT_EQ(extra, 9);
  EXPECT_EQ(mac, (std::array<uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

TEST_F(Service, DeviceIpPortRulesAndEcho) {
  struct Case {
    int32_t first, second, expected;
  };
  // The second port has to be at least 2000, while the first may be 0. 65535 is refused for both,
  // and 65534 is the highest value accepted.
  const Case cases[] = {{5005, 1999, 12}, {65535, 2000, 12}, {5005, 65535, 12}, {-1, 2000, 12},
                        {65534, 65534, 0}, {0, 2000, 0}};
  for (const auto& c : cases) {
    device_.ClearRequests();
    EXPECT_EQ(driver_->SetDeviceIP(kIp, kMask, kGateway, c.first, c.second, 0, kMac), c.expected)
        << c.first << "/" << c.second;
    // A refused call must not reach the device, and an accepted one sends exactly one request.
    EXPECT_EQ(device_.requests().size(), c.expected == 0 ? 1u : 0u) << c.first << "/" << c.second;
  }
  // The device must repeat all 23 bytes.
  Answer(0x8082, {192, 168, 1, 20});
  // The four bytes returned match the start of the request, but a partial echo is still a failure.
  EXPECT_EQ(driver_->CmdSetDeviceIP(kIp, kMask, kGateway, 5005, 2000, 0, kMac), 9);
}

TEST_F(Service, StaticIpFromTexts) {
  // The two ports are passed in the opposite order to SetDeviceIP: 2000 comes first in the call,
  // yet 5005 (0x138D) goes out first.
  ASSERT_EQ(driver_->SetK20StaticIP("10.0.0.7", "255.255.0.0", "10.0.0.1", 2000, 5005, 3, "00-1A-2B-3C-4D-5E"), 0);
  EXPECT_EQ(Sent().back(), (Bytes{10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1, 0x13, 0x8D, 0x07, 0xD0, 3, 0x00, 0x1A,
                                  0x2B, 0x3C, 0x4D, 0x5E}));
  // Any reply passes; a MAC group that is not hex gives 0.
  Answer(0x8082, {});
  // Only the unreadable group becomes 0 and its neighbours keep their places. Colons separate the
  // groups as well as dashes do.
  ASSERT_EQ(driver_->SetK20StaticIP("10.0.0.7", "255.255.0.0", "10.0.0.1", 2000, 5005, 3, "00:ZZ:2B:3C:4D:5E"), 0);
  const Bytes sent = Sent().back();
  EXPECT_EQ(Bytes(sent.begin() + 17, sent.end()), (Bytes{0x00, 0x00, 0x2B, 0x3C, 0x4D, 0x5E}));

  device_.ClearRequests();
  // Address texts that cannot be used give 9 here, unlike the 12 for a bad port in SetDeviceIP: a
  // part above 255, too few or too many parts, letters, or no text.
  for (const char* ip : {"192.168.1.300", "192.168.1", "192.168.1.2.3", "a.b.c.d", ""})
    EXPECT_EQ(driver_->SetK20StaticIP(ip, "255.255.255.0", "192.168.1.1", 2000, 5005, 0, "00-1A-2B-3C-4D-5E"), 9) << ip;
  EXPECT_EQ(driver_->SetK20StaticIP("192.168.1.2", "255.255.255.0", nullptr, 2000, 5005, 0, ""), 9);
  EXPECT_TRUE(device_.requests().empty());
}

TEST_F(Service, MemoryWriteCarriesTheSumAndReadsBack) {
  const uint8_t data[] = {0x01, 0x02};
  ASSERT_EQ(driver_->PrivateWriteMemory(1, 0, 0, 2, data), 0);
  // The last byte is the sum of all bytes before it, not just of the data: 0x01 + length 0x02 +
  // 0x01 + 0x02 = 0x06.
  EXPECT_EQ(Sent().back(), (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x06}));

  const uint8_t more[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x42};
  ASSERT_EQ(driver_->PrivateWriteMemory(1, 0x1000, 7, 5, more), 0);
  // The length goes in as the count wanted and comes back as the count received.
  int32_t length = 16;
  uint8_t* raw = nullptr;
  uint8_t check = 0;
  ASSERT_EQ(driver_->PrivateReadMemory(1, 0x1000, &length, &raw, &check), 0);
  // The block is owned before any further check, so an assertion that ends the test early does not
  // leak it.
  OwnedBlock block(raw);
  EXPECT_EQ(Sent().back(), (Bytes{0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x10}));
  ASSERT_EQ(length, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block.get(), block.get() + 5), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x42}));
  // The write covered 5 of the 16 bytes; the other 11 read as zero.
  EXPECT_EQ(Bytes(block.get() + 5, block.get() + 16), Bytes(11, 0));
  // The check value is the low byte of the sum over the data: 0x37A becomes 0x7A.
  EXPECT_EQ(check, static_cast<uint8_t>(0xDE + 0xAD + 0xBE + 0xEF + 0x42));
}

TEST_F(Service, MemoryFailures) {
  // A reply of 4 data bytes is too short: nothing is handed out.
  Answer(0x8004, {0x00, 0x01, 0xAA, 0xAA});
  int32_t length = 16;
  // Starting from a non-null pointer proves that the failing call itself sets it to null. The
  // pointer is never owned or freed.
  uint8_t* raw = reinterpret_cast<uint8_t*>(&length);
  uint8_t check = 9;
  EXPECT_EQ(driver_->CmdReadMemory(1, 0x1000, &length, &raw, &check), 9);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(length, 16);

  // A device stating more than it sends: the count is cut to the bytes that came.
  Answer(0x8004, {0x01, 0x00, 0xAA, 0xBB, 0x00});
  length = 256;
  ASSERT_EQ(driver_->CmdReadMemory(1, 0x1000, &length, &raw, &check), 0);
  OwnedBlock stated(raw);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(Bytes(stated.get(), stated.get() + 2), (Bytes{0xAA, 0xBB}));

  // The device reports a bad sum as its status byte.
  Answer(0x8084, {0x01});
  const uint8_t data[] = {0x01, 0x02};
  // The result is 1000 plus the status byte.
  EXPECT_EQ(driver_->CmdWriteMemory(1, 0, 0, 2, data), 1001);

  // What does not fit one frame is refused before sending.
  device_.ClearRequests();
  std::vector<uint8_t> big(590, 0x11);
  // The request adds 9 bytes to the data, so 590 would need 599 where 598 fit; 589 below is the
  // largest block that goes through.
  EXPECT_EQ(driver_->CmdWriteMemory(1, 0, 0, 590, big.data()), 12);
  EXPECT_EQ(driver_->CmdWriteMemory(1, 0, 0, -1, big.data()), 12);
  EXPECT_TRUE(device_.requests().empty());
  // Replaces the bad-sum answer set above, which would otherwise still apply to this write.
  Answer(0x8084, {0x00});
  EXPECT_EQ(driver_->CmdWriteMemory(1, 0, 0, 589, big.data()), 0);
  EXPECT_EQ(Sent().back().size(), 598u);
}

TEST_F(Service, SystemInfoFunctionAndFlush) {
  int32_t value = -1;
  ASSERT_EQ(driver_->PrivateReadSystemInfo(&value), 0);
  EXPECT_EQ(value, 0x21);
  // The first byte is the right value, but a second byte makes the reply fail.
  Answer(0x8041, {0x21, 0x00});
  EXPECT_EQ(driver_->CmdReadSystemInfo(&value), 9);

  int32_t result = -1;
  uint8_t* raw = nullptr;
  // The first reply byte becomes the result and the remaining bytes become the block.
  ASSERT_EQ(driver_->PrivateDeviceFunction(3, &result, &raw, 77), 0);
  OwnedBlock block(raw);
  EXPECT_EQ(result, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block.get(), block.get() + 3), (Bytes{3, 0x5A, 0xA5}));
  // The earlier block already belongs to its owner, so the pointer can be overwritten; a non-null
  // start shows that the call clears it.
  raw = reinterpret_cast<uint8_t*>(&result);
  ASSERT_EQ(driver_->CmdDeviceFunction(0, &result, &raw, 0), 0);
  EXPECT_EQ(raw, nullptr);  // a one-byte reply has no block

  const uint8_t card[] = {0xA0, 0xA1, 0xA2};
  ASSERT_EQ(driver_->PrivateFlushCard(2, card, 3), 0);
  // The card length decides how many bytes follow the first argument and is not sent itself.
  EXPECT_EQ(Sent().back(), (Bytes{2, 0xA0, 0xA1, 0xA2}));
}

TEST_F(Service, OneByteSettingsRoundTripAndNeedTheEcho) {
  struct Case {
    const char* what;
    // Member pointers let one loop run the same checks over all three pairs of calls.
    int32_t (IQVProtocol::*read)(int32_t*);
    int32_t (IQVProtocol::*write)(int32_t);
    uint16_t write_code;
  };
  const Case cases[] = {
      {"COM info", &IQVProtocol::InsideNewReadCOMInfo, &IQVProtocol::InsideNewSetCOMInfo, 0x8086},
      {"COM info 1", &IQVProtocol::InsideNewReadCOMInfo1, &IQVProtocol::InsideNewSetCOMInfo1, 0x8087},
      {"type and mode", &IQVProtocol::CmdGetTypeAndMode, &IQVProtocol::CmdSetTypeAndMode, 0x8085},
  };
  for (const auto& c : cases) {
    sim::ae::InstallFamilies(device_);
    // Only the low byte is sent, so 0x1F6 is stored and read back as 0xF6.
    ASSERT_EQ((driver_.get()->*c.write)(0x1F6), 0) << c.what;
    EXPECT_EQ(Sent().back(), Bytes{0xF6}) << c.what;
    int32_t value = -1;
    ASSERT_EQ((driver_.get()->*c.read)(&value), 0) << c.what;
    EXPECT_EQ(value, 0xF6) << c.what;
    // A write succeeds only if the device repeats the byte: a different one fails, and so does an
    // empty reply.
    Answer(c.write_code, {0xF5});
    EXPECT_EQ((driver_.get()->*c.write)(0xF6), 9) << c.what;
    Answer(c.write_code, {});
    EXPECT_EQ((driver_.get()->*c.write)(0xF6), 9) << c.what;
  }
  int32_t mode = 4;
  // The last case left 0x8085 answering with no data, so the device's own handlers are put back
  // before the pointer-taking pair is tried.
  sim::ae::InstallFamilies(device_);
  EXPECT_EQ(driver_->SetTypeAndMode(&mode), 0);
  EXPECT_EQ(driver_->GetTypeAndMode(&mode), 0);
  EXPECT_EQ(mode, 4);
}

TEST_F(Service, OuterModules) {
  ASSERT_EQ(driver_->InsideNewSetCOMOuterModule(2, 9), 0);
  // A write sends the module number and then the value; a read sends the module number alone.
  EXPECT_EQ(Sent().back(), (Bytes{0x02, 0x09}));
  int32_t value = -1;
  ASSERT_EQ(driver_->InsideNewReadCOMOuterModule(2, &value), 0);
  EXPECT_EQ(Sent().back(), Bytes{0x02});
  EXPECT_EQ(value, 9);
  // The first COM setting, on the same codes, is a setting of its own.
  ASSERT_EQ(driver_->InsideNewReadCOMInfo(&value), 0);
  // Still 3 after the 9 written to module 2, so that write did not touch this setting.
  EXPECT_EQ(value, 3);

  // Three replies that must fail: a wrong value in the echo, an echo without the value, and a read
  // reply that names the module but carries no value.
  Answer(0x8086, {0x02, 0x08});
  EXPECT_EQ(driver_->CmdSetCOMOuterModule(2, 9), 9);
  Answer(0x8086, {0x02});
  EXPECT_EQ(driver_->CmdSetCOMOuterModule(2, 9), 9);
  Answer(0x8006, {0x02});
  EXPECT_EQ(driver_->CmdReadCOMOuterModule(2, &value), 9);
}

TEST_F(Service, EmapKeyBlockRoundTrip) {
  const uint8_t key[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  ASSERT_EQ(driver_->SetEMAPKey(key, sizeof key), 0);
  std::array<uint8_t, 1024> block;
  // The filler makes the zero expected at index 8 meaningful, since it can only come from the
  // call.
  block.fill(0xEE);
  int32_t length = -1;
  ASSERT_EQ(driver_->ReadEMAPKey(block.data(), &length), 0);
  ASSERT_EQ(length, 8);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), Bytes(key, key + 8));
  EXPECT_EQ(block[8], 0);  // the rest of the buffer is cleared
  EXPECT_EQ(driver_->SetEMAPKey(nullptr, 4), 12);
}

TEST_F(Service, TypeAndEditionBlocksAsTheyStand) {
  const uint8_t type[2] = {0x06, 0x33}, edition[4] = {1, 2, 3, 4};
  ASSERT_EQ(driver_->PrivateSetDeviceTypeAndEdition(type, edition, "Lobby"), 0);
  // The type takes 2 bytes, the edition 4, and the text goes out with its terminator.
  EXPECT_EQ(Sent().back(), (Bytes{0x06, 0x33, 1, 2, 3, 4, 'L', 'o', 'b', 'b', 'y', 0}));
  std::array<uint8_t, 1024> t{}, e{}, x{};
  ASSERT_EQ(driver_->PrivateReadDeviceTypeAndEdition(t.data(), e.data(), x.data()), 0);
  EXPECT_EQ(Bytes(t.begin(), t.begin() + 3), (Bytes{0x06, 0x33, 0}));
  EXPECT_EQ(Bytes(e.begin(), e.begin() + 5), (Bytes{1, 2, 3, 4, 0}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.data())), "Lobby");
  int32_t text_length = -1;
  ASSERT_EQ(driver_->CmdReadDeviceTypeAndEdition(t.data(), e.data(), x.data(), &text_length), 0);
  // The length includes the terminator: five letters and a zero.
  EXPECT_EQ(text_length, 6);
}

TEST_F(Service, FailuresPassThroughUnchanged) {
  carrier_->Arm(sim::Fault::kBadCheck);
  int32_t value = 5;
  int64_t serial = 5;
  // The frame failure arrives as 1, and the serial number is reset from 5 to 0 although the call
  // failed.
  EXPECT_EQ(driver_->PrivateReadDeviceSerial(&value, &serial), 1);
  EXPECT_EQ(serial, 0);
  carrier_->Arm(sim::Fault::kEmpty);  // the transport's own result
  const uint8_t data[] = {1};
  EXPECT_EQ(driver_->PrivateWriteMemory(1, 0, 0, 1, data), 4);
}

}  // namespace
}  // namespace qv::testing
