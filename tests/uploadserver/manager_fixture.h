// The server manager against simulated pushing devices over loopback: a recorder behind the
// host callbacks (plain C function pointers, as a host registers them), device configurations
// and a fixture that runs one manager with a shrunk time scale.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/upload/push_device.h"
#include "upload_fixture.h"
#include "uploadserver/server_manager.h"

namespace qv::upload::testing {

using namespace std::chrono_literals;

// What the callbacks saw, and what they do. One per process: the fixtures Reset it before and
// after each test, so the tests of one process see only their own callbacks.
struct CallbackLog {
  struct Login {
    int32_t device;
    std::string serial, address;
    int32_t port;
  };
  struct State {
    int32_t device;
    std::string serial;
    int32_t state, records;
  };
  struct Data {
    int32_t device;
    std::string serial;
    int32_t packet, count;
    std::vector<TDeviceRecord> records;
  };

  std::mutex mu;
  std::condition_variable cv;
  std::vector<Login> logins;
  std::vector<State> states;
  std::vector<Data> data;
  // Behaviour.
  std::atomic<int32_t> login_reply{10};
  std::atomic<bool> acknowledge{true};
  // Runs inside the callback of that kind (on the manager thread), once set (under `mu`).
  std::function<void()> on_login, on_state, on_data;
  void Set(std::function<void()>& slot, std::function<void()> f) {
    std::lock_guard lock(mu);
    slot = std::move(f);
  }
  // Drops every hook: a hook may hold a finished test's locals.
  void ClearHooks() {
    std::lock_guard lock(mu);
    on_login = on_state = on_data = nullptr;
  }
  // Forgets every record and puts the behaviour back as it starts: no hooks, login reply 10,
  // uploads acknowledged. Called when no server runs (nothing calls back meanwhile).
  void Reset() {
    std::lock_guard lock(mu);
    logins.clear();
    states.clear();
    data.clear();
    on_login = on_state = on_data = nullptr;
    login_reply = 10;
    acknowledge = true;
  }
  void Run(std::function<void()>& slot) {
    std::function<void()> f;
    {
      std::lock_guard lock(mu);
      f = slot;
    }
    if (f) f();
  }

  template <class Pred>
  bool WaitFor(Pred done, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, timeout, [&] { return done(); });
  }
  std::vector<State> StatesOf(const std::string& serial) {
    std::lock_guard lock(mu);
    std::vector<State> out;
    for (auto& s : states) {
      if (s.serial == serial) out.push_back(s);
    }
    return out;
  }
  size_t DataCount() {
    std::lock_guard lock(mu);
    return data.size();
  }
  size_t LoginCount() {
    std::lock_guard lock(mu);
    return logins.size();
  }
};

// Holds a callback on the manager thread until the test opens it (at most 5 s). Hooks share it
// by shared_ptr: the device may send again after the test body has ended.
struct CallbackGate {
  std::mutex mu;
  std::condition_variable cv;
  bool open = false;
  void Wait() {
    std::unique_lock lock(mu);
    cv.wait_for(lock, 5s, [&] { return open; });
  }
  void Open() {
    {
      std::lock_guard lock(mu);
      open = true;
    }
    cv.notify_all();
  }
};

inline CallbackLog& Callbacks() {
  static CallbackLog log;
  return log;
}

inline void OnLogin(int32_t device, const char* serial, const char* address, int32_t port, int32_t* reply) {
  auto& log = Callbacks();
  *reply = log.login_reply.load();
  {
    std::lock_guard lock(log.mu);
    log.logins.push_back({device, serial, address, port});
  }
  log.cv.notify_all();
  log.Run(log.on_login);
}

inline void OnState(int32_t device, const char* serial, int32_t state, int32_t records) {
  auto& log = Callbacks();
  {
    std::lock_guard lock(log.mu);
    log.states.push_back({device, serial, state, records});
  }
  log.cv.notify_all();
  log.Run(log.on_state);
}

inline void OnData(int32_t device, const char* serial, int32_t packet, int32_t count, const TDeviceRecordBlock* block,
                   uint8_t* acknowledge) {
  auto& log = Callbacks();
  *acknowledge = log.acknowledge.load() ? 1 : 0;
  {
    std::lock_guard lock(log.mu);
    log.data.push_back({device, serial, packet, count,
                        std::vector<TDeviceRecord>(block->Records, block->Records + std::clamp(count, 0, 16))});
  }
  log.cv.notify_all();
  log.Run(log.on_data);
}

// Tests that use the recorder without a manager of their own fixture: a clean recorder each.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { Callbacks().Reset(); }
  void TearDown() override { Callbacks().Reset(); }
};

// The protocol's timing divided by 50: a scan every 40 ms, offline after 1.2 s.
inline ManagerTiming FastTiming() {
  ManagerTiming t;
  t.scan_interval = 40ms;
  t.offline_after = 1200ms;
  t.list_ack_wait = 1000ms;
  return t;
}

inline std::string SerialText16(const std::array<uint8_t, 8>& serial) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : serial) {
    s += kHex[b >> 4];
    s += kHex[b & 0x0F];
  }
  return s;
}

// A device of the tests: address 0x12, the sample record format, list format "type, 4-byte
// card number" (7 bytes), quick heartbeats and resends.
inline sim::upload::PushDeviceConfig DeviceConfig(uint16_t port, bool tcp, uint8_t n) {
  sim::upload::PushDeviceConfig c;
  c.tcp = tcp;
  c.server_port = port;
  c.source_address = "127.0.3." + std::to_string(n);
  c.device_number = static_cast<uint16_t>(0x100 + n);
  c.serial = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, n};
  c.address = 0x12;
  c.record_format = sim::upload::SampleRecordFormat();
  c.record_size = sim::upload::kSampleRecordSize;
  c.list_format = {0x10, 0x84};
  c.list_record_size = 7;
  c.heartbeat_interval = 100ms;
  c.resend_interval = 150ms;
  return c;
}

// One manager on both transports with the fast timing and the recorder's callbacks.
class ManagerTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Callbacks().Reset();
    StartManager(AdmissionRules{});
  }
  void TearDown() override {
    devices_.clear();
    if (manager_) manager_->Stop();
    Callbacks().Reset();
  }

  void StartManager(AdmissionRules rules, ManagerTiming timing = FastTiming()) {
    devices_.clear();
    manager_.reset();
    manager_ = std::make_unique<TServerManager>(timing, std::move(rules));
    ASSERT_EQ(manager_->StartUdp(0), 0);
    ASSERT_EQ(manager_->StartTcp(0), 0);
    manager_->SetCallbacks(OnLogin, OnState, OnData);
  }

  bool tcp() const { return GetParam(); }
  uint16_t port() const { return tcp() ? manager_->tcp_port() : manager_->udp_port(); }

  sim::upload::PushDevice& AddDevice(sim::upload::PushDeviceConfig config) {
    devices_.push_back(std::make_unique<sim::upload::PushDevice>(std::move(config)));
    EXPECT_TRUE(devices_.back()->Start());
    return *devices_.back();
  }
  sim::upload::PushDevice& AddDevice(uint8_t n = 1) { return AddDevice(DeviceConfig(port(), tcp(), n)); }

  LoopbackSettings settings_;
  std::unique_ptr<TServerManager> manager_;
  std::vector<std::unique_ptr<sim::upload::PushDevice>> devices_;
};

}  // namespace qv::upload::testing
