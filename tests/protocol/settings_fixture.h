// The driver through its export, bound to the simulated device over loopback UDP, for the
// settings families. Tests replace a command's answer with Answer() and read what the device
// received with Sent().
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "comm_fixture.h"
#include "protocol/iqvprotocol.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"
#include "sim/carrier.h"

namespace qv::testing {

class SettingsOverUdp : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ae::InstallFamilies(device_);
    carrier_ = std::make_unique<sim::UdpCarrier>(device_);
    ASSERT_TRUE(carrier_->Start());
    const TConnectParams params = UdpParams(carrier_->port());
    ASSERT_EQ(comm_->Open(params), 0);
    IQVProtocol* p = nullptr;
    CreateIQVProtocol(&p);
    driver_ = ComPtr<IQVProtocol>(p);
    ASSERT_TRUE(driver_);
    driver_->SetCommClass(comm_.get(), params);
    driver_->SetClockID(1);
  }
  void TearDown() override {
    if (comm_) comm_->Close();
    if (carrier_) carrier_->Stop();
  }

  // From now on the device answers `command` with `data`.
  void Answer(uint16_t command, Bytes data) {
    device_.Handle(command, [data](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return data; });
  }
  // Data of the last request the device received (empty when none arrived).
  Bytes Sent() const {
    const auto requests = device_.requests();
    return requests.empty() ? Bytes{} : requests.back().data;
  }
  uint16_t SentCommand() const {
    const auto requests = device_.requests();
    return requests.empty() ? 0 : requests.back().command;
  }
  size_t RequestCount() const { return device_.requests().size(); }

  sim::ae::Device device_;
  std::unique_ptr<sim::UdpCarrier> carrier_;
  ComPtr<ICommClass> comm_ = MakeComm();
  ComPtr<IQVProtocol> driver_;
};

}  // namespace qv::testing
