// What a TCP peer can hold without logging in, and what a peer that does not read its replies
// can do to the others: connection caps, the login and silence time-outs, bounded send queues.
// Real loopback sockets; the good devices are the simulated pushing devices.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/qvframe.h"
#include "manager_fixture.h"
#include "platform/fd.h"
#include "platform/io_wait.h"
#include "platform/tcp.h"
#include "platform/udp.h"

namespace qv::upload {
namespace {

using namespace std::chrono_literals;
using sim::upload::PushDevice;
using sim::upload::SampleRecord;
using testing::CallbackLog;
using testing::Callbacks;
using testing::DeviceConfig;
using testing::Eventually;
using testing::LoopbackSettings;
using testing::OnData;
using testing::OnLogin;
using testing::OnState;
using testing::RecordingQueue;

const uint32_t kLoopback = *platform::ParseIpv4("127.0.0.1");

Bytes Frame(uint8_t sequence, uint16_t command, ByteView data = {}) {
  const uint8_t address[] = {0x12};
  return BuildFrame(sequence & 0x0F, address, command, data);
}

// A login of serial 0xEE ... n (device number n), as a device sends it.
Bytes LoginFrame(uint8_t n) {
  Bytes data(16, 0);
  data[7] = n;
  const uint8_t serial[8] = {0xEE, 0xEE, 0, 0, 0, 0, 0, n};
  std::memcpy(data.data() + 8, serial, sizeof serial);
  return Frame(0, kCmdLogin, data);
}

// A bare TCP peer from a 127.x address of its own choosing.
struct RawPeer {
  platform::UniqueFd fd{platform::OpenTcpSocket()};
  bool connected = false;

  RawPeer(uint16_t port, const std::string& source, int receive_buffer = 0) {
    if (receive_buffer > 0) platform::SetReceiveBufferSize(fd.get(), receive_buffer);
    connected = platform::BindLocal(fd.get(), {*platform::ParseIpv4(source.c_str()), 0}) &&
                platform::ConnectTcp(fd.get(), {kLoopback, port}, 2000);
  }
  // Puts `bytes` on the line without waiting; false once the server has ended the connection.
  bool Offer(const Bytes& bytes) {
    return platform::SendNow(fd.get(), bytes.data(), bytes.size()).status != platform::IoStatus::kFailed;
  }
  // Reads and discards until the server ends the connection; false when it did not in time.
  bool ClosedByServer(std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t b[512];
    while (std::chrono::steady_clock::now() < deadline) {
      if (platform::WaitReadable(fd.get(), 20) != platform::WaitResult::kReady) continue;
      const auto r = platform::ReceiveNow(fd.get(), b, sizeof b);
      if (r.status == platform::IoStatus::kClosed || r.status == platform::IoStatus::kFailed) return true;
    }
    return false;
  }
};

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- the listener's caps ----

class TcpCapTest : public ::testing::Test {
 protected:
  static TcpLimits Limits() {
    TcpLimits l;
    l.max_connections = 6;
    l.max_per_address = 3;
    return l;
  }
  LoopbackSettings settings;
  RecordingQueue queue;
  TServerSocketTCP tcp{queue, Limits()};
  std::vector<std::unique_ptr<RawPeer>> peers;

  void SetUp() override { ASSERT_EQ(tcp.Start(0), 0); }

  // Connects from `source`; the listener has taken (or turned away) the connection on return.
  // (A refused connection may see its reset before the connect call returns.)
  RawPeer& Connect(const std::string& source) {
    const auto& c = tcp.counters();
    const auto settled = [&] {
      return tcp.connection_count() + c.refused_total + c.refused_per_address + c.displaced_unauthenticated;
    };
    const uint64_t before = settled();
    peers.push_back(std::make_unique<RawPeer>(tcp.port(), source));
    EXPECT_TRUE(Eventually([&] { return settled() > before; }));
    return *peers.back();
  }
  // The id the listener posts with frames of `peer`.
  int32_t IdOf(RawPeer& peer, uint8_t n) {
    const size_t before = queue.size();
    peer.Offer(Frame(n, kCmdDateTime));
    EXPECT_TRUE(queue.WaitForCount(before + 1));
    return queue.items().back().socket;
  }
};

TEST_F(TcpCapTest, PerAddressAndTotalCaps) {
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Connect("127.0.5.1").connected);
  EXPECT_EQ(tcp.connection_count(), 3u);
  // A fourth from the same address is refused; another address still gets in.
  RawPeer& fourth = Connect("127.0.5.1");
  EXPECT_TRUE(fourth.ClosedByServer());
  EXPECT_EQ(tcp.counters().refused_per_address.load(), 1u);
  for (int i = 0; i < 3; ++i) Connect("127.0.5.2");
  EXPECT_EQ(tcp.connection_count(), 6u);

