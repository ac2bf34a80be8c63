// The device server in this process over simulated devices: a current-protocol device on UDP
// loopback (Dev_id 1), two old-protocol clocks on one pseudo-terminal line (Dev_id 2 and 3,
// addresses 1 and 2), a device that never answers (Dev_id 4) and a Dev_id the table does not
// hold (99). The settings (and so the data folder) are a temporary folder of the test.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QString>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controls/device_server.h"
#include "devserver/device_server.h"
#include "sim/aeproto/device.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace qv::devserver::testing {

using controls::CallResult;
using controls::IDeviceServer;

// A responder that takes every request and never answers.
class Silent : public sim::Responder {
 public:
  std::vector<Bytes> Feed(ByteView, bool) override { return {}; }
  void Spoil(sim::Fault, Bytes&) override {}
};

class ServerTest : public ::testing::Test {
 protected:
  static constexpr int32_t kCurrent = 1;
  static constexpr int32_t kOld = 3;
  static constexpr int32_t kOldSecond = 2;
  static constexpr int32_t kSilent = 4;
  static constexpr int32_t kUnknown = 99;
  static constexpr int kLineCom = 41;

  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("qv_devserver_rows_" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    setenv("QV_SETTINGS_DIR", folder_.c_str(), 1);
    unsetenv("QV_FONTS_BYTEMASK");

    sim::ae::InstallFamilies(device_);
    udp_ = std::make_unique<sim::UdpCarrier>(device_);
    ASSERT_TRUE(udp_->Start());
    silent_udp_ = std::make_unique<sim::UdpCarrier>(silent_);
    ASSERT_TRUE(silent_udp_->Start());
    line_.Attach(1, first_clock_);
    line_.Attach(2, second_clock_);
    line_pty_ = std::make_unique<sim::PtyCarrier>(line_);
    ASSERT_TRUE(line_pty_->Start());
    setenv(("QV_SERIAL_COM" + std::to_string(kLineCom)).c_str(), line_pty_->slave_path().c_str(), 1);

    const std::filesystem::path table = folder_ / "devices.txt";
    std::ofstream(table) << "# Dev_id|name|link|clock id\r\n"
                         << "1|K63|udp 127.0.0.1 " << udp_->port() << "|1\r\n"
                         << "2|clock 1|com " << kLineCom << " 9600|1\r\n"
                         << "3|clock 2|com " << kLineCom << " 9600|2\r\n"
                         << "4|silent|udp 127.0.0.1 " << silent_udp_->port() << "|1\r\n";
    ASSERT_EQ(UseDeviceTable(table), DeviceListError::kNone);
    QString error;
    server_ = Connect(error);
    ASSERT_NE(server_, nullptr);
  }

  void TearDown() override {
    server_.reset();
    udp_->Stop();
    silent_udp_->Stop();
    line_pty_->Stop();
    unsetenv("QV_SETTINGS_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  IDeviceServer& server() { return *server_; }

  std::filesystem::path folder_;
  sim::ae::Device device_;
  Silent silent_;
  std::unique_ptr<sim::UdpCarrier> udp_, silent_udp_;
  sim::ascii::OldClock first_clock_{"Quorvanex008C1.20"};
  sim::ascii::OldClock second_clock_{"QV,K56C,Ver 1.30"};
  sim::ascii::MultiDropLine line_;
  std::unique_ptr<sim::PtyCarrier> line_pty_;
  std::shared_ptr<IDeviceServer> server_;
};

}  // namespace qv::devserver::testing
