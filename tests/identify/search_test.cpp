// The LAN search with simulated devices answering broadcasts on 127.255.255.255.
#include <vector>

#include "identify_fixture.h"
#include "sim/aeproto/network.h"
#include "sim/udp_lan.h"

namespace qv::testing {
namespace {

constexpr int32_t kCollectMs = 300;

// Device a_ keeps the network settings it gets from InstallFamilies, while b_ receives its own, so
// a record filled from the wrong device shows up in the address checks. The LAN is declared last
// because it is built on both devices.
class LanSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpCurrentDevice(a_, 3);
    SetUpCurrentDevice(b_, 5);
    b_.With<sim::ae::NetworkStore>([](sim::ae::NetworkStore& n) {
      n.lan = {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 1, 0x17, 0x70, 0x07, 0xD0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x05};
    });
    ASSERT_TRUE(lan_.Start());
  }

  sim::ae::Device a_, b_;
  sim::TwoDeviceLan lan_{a_, b_};
};

// Reads by byte offset instead of by member, so the checks pin the layout a host sees. The caller
// must keep record and offset inside the buffer.
const uint8_t* Field(const std::vector<uint8_t>& buffer, size_t record, size_t offset) {
  return buffer.data() + record * sizeof(TLanDeviceInfo) + offset;
}
int32_t IntAt(const std::vector<uint8_t>& buffer, size_t record, size_t offset) {
  int32_t v;
  // Offsets such as 123 and 151 are not aligned for an int32_t, so the value is copied out instead
  // of read through a cast pointer.
  std::memcpy(&v, Field(buffer, record, offset), 4);
  return v;
}
std::string TextAt(const std::vector<uint8_t>& buffer, size_t record, size_t offset, size_t width) {
  const char* p = reinterpret_cast<const char*>(Field(buffer, record, offset));
  // The length is bounded by the field's width, so a text that fills its field does not run into
  // the next one.
  return std::string(p, strnlen(p, width));
}

TEST_F(LanSearch, TwoDevicesGiveTwoRecordsAtTheirOffsetsAndTheOpenLinkStaysUsable) {
  sim::ae::Device linked;
  SetUpCurrentDevice(linked, 9);
  // A device with its own address and number 9, outside the simulated LAN: any request it receives
  // during the search must have come through the open link.
  sim::UdpCarrier link_carrier{linked, {.address = "127.0.0.4"}};
  ASSERT_TRUE(link_carrier.Start());
  auto identify = MakeIdentify();
  ASSERT_GT(identify->OpenLink(UdpLink(link_carrier)), 0);

  std::vector<uint8_t> buffer(kLanSearchBufferSize, 0xEE);
  ASSERT_EQ(identify->SearchLanDevice(reinterpret_cast<TLanDeviceInfo*>(buffer.data()), kCollectMs, 0, 0), 2);
  // Answers arrive in any order: find each device's record by its clock id.
  const size_t ra = IntAt(buffer, 0, 123) == 3 ? 0 : 1, rb = 1 - ra;
  // If record 0 is not clock 3, ra was merely assumed to be 1; these two checks confirm the
  // pairing before the fields are compared.
  ASSERT_EQ(IntAt(buffer, ra, 123), 3);
  ASSERT_EQ(IntAt(buffer, rb, 123), 5);
  // The serial's 16 digits fill offsets 16 to 31 up to the next field at 32, leaving no room for a
  // terminator, so the length is given.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Field(buffer, ra, 16)), 16), "2024000000000003");
  EXPECT_EQ(IntAt(buffer, ra, 32), 63);
  EXPECT_EQ(TextAt(buffer, ra, 65, 21), "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(TextAt(buffer, ra, 86, 16), "255.255.255.0");
  EXPECT_EQ(TextAt(buffer, ra, 102, 16), "192.168.1.1");
  EXPECT_EQ(TextAt(buffer, ra, 135, 16), "192.168.1.100");
  EXPECT_EQ(IntAt(buffer, ra, 151), 5000);
  EXPECT_EQ(IntAt(buffer, ra, 255), kLinkUdpDatagram);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Field(buffer, rb, 16)), 16), "2024000000000005");
  EXPECT_EQ(TextAt(buffer, rb, 65, 21), "AA-BB-CC-DD-EE-05");
  EXPECT_EQ(TextAt(buffer, rb, 86, 16), "255.255.0.0");
  EXPECT_EQ(TextAt(buffer, rb, 135, 16), "10.1.2.3");
  // 6000 is 0x1770, which the fixture stores high byte first in the device; the record holds it as
  // an ordinary little-endian integer.
  EXPECT_EQ(IntAt(buffer, rb, 151), 6000);
  // The buffer was filled with 0xEE, so zeros here prove that the search clears the space after
  // the last record.
  for (size_t i = 2 * sizeof(TLanDeviceInfo); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << i;
  EXPECT_TRUE(linked.requests().empty()) << "the search never goes through the open link";

  TClockIdentity id{};
  EXPECT_TRUE(identify->IdentifyClock(9, &id)) << "the open link still exchanges frames";
  EXPECT_EQ(linked.requests().size(), 1u);
  link_carrier.Stop();
}

TEST_F(LanSearch, NobodyAnsweringGivesZeroAndAZeroedBuffer) {
  lan_.Stop();
  auto identify = MakeIdentify();
  std::vector<uint8_t> buffer(kLanSearchBufferSize, 0xEE);
  EXPECT_EQ(identify->SearchLanDevice(reinterpret_cast<TLanDeviceInfo*>(buffer.data()), kCollectMs, 0, 0), 0);
  // With no record written, every byte must have changed from 0xEE to 0.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), kLanSearchBufferSize);
  EXPECT_EQ(identify->SearchLanDevice(nullptr, kCollectMs, 0, 0), 0);
}

}  // namespace
}  // namespace qv::testing