  // Full of connections that never logged in: the oldest gives way to a newcomer.
  Connect("127.0.5.3");
  EXPECT_EQ(tcp.connection_count(), 6u);
  EXPECT_EQ(tcp.counters().displaced_unauthenticated.load(), 1u);
  EXPECT_TRUE(peers[0]->ClosedByServer());

  // Once every connection has logged in, a newcomer is refused.
  uint8_t n = 0;
  for (auto& p : peers) {
    if (p.get() == peers[0].get() || p.get() == &fourth) continue;
    SerialText serial{};
    std::snprintf(serial.data(), serial.size(), "00000000000000%02x", ++n);
    tcp.BindSerial(IdOf(*p, n), serial);
  }
  RawPeer& late = Connect("127.0.5.4");
  EXPECT_TRUE(late.ClosedByServer());
  EXPECT_EQ(tcp.counters().refused_total.load(), 1u);
  EXPECT_EQ(tcp.connection_count(), 6u);
}

TEST_F(TcpCapTest, RefusalsAreLoggedAtABoundedRate) {
  for (int i = 0; i < 3; ++i) Connect("127.0.5.1");
  constexpr int kRefused = 250;
  for (int i = 0; i < kRefused; ++i) {
    RawPeer& p = Connect("127.0.5.1");
    ASSERT_TRUE(p.ClosedByServer());
    peers.pop_back();
  }
  EXPECT_EQ(tcp.counters().refused_per_address.load(), static_cast<uint64_t>(kRefused));
  const std::string log = settings.ErrorLog();
  EXPECT_EQ(CountOf(log, "refused: 3 connections from that address"), 100u);
  EXPECT_NE(log.find("100 so far"), std::string::npos);
}

// ---- a peer that stops reading its replies ----

// Replies wait for a peer that reads none of them (2 KiB receive buffer). Once none of them has
// gone out for the send-stall time (10 s from the settings; 300 ms here, with a send queue that
// cannot overflow first) the peer is dropped, counted and logged once.
TEST(TcpSendStall, PeerThatStopsReadingIsDroppedAndLogged) {
  EXPECT_EQ(TcpLimitSettings().send_stall, std::chrono::milliseconds(10000));
  LoopbackSettings settings;
  RecordingQueue queue;
  TcpLimits limits;
  limits.send_stall = 300ms;
  limits.send_queue_bytes = 16 << 20;
  TServerSocketTCP tcp(queue, limits);
  ASSERT_EQ(tcp.Start(0), 0);
  RawPeer deaf(tcp.port(), "127.0.10.1", 2048);
  ASSERT_TRUE(deaf.connected);
  // Its first frame reached the listener: the connection is known from here.
  deaf.Offer(Frame(1, kCmdDateTime));
  ASSERT_TRUE(queue.WaitForCount(1));
  const auto local = platform::LocalEndpoint(deaf.fd.get());
  ASSERT_TRUE(local.has_value());
  // 4 MiB of replies: far more than the sockets between hold, so the rest waits in the queue. On a
  // slow machine the stall can drop the peer while they are still being queued; from then on a
  // reply is refused.
  const Bytes reply(1024, 0x5A);
  int queued = 0;
  while (queued < 4096 && tcp.SendTo("127.0.10.1", local->port, reply) == 0) ++queued;
  ASSERT_GT(queued, 0);

  ASSERT_TRUE(Eventually([&] { return tcp.counters().send_stalls.load() == 1; }));
  EXPECT_EQ(tcp.connection_count(), 0u);
  EXPECT_EQ(tcp.counters().send_overflows.load(), 0u);
  EXPECT_EQ(tcp.counters().silence_timeouts.load() + tcp.counters().login_timeouts.load(), 0u);
  EXPECT_LT(tcp.SendTo("127.0.10.1", local->port, reply), 0);  // gone: nothing more waits for it
  EXPECT_TRUE(deaf.ClosedByServer());
  EXPECT_TRUE(Eventually([&] {
    return CountOf(settings.ErrorLog(), "closed: replies not read (send stalled)") == 1;
  }));
}

// ---- the manager with misbehaving TCP peers ----

class TcpPeerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    devices.clear();
    if (manager) manager->Stop();
  }
  void StartManager(ManagerTiming timing) {
    manager = std::make_unique<TServerManager>(timing, AdmissionRules{});
    ASSERT_EQ(manager->StartUdp(0), 0);
    ASSERT_EQ(manager->StartTcp(0), 0);
    manager->SetCallbacks(OnLogin, OnState, OnData);
  }
  PushDevice& AddDevice(bool tcp, uint8_t n, size_t records) {
    devices.push_back(std::make_unique<PushDevice>(
        DeviceConfig(tcp ? manager->tcp_port() : manager->udp_port(), tcp, n)));
    for (size_t r = 0; r < records; ++r) devices.back()->AddRecord(SampleRecord(static_cast<uint32_t>(r)));
    EXPECT_TRUE(devices.back()->Start());
    return *devices.back();
  }
  static bool AllAcknowledged(PushDevice& d, size_t records, std::chrono::milliseconds timeout = 60s) {
    return d.WaitFor([&](const auto& s) { return s.records_acknowledged >= records; }, timeout);
  }

  LoopbackSettings settings;
  std::unique_ptr<TServerManager> manager;
  std::vector<std::unique_ptr<PushDevice>> devices;
};

