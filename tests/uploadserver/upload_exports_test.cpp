// The upload exports as a host calls them: the one server's life, the start results, and the
// callbacks registered through SetUpLoadProc, with simulated pushing devices over loopback.
#include <gtest/gtest.h>

#include "deviceapi/quorvanex.h"
#include "manager_fixture.h"
#include "platform/fd.h"
#include "platform/tcp.h"
#include "platform/udp.h"

namespace qv::upload {
namespace {

using sim::upload::PushDevice;
using testing::Callbacks;
using testing::DeviceConfig;
using testing::OnData;
using testing::OnLogin;
using testing::OnState;
using testing::SerialText16;
using namespace std::chrono_literals;

const uint32_t kLoopback = *platform::ParseIpv4("127.0.0.1");

// A socket holding a loopback port (UDP bound, or TCP listening): the port is then in use.
platform::UniqueFd HoldPort(bool tcp, uint16_t& port) {
  platform::UniqueFd fd(tcp ? platform::OpenTcpSocket() : platform::OpenUdpSocket());
  const bool ok = tcp ? platform::ListenTcp(fd.get(), {kLoopback, 0}, 1) : platform::BindUdp(fd.get(), {kLoopback, 0});
  EXPECT_TRUE(ok);
  port = platform::LocalEndpoint(fd.get())->port;
  return fd;
}

// A loopback port free a moment ago.
uint16_t FreePort(bool tcp) {
  uint16_t port = 0;
  HoldPort(tcp, port);
  return port;
}

class UploadExports : public ::testing::Test {
 protected:
  void SetUp() override { Callbacks().Reset(); }
  void TearDown() override {
    devices_.clear();
    StopUpLoad();
    Callbacks().Reset();
  }
  PushDevice& AddDevice(uint16_t port, bool tcp, uint8_t n) {
    devices_.push_back(std::make_unique<PushDevice>(DeviceConfig(port, tcp, n)));
    EXPECT_TRUE(devices_.back()->Start());
    return *devices_.back();
  }
  static bool LoggedIn(PushDevice& d) {
    return d.WaitFor([](const auto& s) { return s.logged_in; }, 5s);
  }

  testing::LoopbackSettings settings_;
  std::vector<std::unique_ptr<PushDevice>> devices_;
};

TEST_F(UploadExports, WithoutAServerNothingHappens) {
  StopUpLoad();
  StopUpLoad();
  SetUpLoadPhoto(1);
  SetUpLoadProc(OnLogin, OnState, OnData);
  const TNameListEntry entry{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(DownLoadListCardbySerial("0123456789abcd01", &entry, 1), 12);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(UploadExports, CallbacksSetBeforeAStartHaveNoEffect) {
  SetUpLoadProc(OnLogin, OnState, OnData);
  const uint16_t port = FreePort(false);
  ASSERT_EQ(StartUpLoad(port), 1);
  PushDevice& device = AddDevice(port, false, 1);
  ASSERT_TRUE(LoggedIn(device));
  EXPECT_EQ(Callbacks().LoginCount(), 0u);
  SetUpLoadProc(OnLogin, OnState, OnData);
  device.Login();
  ASSERT_TRUE(Callbacks().WaitFor([] { return Callbacks().logins.size() == 1; }));
}

TEST_F(UploadExports, TcpAloneRunsAWholeServer) {
  const uint16_t port = FreePort(true);
  ASSERT_EQ(StartUpLoad_TCP(port), 1);
  SetUpLoadProc(OnLogin, OnState, OnData);
  PushDevice& device = AddDevice(port, true, 1);
  ASSERT_TRUE(LoggedIn(device));
  device.AddRecord(sim::upload::SampleRecord(1));
  const std::string serial = SerialText16(device.config().serial);
  // States come with the scan every 2 s; the record arrives once the formats are known.
  ASSERT_TRUE(Callbacks().WaitFor([] { return !Callbacks().states.empty(); }, 5s));
  EXPECT_EQ(Callbacks().StatesOf(serial).front().device, device.config().device_number);
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.records_acknowledged == 1; }, 5s));
  // StartUpLoad on the running server starts no UDP listener.
  const uint16_t udp_port = FreePort(false);
  EXPECT_EQ(StartUpLoad(udp_port), 1);
  uint16_t held = udp_port;
  platform::UniqueFd probe(platform::OpenUdpSocket());
  EXPECT_TRUE(platform::BindUdp(probe.get(), {kLoopback, held}));
}

TEST_F(UploadExports, SecondStartKeepsTheFirstPort) {
  const uint16_t first = FreePort(false);
  const uint16_t second = FreePort(false);
  ASSERT_EQ(StartUpLoad(first), 1);
  EXPECT_EQ(StartUpLoad(second), 1);
  PushDevice& device = AddDevice(first, false, 1);
  EXPECT_TRUE(LoggedIn(device));
  platform::UniqueFd probe(platform::OpenUdpSocket());
  EXPECT_TRUE(platform::BindUdp(probe.get(), {kLoopback, second}));
}

TEST_F(UploadExports, PortInUseMakesTheStartFail) {
  for (const bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "tcp" : "udp");
    uint16_t port = 0;
    const auto holder = HoldPort(tcp, port);
    EXPECT_EQ(tcp ? StartUpLoad_TCP(port) : StartUpLoad(port), 0);
    // The server that start created is gone again: a start on a free port makes a new one.
    const TNameListEntry entry{};
    EXPECT_EQ(DownLoadListCardbySerial("0123456789abcd01", &entry, 1), 12);
    const uint16_t free_port = FreePort(tcp);
    EXPECT_EQ(tcp ? StartUpLoad_TCP(free_port) : StartUpLoad(free_port), 1);
    // TCP on a running server: a port in use fails, the server stays.
    uint16_t busy = 0;
    const auto busy_holder = HoldPort(true, busy);
    EXPECT_EQ(StartUpLoad_TCP(busy), tcp ? 1 : 0);  // a running TCP listener is kept either way
    StopUpLoad();
  }
}

TEST_F(UploadExports, StartAfterStopBeginsWithAnEmptyRegistry) {
  const uint16_t port = FreePort(false);
  ASSERT_EQ(StartUpLoad(port), 1);
  SetUpLoadProc(OnLogin, OnState, OnData);
  PushDevice& device = AddDevice(port, false, 1);
  device.AddRecord(sim::upload::SampleRecord(1));
  ASSERT_TRUE(device.WaitFor([](const auto& s) { return s.records_acknowledged == 1; }, 8s));
  devices_.clear();
  StopUpLoad();
  StopUpLoad();

  {
    std::lock_guard lock(Callbacks().mu);
    Callbacks().states.clear();
  }
  ASSERT_EQ(StartUpLoad(port), 1);
  SetUpLoadProc(OnLogin, OnState, OnData);
  std::this_thread::sleep_for(2500ms);  // one scan: nobody to report
  EXPECT_TRUE(Callbacks().StatesOf(SerialText16(DeviceConfig(port, false, 1).serial)).empty());
  PushDevice& again = AddDevice(port, false, 1);
  ASSERT_TRUE(LoggedIn(again));
  ASSERT_TRUE(Callbacks().WaitFor([] { return !Callbacks().states.empty(); }, 5s));
  std::lock_guard lock(Callbacks().mu);
  EXPECT_EQ(Callbacks().states.front().records, 0);  // counted afresh
}

}  // namespace
}  // namespace qv::upload
