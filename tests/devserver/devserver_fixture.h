// The device server over simulated devices on real links, with a device table naming them:
//
//   Dev_id 1  "Door"          a current-protocol device on loopback UDP, clock id 1
//   Dev_id 2  "Line clock 1"  an old-protocol clock at address 1 on a pseudo-terminal line
//   Dev_id 3  "Line clock 2"  an old-protocol clock at address 2 on the same line (one link)
//   Dev_id 4  "Silent"        a UDP port nobody answers on (opens, never answers the call)
//   Dev_id 5  "No port"       a COM port whose device path does not exist (never opens)
//   Dev_id 6  "Absent"        clock id 9 on the line, where no clock answers
//   Dev_id 99                 in no table
//
// Each test gets a fresh settings folder (and so data folder) holding its table file; the server
// object lives for the whole test program.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "controls/device_server.h"
#include "devserver/device_server.h"
#include "oldprotocol/old_timing.h"
#include "platform/udp.h"
#include "sim/aeproto/device.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace qv::devserver::testing {

using controls::CallResult;
using controls::IDeviceServer;

class DevServerTest : public ::testing::Test {
 protected:
  static constexpr int kMissingCom = 42;
  static constexpr int32_t kDoor = 1, kLine1 = 2, kLine2 = 3, kSilent = 4, kNoPort = 5, kAbsent = 6, kUnknown = 99;
  static constexpr const char* kLine1Identity = "Quorvanex008C1.20";
  static constexpr const char* kLine2Identity = "QV,K56C,Ver 1.30";

  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("qv_devserver_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
    setenv("QV_SETTINGS_DIR", folder_.c_str(), 1);
    unsetenv("QV_FONTS_BYTEMASK");
    SetOldTimeoutScaleForTests(0.2);
    sim::ae::InstallFamilies(door_);
    door_carrier_ = std::make_unique<sim::UdpCarrier>(door_);
    ASSERT_TRUE(door_carrier_->Start());
    clock1_.SetSingleList(true);  // first generation: one card list
    line_.Attach(1, clock1_);
    line_.Attach(2, clock2_);
    line_carrier_ = std::make_unique<sim::PtyCarrier>(line_);
    ASSERT_TRUE(line_carrier_->Start());
    setenv(("QV_SERIAL_COM" + std::to_string(line_com_)).c_str(), line_carrier_->slave_path().c_str(), 1);
    setenv(("QV_SERIAL_COM" + std::to_string(kMissingCom)).c_str(), "/nonexistent/qv-tty", 1);
    // A bound socket nobody reads: datagrams to it go unanswered.
    silent_ = platform::OpenUdpSocket();
    ASSERT_GE(silent_, 0);
    ASSERT_TRUE(platform::BindUdp(silent_, {*platform::ParseIpv4("127.0.0.1"), 0}));
    const auto silent_end = platform::LocalEndpoint(silent_);
    ASSERT_TRUE(silent_end.has_value());

    table_ = folder_ / "devices.txt";
    DeviceList list;
    const std::string udp = "udp 127.0.0.1 ";
    ASSERT_EQ(list.Add({kDoor, "Door", *DeviceLink::Parse(udp + std::to_string(door_carrier_->port())), 1}),
              DeviceListError::kNone);
    ASSERT_EQ(list.Add({kLine1, "Line clock 1", *DeviceLink::Parse(LineLink()), 1}), DeviceListError::kNone);
    ASSERT_EQ(list.Add({kLine2, "Line clock 2", *DeviceLink::Parse(LineLink()), 2}), DeviceListError::kNone);
    ASSERT_EQ(list.Add({kSilent, "Silent", *DeviceLink::Parse(udp + std::to_string(silent_end->port)), 1}),
              DeviceListError::kNone);
    ASSERT_EQ(list.Add({kNoPort, "No port", *DeviceLink::Parse("com " + std::to_string(kMissingCom) + " 9600"), 1}),
              DeviceListError::kNone);
    ASSERT_EQ(list.Add({kAbsent, "Absent", *DeviceLink::Parse(LineLink()), 9}), DeviceListError::kNone);
    ASSERT_EQ(list.Save(table_), DeviceListError::kNone);
    ASSERT_EQ(UseDeviceTable(table_), DeviceListError::kNone);
    QString error;
    server_ = Connect(error);
    ASSERT_NE(server_, nullptr);
  }

  void TearDown() override {
    if (server_) server_->DevControl().CloseDriver();
    server_.reset();
    door_carrier_->Stop();
    line_carrier_->Stop();
    if (silent_ >= 0) platform::CloseUdpSocket(silent_);
    SetOldTimeoutScaleForTests(1.0);
    unsetenv("QV_SETTINGS_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  IDeviceServer& server() { return *server_; }

  std::string LineLink() const { return "com " + std::to_string(line_com_) + " 9600"; }

  // The command texts the line heard, in order.
  std::vector<std::string> LineCommands() const {
    std::vector<std::string> texts;
    for (const auto& c : line_.commands()) texts.push_back(c.text);
    return texts;
  }

  // The line's COM port, set before SetUp: by default one above the ten ports the old driver
  // keeps link slots for, so its clocks are driven on the default slot.
  int line_com_ = 41;
  std::filesystem::path folder_;
  sim::ae::Device door_;
  std::unique_ptr<sim::UdpCarrier> door_carrier_;
  sim::ascii::OldClock clock1_{kLine1Identity};
  sim::ascii::OldClock clock2_{kLine2Identity};
  sim::ascii::MultiDropLine line_;
  std::unique_ptr<sim::PtyCarrier> line_carrier_;
  int silent_ = -1;
  std::filesystem::path table_;
  std::shared_ptr<IDeviceServer> server_;
};

}  // namespace qv::devserver::testing
