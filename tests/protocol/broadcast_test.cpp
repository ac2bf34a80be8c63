// LAN broadcasts by serial number, device address and device number, to two simulated devices
// that take broadcasts on 127.255.255.255 (the only broadcast address tests use) and an
// ephemeral port, set through the transport's broadcast settings.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "sim/aeproto/identity.h"
#include "sim/aeproto/network.h"
#include "sim/udp_lan.h"
#include "sim_driver.h"

namespace qv::testing {
namespace {

using sim::Fault;
using sim::ae::IdentityStore;
using sim::ae::NetworkStore;
using std::chrono::milliseconds;

constexpr int64_t kSerialA = 98765;
// The decimal digits of 98765 padded to 16 and packed two to a byte, so they read the same in hex.
const Bytes kSerialAddressA = {0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x87, 0x65};
// A serial number that neither simulated device answers to.
constexpr int64_t kNobody = 55555;

// A frame as a device answers it, natural order.
Bytes DeviceFrame(const Bytes& address, uint16_t command, const Bytes& data) {
  // The first argument is the sequence number, 0 here. The bytes travel last byte first, so a
  // frame must be reversed before it is fed to a device or compared with received bytes.
  return BuildFrame(0, address, command, data);
}

// Two simulated devices share one LAN and hear the same broadcasts, but only a_ is given the
// serial number the tests address. What a request did is read from the devices' stores and request
// logs, not just from the driver's result.
class Broadcasts : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* d : {&a_, &b_}) sim::ae::InstallFamilies(*d);
    a_.With<IdentityStore>([](IdentityStore& id) {
      id.serial = {0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x87, 0x65};
    });
    b_.With<NetworkStore>([](NetworkStore& n) { n.lan[3] = 200; });
    ASSERT_TRUE(lan_.Start());
  }

  // Returns a copy, so a record taken before a call can be compared with the one after it.
  static Bytes LanOf(sim::ae::Device& d) {
    return d.With<NetworkStore>([](NetworkStore& n) { return n.lan; });
  }
  static Bytes UploadBlockOf(sim::ae::Device& d) {
    return d.With<NetworkStore>([](NetworkStore& n) { return n.upload_server; });
  }

  // Runs the calls at once, each on a driver object of its own; returns their results and how
  // long the slowest took.
  std::vector<int32_t> RunAtOnce(const std::vector<std::function<int32_t(IQVProtocol&)>>& calls,
                                 milliseconds* took) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<int32_t>> running;
    // launch::async gives each call its own thread. The calls wait about 2 s for replies, so four
    // of them finish in about 2 s together instead of 8 s in a row.
    for (const auto& call : calls)
      running.push_back(std::async(std::launch::async, [call] {
        // The driver object is created, used and released on the one thread that makes the call.
        auto driver = MakeDriver();
        return call(*driver.get());
      }));
    std::vector<int32_t> results;
    // Collecting in the order of the calls keeps result i with call i, whichever ends first. The
    // loop returns only after the last thread is done, so calls may capture the caller's locals by
    // reference.
    for (auto& r : running) results.push_back(r.get());
    *took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    return results;
  }

  sim::ae::Device a_, b_;
  // Built from a_ and b_, so it must be declared after them: members are constructed in this order
  // and destroyed in reverse, and the LAN goes before its devices.
  sim::TwoDeviceLan lan_{a_, b_};
  ComPtr<IQVProtocol> driver_ = MakeDriver();
};

