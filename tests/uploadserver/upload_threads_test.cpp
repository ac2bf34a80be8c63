// The upload server's threads under stress (run under ThreadSanitizer too): stopping while
// devices upload, stopping from inside each callback, and devices logging in again on new TCP
// connections while others upload.
#include <gtest/gtest.h>

#include "deviceapi/quorvanex.h"
#include "manager_fixture.h"
#include "platform/udp.h"

namespace qv::upload {
namespace {

using sim::upload::PushDevice;
using testing::Callbacks;
using testing::DeviceConfig;
using testing::OnData;
using testing::OnLogin;
using testing::OnState;
using namespace std::chrono_literals;

uint16_t FreeUdpPort() {
  platform::UniqueFd fd(platform::OpenUdpSocket());
  EXPECT_TRUE(platform::BindUdp(fd.get(), {*platform::ParseIpv4("127.0.0.1"), 0}));
  return platform::LocalEndpoint(fd.get())->port;
}

sim::upload::PushDeviceConfig Uploader(uint16_t port, bool tcp, uint8_t n) {
  auto c = DeviceConfig(port, tcp, n);
  c.records_per_packet = 16;
  c.heartbeat_interval = 50ms;
  c.resend_interval = 100ms;
  return c;
}

std::unique_ptr<PushDevice> Started(sim::upload::PushDeviceConfig config, uint32_t records) {
  auto d = std::make_unique<PushDevice>(std::move(config));
  for (uint32_t r = 0; r < records; ++r) d->AddRecord(sim::upload::SampleRecord(r));
  EXPECT_TRUE(d->Start());
  return d;
}

class UploadThreads : public testing::RecorderTest {};

TEST_F(UploadThreads, StopWhileDevicesUpload) {
  testing::LoopbackSettings settings;
  const size_t baseline = testing::BaselineThreadCount();
  const uint16_t port = FreeUdpPort();
  ASSERT_EQ(StartUpLoad(port), 1);
  ASSERT_EQ(StartUpLoad_TCP(port), 1);
  SetUpLoadProc(OnLogin, OnState, OnData);
  std::vector<std::unique_ptr<PushDevice>> devices;
  for (uint8_t n = 1; n <= 6; ++n) devices.push_back(Started(Uploader(port, n > 3, n), 2000));
  ASSERT_TRUE(Callbacks().WaitFor([] { return Callbacks().data.size() >= 10; }, 10s));
  const auto start = std::chrono::steady_clock::now();
  StopUpLoad();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  const size_t delivered = Callbacks().DataCount();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Callbacks().DataCount(), delivered);  // nothing after the stop
  devices.clear();
  EXPECT_TRUE(testing::Eventually([&] { return testing::ThreadCount() == baseline; }));
}

// Each callback stops the server from inside: the stop completes once the callback returns, no
// further callback comes, and the next start makes a fresh server.
TEST_F(UploadThreads, StopFromInsideEachCallback) {
  testing::LoopbackSettings settings;
  const size_t baseline = testing::BaselineThreadCount();
  std::function<void()> testing::CallbackLog::*slots[] = {&testing::CallbackLog::on_login, &testing::CallbackLog::on_state,
                                                 &testing::CallbackLog::on_data};
  for (auto slot : slots) {
    auto& log = Callbacks();
    std::atomic<int> stops{0};
    log.Set(log.on_login, nullptr);
    log.Set(log.on_state, nullptr);
    log.Set(log.on_data, nullptr);
    log.Set(log.*slot, [&] {
      if (stops++ == 0) StopUpLoad();
    });
    const uint16_t port = FreeUdpPort();
    ASSERT_EQ(StartUpLoad(port), 1);
    SetUpLoadProc(OnLogin, OnState, OnData);
    auto device = Started(Uploader(port, false, 1), 64);
    ASSERT_TRUE(testing::Eventually([&] { return stops.load() > 0; }, 10s));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(stops.load(), 1);
    const TNameListEntry entry{};
    EXPECT_EQ(DownLoadListCardbySerial("0123456789abcd01", &entry, 1), 12);  // no server
    device.reset();
    StopUpLoad();
    log.ClearHooks();  // the hook holds this round's counter
  }
  // A start frees what the stops left behind.
  ASSERT_EQ(StartUpLoad(FreeUdpPort()), 1);
  StopUpLoad();
  EXPECT_TRUE(testing::Eventually([&] { return testing::ThreadCount() == baseline; }));
}

// Devices log in again and again on new TCP connections while uploading: each keeps only its
// newest connection, and no record is lost.
TEST_F(UploadThreads, TcpReloginChurn) {
  testing::LoopbackSettings settings;
  TServerManager manager(testing::FastTiming(), AdmissionRules{});
  ASSERT_EQ(manager.StartTcp(0), 0);
  manager.SetCallbacks(OnLogin, OnState, OnData);
  constexpr uint8_t kSerials = 3;
  constexpr int kRounds = 6;
  std::vector<std::unique_ptr<PushDevice>> older, newest(kSerials);
  size_t acknowledged_by_older = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (uint8_t n = 1; n <= kSerials; ++n) {
      auto config = Uploader(manager.tcp_port(), true, n);
      if (newest[n - 1]) older.push_back(std::move(newest[n - 1]));
      newest[n - 1] = Started(config, 40);
    }
    std::this_thread::sleep_for(150ms);
  }
  for (auto& d : newest) {
    ASSERT_TRUE(d->WaitFor([](const auto& s) { return s.records_acknowledged == 40; }, 10s));
  }
  for (auto& d : older) {
    EXPECT_TRUE(d->WaitFor([](const auto& s) { return s.connection_closed; }, 5s));
    acknowledged_by_older += d->state().records_acknowledged;
  }
  EXPECT_EQ(manager.device_count(), kSerials);
  EXPECT_GE(manager.counters().logins.load(), static_cast<uint64_t>(kSerials * kRounds));
  // Every record acknowledged to a device reached the data callback first.
  size_t delivered = 0;
  {
    std::lock_guard lock(Callbacks().mu);
    for (const auto& d : Callbacks().data) delivered += static_cast<size_t>(d.count);
  }
  EXPECT_GE(delivered, acknowledged_by_older + kSerials * 40);
  older.clear();
  newest.clear();
  manager.Stop();
}

}  // namespace
}  // namespace qv::upload
