// The manager under bursts and floods, with simulated devices over UDP loopback: a burst from
// many devices reaches the host exactly once per record with the devices' resends, a copy sent
// while the host's callback still runs for its original is delivered and acknowledged once, and
// a registry full of devices that went silent after their login still admits a new device.
#include <gtest/gtest.h>

#include <map>

#include "common/qvframe.h"
#include "manager_fixture.h"
#include "sim/upload/push_fleet.h"

namespace qv::upload {
namespace {

using sim::upload::PushDevice;
using testing::Callbacks;
using testing::DeviceConfig;
using namespace std::chrono_literals;

const Bytes kAddress{0x12};

class UdpManagerTest : public testing::ManagerTest {
 protected:
  // A device that sends only what the test hands it.
  PushDevice& Scripted(uint8_t n) {
    auto config = DeviceConfig(port(), false, n);
    config.autonomous = false;
    return AddDevice(config);
  }
  void Send(PushDevice& device, uint16_t command, uint8_t sequence, ByteView data) {
    device.SendRaw(BuildFrame(sequence, kAddress, command, data));
  }
  void SendLogin(PushDevice& device, uint8_t n) {
    Bytes login(6, 0);
    login.push_back(0x01);
    login.push_back(n);
    login.insert(login.end(), device.config().serial.begin(), device.config().serial.end());
    Send(device, kCmdLogin, 1, login);
  }
  // Logs the device in; true once it has the server's reply.
  bool LogInOnly(PushDevice& device, uint8_t n) {
    SendLogin(device, n);
    return device.WaitFor([](const auto& s) { return s.logged_in; }, 5s);
  }
  // Logs the device in and tells its record format; true once the server has taken both.
  bool LogIn(PushDevice& device, uint8_t n) {
    const uint64_t before = manager_->counters().frames_dispatched.load();
    if (!LogInOnly(device, n)) return false;
    Bytes format{sim::upload::kSampleRecordSize};
    const Bytes codes = sim::upload::SampleRecordFormat();
    format.insert(format.end(), codes.begin(), codes.end());
    format.push_back(0);
    Send(device, kCmdRecordFormat, 2, format);
    return testing::Eventually([&] { return manager_->counters().frames_dispatched.load() >= before + 2; });
  }
  static Bytes Upload(uint8_t packet, uint32_t record) {
    Bytes data{packet, 1, sim::upload::kSampleRecordSize};
    const Bytes r = sim::upload::SampleRecord(record);
    data.insert(data.end(), r.begin(), r.end());
    return data;
  }
  // Packet numbers of the record acknowledgements the device received.
  static std::vector<uint8_t> AckedPackets(PushDevice& device) {
    std::vector<uint8_t> out;
    for (const auto& f : device.state().frames_received) {
      if (f.command == kCmdRecordUpload && !f.data.empty()) out.push_back(f.data[0]);
    }
    return out;
  }
};

// 50 devices send 100 single-record packets each in one burst (5,000 datagrams); then, as real
// devices do, each resends what was not acknowledged once the answers have stopped coming.
TEST_P(UdpManagerTest, BurstFromManyDevicesReachesTheHostOncePerRecord) {
  constexpr uint8_t kDevices = 50;
  constexpr uint32_t kPackets = 100;
  std::vector<PushDevice*> devices;
  for (uint8_t n = 1; n <= kDevices; ++n) {
    devices.push_back(&Scripted(n));
    ASSERT_TRUE(LogIn(*devices.back(), n)) << int(n);
  }
  std::vector<std::vector<bool>> acked(kDevices, std::vector<bool>(kPackets, false));
  size_t resends = 0;
  for (int round = 0; round < 50; ++round) {
    size_t sent = 0;
    for (uint32_t p = 0; p < kPackets; ++p) {
      for (uint8_t d = 0; d < kDevices; ++d) {
        if (acked[d][p]) continue;
        Send(*devices[d], kCmdRecordUpload, static_cast<uint8_t>(p & 0x0F),
             Upload(static_cast<uint8_t>(p), sim::upload::RecordId(d, p)));
        ++sent;
      }
    }
    if (round > 0) resends += sent;
    if (sent == 0) break;
    // The devices' resend time-out: no new acknowledgement for a while.
    size_t acks = 0;
    for (;;) {
      size_t now = 0;
      for (auto* device : devices) now += AckedPackets(*device).size();
      if (now == acks && now > 0) break;
      acks = now;
      std::this_thread::sleep_for(300ms);
    }
    for (uint8_t d = 0; d < kDevices; ++d) {
      for (uint8_t p : AckedPackets(*devices[d])) {
        if (p < kPackets) acked[d][p] = true;
      }
    }
  }
  std::map<uint32_t, int> delivered;
  {
    std::lock_guard lock(Callbacks().mu);
    for (const auto& data : Callbacks().data) {
      for (const auto& record : data.records) ++delivered[static_cast<uint32_t>(record.RecordIndex)];
    }
  }
  ASSERT_EQ(delivered.size(), size_t{kDevices} * kPackets) << "resends: " << resends;
  for (const auto& [record, times] : delivered) {
    EXPECT_EQ(times, 1) << "record " << std::hex << record;
    EXPECT_LT(record >> 16, kDevices);
    EXPECT_LT(record & 0xFFFF, kPackets);
  }
  for (auto& row : acked) EXPECT_EQ(std::count(row.begin(), row.end(), true), kPackets);
}

// A device repeats an upload while the host's data callback still runs for the original.
TEST_P(UdpManagerTest, CopyDuringASlowCallbackIsDeliveredOnce) {
  PushDevice& device = Scripted(1);
  ASSERT_TRUE(LogIn(device, 1));
  auto gate = std::make_shared<testing::CallbackGate>();
  Callbacks().Set(Callbacks().on_data, [gate] { gate->Wait(); });
  const Bytes upload = Upload(7, 0x1234);
  Send(device, kCmdRecordUpload, 3, upload);
  ASSERT_TRUE(Callbacks().WaitFor([] { return Callbacks().data.size() == 1; }));
  Send(device, kCmdRecordUpload, 4, upload);
  // The copy is taken while the original is still in the callback.
  EXPECT_TRUE(testing::Eventually([&] { return manager_->counters().duplicates_merged.load() == 1; }));
  gate->Open();
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return !s.frames_received.empty(); }, 2s));
  // Sent after the copy: once it is answered, a second answer to the upload would be in too.
  Send(device, kCmdDateTime, 5, {});
  ASSERT_TRUE(device.WaitFor(
      [](const auto& s) { return std::count(s.commands_received.begin(), s.commands_received.end(), kCmdDateTime) > 0; },
      2s));
  EXPECT_EQ(Callbacks().DataCount(), 1u);
  EXPECT_EQ(AckedPackets(device), std::vector<uint8_t>{7});
}