TEST_F(Broadcasts, NetworkSettingsReachOnlyTheDeviceOfTheSerialNumber) {
  const Bytes lan_b = LanOf(b_);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(driver_->BroadCastSetIP("10.0.0.5", "255.0.0.0", kSerialA, "10.0.0.1", 6000, 0), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(1900));  // replies are collected for 2 s
  // The request reaches both devices; it is the address in it that makes b_ ignore it, change
  // nothing and stay silent.
  for (auto* d : {&a_, &b_}) {
    const auto requests = d->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].address, kSerialAddressA);
    EXPECT_EQ(requests[0].sequence, 0);
    EXPECT_EQ(requests[0].command, 0x0083);
    // A leading 0x07, then IP address, mask and gateway, then port 6000 as 0x17 0x70, high byte
    // first. The device stores the 14 bytes after the 0x07.
    EXPECT_EQ(requests[0].data, (Bytes{0x07, 10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1, 0x17, 0x70}));
  }
  EXPECT_EQ(Slice(LanOf(a_), 0, 14), (Bytes{10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1, 0x17, 0x70}));
  EXPECT_EQ(LanOf(b_), lan_b);
  EXPECT_EQ(lan_.b().replies_sent(), 0u);

  // Selector 1 changes only the port.
  ASSERT_EQ(driver_->BroadCastSetIP(nullptr, nullptr, kSerialA, nullptr, 5000, 1), 0);
  // With selector 1 the leading byte is 0x08 and just the port follows: 5000 is 0x1388. The three
  // text arguments may then be null.
  EXPECT_EQ(a_.requests().back().data, (Bytes{0x08, 0x13, 0x88}));
}

TEST_F(Broadcasts, ADamagedReplyDoesNotCount) {
  lan_.a().Arm(Fault::kBadCheck);
  // The device did reply, as the count of 1 below shows, but the frame fails its CRC and is
  // dropped. The caller gets the same 9 as when nobody answers.
  EXPECT_EQ(driver_->BroadCastSetIP(nullptr, nullptr, kSerialA, nullptr, 5000, 1), 9);
  EXPECT_EQ(lan_.a().replies_sent(), 1u);
  EXPECT_EQ(lan_.b().replies_sent(), 0u);
}

