// A driver object bound to a transport that talks to the simulated current-protocol device over
// loopback UDP, for the command-family tests. The device answers on its carrier's thread.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "comm_fixture.h"
#include "protocol/iqvprotocol.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace qv::testing {

class SimDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/qv_commands_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    log_dir_ = dir_template;
    setenv("QV_PATHS_LOGDIR", log_dir_.c_str(), 1);
    sim::ae::InstallFamilies(device_);
    ASSERT_TRUE(carrier_.Start());
    const TConnectParams params = UdpParams(carrier_.port());
    ASSERT_EQ(comm_->Open(params), 0);
    IQVProtocol* p = nullptr;
    CreateIQVProtocol(&p);
    driver_ = ComPtr<IQVProtocol>(p);
    ASSERT_TRUE(driver_);
    driver_->SetCommClass(comm_.get(), params);
    driver_->SetClockID(1);
  }

  void TearDown() override {
    comm_->Close();
    carrier_.Stop();
    std::error_code ec;
    std::filesystem::remove_all(log_dir_, ec);
  }

  // The device answers `command` with these data bytes from now on.
  void Answer(uint16_t command, Bytes data) {
    device_.Handle(command, [data](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return data; });
  }
  // The data of every request the device received, in order, and their commands.
  std::vector<Bytes> Sent() const {
    std::vector<Bytes> out;
    for (const auto& r : device_.requests()) out.push_back(r.data);
    return out;
  }
  std::vector<uint16_t> Commands() const {
    std::vector<uint16_t> out;
    for (const auto& r : device_.requests()) out.push_back(r.command);
    return out;
  }
  template <class Store, class F>
  auto With(F&& f) {
    return device_.With<Store>(static_cast<F&&>(f));
  }

  std::string log_dir_;
  sim::ae::Device device_;
  sim::UdpCarrier carrier_{device_};
  ComPtr<ICommClass> comm_ = MakeComm();
  ComPtr<IQVProtocol> driver_;
};

}  // namespace qv::testing
