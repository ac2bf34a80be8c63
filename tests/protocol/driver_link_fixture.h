// The driver through its export against the simulated device over a real link (loopback UDP or
// a pseudo-terminal), with helpers to script one reply and to look at what the device received.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "comm_fixture.h"
#include "protocol/iqvprotocol.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace qv::testing {

enum class Link { kUdp, kPty };

inline std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::kUdp ? "Udp" : "Pty";
}

class DriverLink : public ::testing::TestWithParam<Link> {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/qv_access_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    log_dir_ = dir_template;
    setenv("QV_PATHS_LOGDIR", log_dir_.c_str(), 1);
    sim::ae::InstallFamilies(device_);
    if (GetParam() == Link::kUdp) {
      auto udp = std::make_unique<sim::UdpCarrier>(device_);
      ASSERT_TRUE(udp->Start());
      params_ = UdpParams(udp->port());
      carrier_ = std::move(udp);
    } else {
      auto pty = std::make_unique<sim::PtyCarrier>(device_);
      ASSERT_TRUE(pty->Start());
      MapComPort(8, pty->slave_path());
      params_ = SerialParams(8, 115200);
      carrier_ = std::move(pty);
    }
    ASSERT_EQ(comm_->Open(params_), 0);
    IQVProtocol* p = nullptr;
    CreateIQVProtocol(&p);
    driver_ = ComPtr<IQVProtocol>(p);
    ASSERT_TRUE(driver_);
    driver_->SetCommClass(comm_.get(), params_);
    driver_->SetClockID(1);
  }

  void TearDown() override {
    driver_ = ComPtr<IQVProtocol>();
    if (comm_) comm_->Close();
    if (carrier_) carrier_->Stop();
    std::error_code ec;
    std::filesystem::remove_all(log_dir_, ec);
  }

  // The next request is answered with a well-formed frame carrying `data` (the counter is
  // restarted so the scripted frame's sequence number 0 matches).
  void ReplyOnce(uint16_t command, const Bytes& data) {
    driver_->SetClockID(1);
    const uint8_t address[] = {0x01};
    device_.ReplyRawOnce(BuildFrame(0, address, command, data));
  }

  // Data of the last request the device received (empty when none).
  Bytes LastSent() const {
    const auto requests = device_.requests();
    return requests.empty() ? Bytes{} : requests.back().data;
  }
  uint16_t LastCommand() const {
    const auto requests = device_.requests();
    return requests.empty() ? 0 : requests.back().command;
  }
  size_t RequestCount() const { return device_.requests().size(); }

  template <class Store, class F>
  auto WithStore(F&& f) {
    return device_.With<Store>(std::forward<F>(f));
  }

  // A datagram link hands over replies of at most 1024 bytes; a serial link collects up to 2048.
  bool CarriesLongReplies(size_t data_length) const { return GetParam() == Link::kPty || data_length + 9 <= 1024; }

  int32_t TimeoutResult() const { return GetParam() == Link::kUdp ? 10060 : 7; }

  std::string log_dir_;
  sim::ae::Device device_;
  std::unique_ptr<sim::Carrier> carrier_;
  TConnectParams params_{};
  ComPtr<ICommClass> comm_ = MakeComm();
  ComPtr<IQVProtocol> driver_;
};

}  // namespace qv::testing