// A device addressed by its serial number answers from its own device id: the reply counts all
// the same, and so does a reply to a device-address broadcast with another address in it.
TEST_F(Broadcasts, RepliesFromTheDeviceIdCount) {
  a_.AnswerSerialFramesFromDeviceId(true);
  a_.With<IdentityStore>([](IdentityStore& id) { id.device_id = 7; });
  ASSERT_EQ(driver_->BroadCastSetIP(nullptr, nullptr, kSerialA, nullptr, 5000, 1), 0);
  ASSERT_EQ(driver_->BroadCastSetIP("10.0.0.5", "255.0.0.0", kSerialA, "10.0.0.1", 6000, 0), 0);
  EXPECT_EQ(Slice(LanOf(a_), 0, 14), (Bytes{10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1, 0x17, 0x70}));
  // Only the reply's address differs; the request still went out to the serial number.
  EXPECT_EQ(a_.requests().back().address, kSerialAddressA);
  // What such a device sends back: a frame addressed 07, not to the serial number.
  Bytes request = DeviceFrame(kSerialAddressA, 0x0083, Bytes{0x08, 0x13, 0x88});
  // Feed takes the bytes in wire order, so the frame is turned round first. The reply comes back
  // in natural order and can be compared from its start byte.
  ReverseBytes(request);
  const auto replies = a_.Feed(request, true);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(Slice(replies[0], 0, 3), (Bytes{0xAE, 0x00, 0x07}));

  // Device-address broadcasts: b answers from another address than the request's.
  lan_.a().Stop();
  // The broadcast below goes to address 1 and this reply carries 9, yet the call succeeds: a reply
  // is not matched by address. Device a_ is stopped first so that this is the only answer.
  b_.ReplyRawOnce(DeviceFrame({0x09}, 0x8082, Bytes{0x01}));
  EXPECT_EQ(driver_->BroadCastSetK20StaticIP(1, "10.0.0.9", "255.255.255.0", "10.0.0.1", 2000, 5005, 0, ""), 0);
  // The 23-byte network record: IP address, mask, gateway, port 5005 as 0x138D, port 2000 as
  // 0x07D0, one setting byte and the six MAC bytes. The call above takes the ports the other way
  // round, 2000 before 5005.
  const Bytes record = {10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x8D, 0x07, 0xD0, 0x01,
                        0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  // Neither the address 00 09 nor the command 0x1234 matches the read request. The reply is
  // accepted for its valid CRC and its whole record.
  b_.ReplyRawOnce(DeviceFrame({0x00, 0x09}, 0x1234, record));
  uint8_t ip[4] = {}, mac[6] = {};
  // Outputs the caller does not want may be null.
  ASSERT_EQ(driver_->ReadK20IP(1, ip, nullptr, nullptr, nullptr, nullptr, nullptr, mac), 0);
  EXPECT_EQ(Bytes(ip, ip + 4), (Bytes{10, 0, 0, 9}));
  EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

TEST_F(Broadcasts, NoDeviceAnsweringIsAFailureAfterAboutTwoSeconds) {
  milliseconds took{0};
  const auto results = RunAtOnce(
      {
          [](IQVProtocol& p) { return p.BroadCastSetIP("10.0.0.5", "255.0.0.0", kNobody, "10.0.0.1", 6000, 0); },
          [](IQVProtocol& p) { return p.BroadCastSetUpLoadRemoteIP("10.1.2.3", 8080, kNobody, 0, 1); },
          [](IQVProtocol& p) {
            return p.BroadCastSetUpLoadRemoteDNS("srv.lan", 8080, kNobody, 0, 1, 1, nullptr, nullptr);
          },
          [](IQVProtocol& p) { return p.BroadCastDisableDeviceUpLoad(kNobody); },
      },
      &took);
  // 9 is the result when the collecting time ends without a counted reply.
  EXPECT_EQ(results, (std::vector<int32_t>{9, 9, 9, 9}));
  EXPECT_GE(took, milliseconds(1900));
  // The lower bound shows that the calls waited out the collecting time. The upper bound shows
  // that they overlapped: four waits of 1.9 s in a row would take 7.6 s.
  EXPECT_LT(took, milliseconds(6000));
  // Device a_ heard all four requests and kept silent, since the serial number is not its own.
  EXPECT_EQ(a_.requests().size(), 4u);
  EXPECT_EQ(lan_.a().replies_sent() + lan_.b().replies_sent(), 0u);
}

TEST_F(Broadcasts, NobodyListeningFailsTheDeviceAddressBroadcastsToo) {
  lan_.a().Stop();
  lan_.b().Stop();
  milliseconds took{0};
  const uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
  const auto results = RunAtOnce(
      {
          [](IQVProtocol& p) {
            uint8_t ip[4];
            return p.ReadK20IP(1, ip, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
          },
          [](IQVProtocol& p) {
            return p.BroadCastSetK20StaticIP(1, "10.0.0.9", "255.255.255.0", "10.0.0.1", 2000, 5005, 0, "");
          },
          [&mac](IQVProtocol& p) { return p.SetLanIPAndMac2(0, 0, 0, mac, 5005, 2000, 0, 1); },
      },
      &took);
  // SetLanIPAndMac2 reports the missing answer as 8 where the other two calls report 9.
  EXPECT_EQ(results, (std::vector<int32_t>{9, 9, 8}));
  EXPECT_GE(took, milliseconds(1900));
}

TEST_F(Broadcasts, UploadServerAddressBySerialNumber) {
  ASSERT_EQ(driver_->BroadCastSetUpLoadRemoteIP("10.1.2.3", 8080, kSerialA, 1, 0), 0);
  EXPECT_EQ(a_.requests().back().command, 0x0085);
  EXPECT_EQ(UploadBlockOf(a_), (Bytes{10, 1, 2, 3, 0x1F, 0x90, 0xC3}));
  EXPECT_EQ(UploadBlockOf(b_), Fill(7, 0));
}

TEST_F(Broadcasts, UploadServerNameBySerialNumberHasNoMinimumLength) {
  ASSERT_EQ(driver_->BroadCastSetUpLoadRemoteDNS("srv.lan", 9000, kSerialA, 0, 1, 1, nullptr, nullptr), 0);
  // No IP address is given, so its four bytes are 0. Port 9000 follows as 0x23 0x28, then two more
  // bytes, the 7 characters of the name and two zero bytes.
  EXPECT_EQ(UploadBlockOf(a_), (Bytes{0, 0, 0, 0, 0x23, 0x28, 0x23, 0x02, 's', 'r', 'v', '.', 'l', 'a', 'n', 0, 0}));
}

TEST_F(Broadcasts, UploadSwitchedOffBySerialNumber) {
  // Filled with other values first, so that the seven zeros found afterwards must come from the
  // call.
  a_.With<NetworkStore>([](NetworkStore& n) { n.upload_server = {1, 2, 3, 4, 0, 80, 3}; });
  ASSERT_EQ(driver_->BroadCastDisableDeviceUpLoad(kSerialA), 0);
  EXPECT_EQ(a_.requests().back().data, Fill(7, 0));
  EXPECT_EQ(UploadBlockOf(a_), Fill(7, 0));
}

TEST_F(Broadcasts, StaticNetworkRecordToADeviceAddress) {
  // Device address 0x101 goes out as its low byte, 0x01. The MAC text may mix colons, dashes,
  // blanks and dots between its pairs and may use either letter case.
  ASSERT_EQ(driver_->BroadCastSetK20StaticIP(0x101, "10.0.0.9", "255.255.255.0", "10.0.0.1", 2000, 5005, 1,
                                              "00:1a:2B-3C 4D.5E"),
            0);
  const Bytes record = {10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x8D, 0x07, 0xD0, 0x01,
                        0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  // Unlike a request to a serial number, this one is carried out by both devices.
  for (auto* d : {&a_, &b_}) EXPECT_EQ(LanOf(*d), record);
  // 32 bytes on the wire, last byte first: AE 00 01 00 19 80 82, the record, the CRC.
  const auto wire = lan_.a().received();
  ASSERT_EQ(wire.size(), 1u);
  Bytes frame = wire[0];
  ReverseBytes(frame);
  EXPECT_EQ(frame, DeviceFrame({0x01}, 0x8082, record));
  // 7 bytes of head, 23 of record and 2 of CRC make 32.
  EXPECT_EQ(frame.size(), 32u);

  const auto start = std::chrono::steady_clock::now();
  // 300 does not fit an address byte, and the mask on the next line has three parts. Both are
  // refused with 12 before anything is sent, hence the short time and the request count that stays
  // 1.
  EXPECT_EQ(driver_->BroadCastSetK20StaticIP(1, "10.0.0.300", "255.255.255.0", "10.0.0.1", 0, 0, 0, ""), 12);
  EXPECT_EQ(driver_->BroadCastSetK20StaticIP(1, "10.0.0.9", "255.255.255", "10.0.0.1", 0, 0, 0, ""), 12);
  EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(500));
  EXPECT_EQ(a_.requests().size(), 1u);
}

TEST_F(Broadcasts, NetworkRecordReadTakesTheFirstWholeRecord) {
  // The first device's record is cut short; the second one's counts.
  a_.Handle(0x8002, [](const sim::ae::Request&, sim::ae::Device&) { return std::optional<Bytes>(Bytes(10, 0x44)); });
  // The outputs start with values of their own, so a result that was not filled in would show.
  uint8_t ip[4] = {9, 9, 9, 9}, mask[4], gateway[4], mac[6];
  int32_t port1 = 0, port2 = 0;
  uint8_t setting = 9;
  ASSERT_EQ(driver_->ReadK20IP(1, ip, mask, gateway, &port1, &port2, &setting, mac), 0);
  // This is b_'s address, so the 10-byte record from a_ was passed over rather than ending the
  // search.
  EXPECT_EQ(Bytes(ip, ip + 4), (Bytes{192, 168, 1, 200}));
  EXPECT_EQ(Bytes(gateway, gateway + 4), (Bytes{192, 168, 1, 1}));
  EXPECT_EQ(port1, 5000);
  EXPECT_EQ(port2, 2000);
  EXPECT_EQ(Bytes(mac, mac + 6), (Bytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
  EXPECT_EQ(b_.requests().back().command, 0x8002);
  EXPECT_TRUE(b_.requests().back().data.empty());
}

TEST_F(Broadcasts, DeviceNumberAddressWithTheObjectsSequenceNumber) {
  // This object's own transport is not open: each exchange fails, but steps the counter.
  driver_->SetClockID(300);  // two address bytes
  double now = 0;
  // The three failed reads use up sequence numbers 0, 1 and 2, so the broadcast that follows must
  // carry 3.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(driver_->ReadClockTime(&now), 5);
  // Of the eight bytes the first six go into the record; the two EE bytes must not appear in it.
  const uint8_t mac[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0xEE, 0xEE};
  const uint32_t ip = 0x0900000A;  // memory bytes 0A 00 00 09
  ASSERT_EQ(driver_->SetLanIPAndMac2(ip, 0x00FFFFFF, 0x0100000A, mac, 5005, 2000, 1, 0x0123), 0);
  const auto r = a_.requests().back();
  EXPECT_EQ(r.command, 0x8082);
  EXPECT_EQ(r.sequence, 3);
  // 123 is 0x7B, and it fills two bytes because the clock id of 300 made this object's addresses
  // two bytes wide.
  EXPECT_EQ(r.address, (Bytes{0x00, 0x7B}));  // 0x123 printed in hex reads as decimal 123
  EXPECT_EQ(r.data, (Bytes{10, 0, 0, 9, 255, 255, 255, 0, 10, 0, 0, 1, 0x13, 0x8D, 0x07, 0xD0, 0x01,
                           0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
  // Hex digits above 9 have no decimal reading.
  EXPECT_EQ(driver_->SetLanIPAndMac2(ip, 0, 0, mac, 5005, 2000, 1, 0x1A), 8);
  // The missing MAC gives 12, while the number 0x1A above gives 8. Neither call sends, so the
  // request count stays 1.
  EXPECT_EQ(driver_->SetLanIPAndMac2(ip, 0, 0, nullptr, 5005, 2000, 1, 0x12), 12);
  EXPECT_EQ(a_.requests().size(), 1u);
}

TEST_F(Broadcasts, SerialNumbersWithoutAnAddressAreRefused) {
  // The two values just outside the range: an address holds 16 digits, so 9,999,999,999,999,999 is
  // the largest serial number.
  for (int64_t serial : {int64_t{-1}, int64_t{10'000'000'000'000'000}}) {
    EXPECT_EQ(driver_->BroadCastSetIP("10.0.0.5", "255.0.0.0", serial, "10.0.0.1", 6000, 0), 12) << serial;
    EXPECT_EQ(driver_->BroadCastDisableDeviceUpLoad(serial), 12) << serial;
  }
  // The serial number is good in these three calls, so the refusal comes from the other arguments:
  // a mask and an IP address with three parts, and a null last pointer.
  EXPECT_EQ(driver_->BroadCastSetIP("10.0.0.5", "255.0.0", kSerialA, "10.0.0.1", 6000, 0), 12);
  EXPECT_EQ(driver_->BroadCastSetUpLoadRemoteIP("10.1.2", 8080, kSerialA, 0, 1), 12);
  EXPECT_EQ(driver_->BroadCastSetUpLoadRemoteDNS("srv.lan", 8080, kSerialA, 0, 1, 0, "10.0.0.1", nullptr), 12);
  EXPECT_TRUE(a_.requests().empty());
}

}  // namespace
}  // namespace qv::testing