// A peer that logs in, never reads a reply (2 KiB receive buffer) and floods heartbeats,
// reconnecting whenever it is closed, while a good UDP device uploads.
TEST_F(TcpPeerTest, NeverReadingPeerDoesNotStopOthersUploads) {
  StartManager(testing::FastTiming());
  std::atomic<bool> flooding{true};
  std::atomic<size_t> connections{0};
  std::thread flood([&] {
    while (flooding) {
      RawPeer deaf(manager->tcp_port(), "127.0.6.1", 2048);
      if (!deaf.connected) continue;
      ++connections;
      deaf.Offer(LoginFrame(1));
      Bytes burst;
      for (uint8_t s = 0; s < 64; ++s) {
        const Bytes f = Frame(s, kCmdDateTime);
        burst.insert(burst.end(), f.begin(), f.end());
      }
      while (flooding && deaf.Offer(burst)) platform::WaitWritable(deaf.fd.get(), 5);
    }
  });
  constexpr size_t kRecords = 200;
  PushDevice& good = AddDevice(false, 1, kRecords);
  const bool uploaded = AllAcknowledged(good, kRecords);
  // The deaf peer was dropped for its unread replies at least once meanwhile (or is by now).
  const bool dropped = Eventually([&] { return settings.ErrorLog().find("replies not read") != std::string::npos; }, 30s);
  flooding = false;
  flood.join();
  EXPECT_TRUE(uploaded) << good.state().records_acknowledged << " of " << kRecords << " acknowledged";
  EXPECT_TRUE(dropped);
  EXPECT_GE(connections.load(), 1u);
}

// Connections past the per-address cap are refused, and at the total cap strangers that never
// logged in give way, while a good device still connects and uploads.
TEST_F(TcpPeerTest, GoodDeviceConnectsPastStrangersAtTheCaps) {
  ::setenv("QV_UPLOAD_MAXTCPCONNECTIONS", "20", 1);
  ::setenv("QV_UPLOAD_MAXTCPPERADDRESS", "5", 1);
  StartManager(testing::FastTiming());
  ::unsetenv("QV_UPLOAD_MAXTCPCONNECTIONS");
  ::unsetenv("QV_UPLOAD_MAXTCPPERADDRESS");
  std::vector<std::unique_ptr<RawPeer>> strangers;
  size_t refused = 0;
  for (int a = 1; a <= 5; ++a) {
    for (int i = 0; i < 7; ++i) {
      strangers.push_back(std::make_unique<RawPeer>(manager->tcp_port(), "127.0.7." + std::to_string(a)));
      if (i < 5) {
        ASSERT_TRUE(strangers.back()->connected);
      }
    }
  }
  for (size_t i = 0; i < strangers.size(); ++i) {
    if (i % 7 >= 5 && strangers[i]->ClosedByServer()) ++refused;  // the 6th and 7th of each address
  }
  EXPECT_EQ(refused, 10u);
  constexpr size_t kRecords = 40;
  PushDevice& good = AddDevice(true, 2, kRecords);
  EXPECT_TRUE(AllAcknowledged(good, kRecords, 20s)) << good.state().records_acknowledged;
  EXPECT_FALSE(good.state().connection_closed);
}

