// A driver object bound to a transport link (loopback UDP or a pseudo-terminal) with the
// simulated current-protocol device answering on the other end (its log folder and settings
// folder a temporary one), for the exchange and command family tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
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

inline ComPtr<IQVProtocol> MakeDriver() {
  IQVProtocol* p = nullptr;
  CreateIQVProtocol(&p);
  return ComPtr<IQVProtocol>(p);
}

class DriverOnSimDevice : public ::testing::TestWithParam<Link> {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/qv_family_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    setenv("QV_PATHS_LOGDIR", dir_.c_str(), 1);
    setenv("QV_SETTINGS_DIR", dir_.c_str(), 1);

    sim::ae::InstallFamilies(device_);
    TConnectParams params{};
    if (GetParam() == Link::kUdp) {
      auto udp = std::make_unique<sim::UdpCarrier>(device_);
      ASSERT_TRUE(udp->Start());
      params = UdpParams(udp->port());
      carrier_ = std::move(udp);
    } else {
      auto pty = std::make_unique<sim::PtyCarrier>(device_);
      ASSERT_TRUE(pty->Start());
      MapComPort(7, pty->slave_path());
      params = SerialParams(7, 115200);
      carrier_ = std::move(pty);
    }
    params_ = params;
    ASSERT_EQ(comm_->Open(params_), 0);
    ASSERT_TRUE(driver_);
    driver_->SetCommClass(comm_.get(), params_);
    driver_->SetClockID(1);
  }

  void TearDown() override {
    if (comm_) comm_->Close();
    if (carrier_) carrier_->Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The device answers `command` with this data from now on.
  void AnswerWith(uint16_t command, Bytes data) {
    device_.Handle(command, [data](const sim::ae::Request&, sim::ae::Device&) { return std::optional<Bytes>(data); });
  }
  std::vector<sim::ae::Request> Requests() const { return device_.requests(); }
  // Data of the last request the device received (empty when none came).
  Bytes LastData() const {
    const auto r = device_.requests();
    return r.empty() ? Bytes{} : r.back().data;
  }
  uint16_t LastCommand() const {
    const auto r = device_.requests();
    return r.empty() ? 0 : r.back().command;
  }

  std::string dir_;
  sim::ae::Device device_;
  std::unique_ptr<sim::Carrier> carrier_;
  TConnectParams params_{};
  ComPtr<ICommClass> comm_ = MakeComm();
  ComPtr<IQVProtocol> driver_ = MakeDriver();
};

// n bytes of `value`.
inline Bytes Fill(size_t n, uint8_t value) { return Bytes(n, value); }

// `count` bytes of `b` from `from` (cut at its end).
inline Bytes Slice(const Bytes& b, size_t from, size_t count) {
  if (from >= b.size()) return {};
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
               b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), from + count)));
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace qv::testing