// Devices that logged in and then said nothing for longer than the offline time make room in
// a full registry; one that spoke since its login keeps its place, and strangers are still
// refused while the registry is full of devices that speak.
TEST_P(UdpManagerTest, FullRegistryOfSilentDevicesAdmitsANewOne) {
  AdmissionRules rules;
  rules.registry_cap = 3;
  auto timing = testing::FastTiming();
  timing.offline_after = 300ms;
  StartManager(rules, timing);
  PushDevice& talking = Scripted(1);
  ASSERT_TRUE(LogIn(talking, 1));  // its record format counts as speaking
  PushDevice& silent_a = Scripted(2);
  PushDevice& silent_b = Scripted(3);
  ASSERT_TRUE(LogInOnly(silent_a, 2));
  ASSERT_TRUE(LogInOnly(silent_b, 3));
  ASSERT_EQ(manager_->device_count(), 3u);
  // The second and third only logged in: send nothing more past the offline time.
  PushDevice& fresh = Scripted(4);
  std::this_thread::sleep_for(timing.offline_after + 200ms);
  ASSERT_TRUE(LogInOnly(fresh, 4));
  EXPECT_EQ(manager_->counters().evicted_silent.load(), 2u);
  EXPECT_EQ(manager_->device_count(), 2u);
  // The evicted devices are strangers now; the talking one is still known.
  Send(silent_a, kCmdDateTime, 3, {});
  EXPECT_TRUE(silent_a.WaitFor([](const auto& s) { return s.unknown_device_replies == 1; }, 2s));
  Send(talking, kCmdDateTime, 3, {});
  EXPECT_TRUE(talking.WaitFor(
      [](const auto& s) { return std::count(s.commands_received.begin(), s.commands_received.end(), kCmdDateTime) > 0; },
      2s));
  EXPECT_EQ(talking.state().unknown_device_replies, 0u);
  Send(fresh, kCmdDateTime, 2, {});
  ASSERT_TRUE(fresh.WaitFor(
      [](const auto& s) { return std::count(s.commands_received.begin(), s.commands_received.end(), kCmdDateTime) > 0; },
      2s));

  // A full registry of devices that have spoken refuses a new serial.
  PushDevice& filler = Scripted(5);
  ASSERT_TRUE(LogIn(filler, 5));
  ASSERT_EQ(manager_->device_count(), 3u);
  PushDevice& stranger = Scripted(6);
  SendLogin(stranger, 6);
  ASSERT_TRUE(testing::Eventually([&] { return manager_->counters().refused_by_cap.load() == 1; }));
  EXPECT_FALSE(stranger.state().logged_in);
  EXPECT_EQ(manager_->device_count(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Udp, UdpManagerTest, ::testing::Values(false), [](const auto&) { return "Udp"; });

}  // namespace
}  // namespace qv::upload