// A thousand connections that never send a byte (and never log in, within the protocol's 30 s)
// do not stop the uploads of good devices on either transport, nor a good device connecting
// after them.
TEST_F(TcpPeerTest, ThousandIdleConnectionsDoNotStopUploads) {
  constexpr size_t kIdle = 1000;
  // Both ends of every connection live in this process.
  if (platform::RaiseDescriptorLimit(4096) < static_cast<int>(2 * kIdle + 300)) GTEST_SKIP() << "descriptor limit";
  StartManager(testing::FastTiming());
  constexpr size_t kRecords = 100;
  PushDevice& early_tcp = AddDevice(true, 1, kRecords);
  PushDevice& udp = AddDevice(false, 2, kRecords);
  ASSERT_TRUE(early_tcp.WaitFor([](const auto& s) { return s.logged_in; }, 10s));
  std::vector<std::unique_ptr<RawPeer>> idle;
  for (size_t i = 0; i < kIdle; ++i) {
    // 50 addresses, 20 connections each: under the per-address cap.
    idle.push_back(std::make_unique<RawPeer>(manager->tcp_port(), "127.0.8." + std::to_string(1 + i % 50)));
    ASSERT_TRUE(idle.back()->connected) << i;
  }
  PushDevice& late_tcp = AddDevice(true, 3, kRecords);
  EXPECT_TRUE(AllAcknowledged(early_tcp, kRecords));
  EXPECT_TRUE(AllAcknowledged(udp, kRecords));
  EXPECT_TRUE(AllAcknowledged(late_tcp, kRecords));
  EXPECT_FALSE(early_tcp.state().connection_closed);
  EXPECT_FALSE(late_tcp.state().connection_closed);
}

// On the shrunk time scale (30 s login wait as 600 ms, 60 s offline time as 1.2 s): a connection
// that never logs in is closed; a device that logged in keeps its connection while it talks, and
// loses it once silent for twice the offline time.
TEST_F(TcpPeerTest, LoginWaitAndSilenceCloseConnections) {
  auto timing = testing::FastTiming();
  timing.tcp_login_wait = 600ms;
  StartManager(timing);
  PushDevice& talking = AddDevice(true, 1, 0);
  PushDevice& falls_silent = AddDevice(true, 2, 0);
  ASSERT_TRUE(talking.WaitFor([](const auto& s) { return s.logged_in; }, 10s));
  ASSERT_TRUE(falls_silent.WaitFor([](const auto& s) { return s.logged_in; }, 10s));

  RawPeer stranger(manager->tcp_port(), "127.0.9.1");
  ASSERT_TRUE(stranger.connected);
  stranger.Offer(Frame(1, kCmdDateTime));  // answered (unknown device), but no login
  EXPECT_TRUE(stranger.ClosedByServer());
  // The line is written just after the close.
  EXPECT_TRUE(Eventually([&] { return settings.ErrorLog().find("closed: no login in time") != std::string::npos; }));

  auto faults = falls_silent.faults();
  faults.silent = true;
  falls_silent.SetFaults(faults);
  EXPECT_TRUE(falls_silent.WaitFor([](const auto& s) { return s.connection_closed; }, 20s));
  EXPECT_TRUE(Eventually([&] { return settings.ErrorLog().find("closed: silent past the offline time") != std::string::npos; }));
  EXPECT_FALSE(talking.state().connection_closed);
}

}  // namespace
}  // namespace qv::upload
