// The device server's rows in a table test: one current-protocol device on loopback UDP (Dev_id
// 1) and an old-protocol clock on a pseudo-terminal serial line (Dev_id 2, COM 31), both in a
// device table of their own, both held open by an OpenDevice bracket; Dev_id 99 is in no table.
// A case names the call, the code the current-protocol device gives and the requests it hears
// ("command" or "command: data"), a look at the outputs, and the codes for the old-protocol clock
// and the unknown Dev_id.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/device_server.h"
#include "devserver/device_server.h"
#include "oldprotocol/old_timing.h"
#include "sim/aeproto/device.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace qv::devserver::testing {

inline constexpr int32_t kCurrentDevice = 1;
inline constexpr int32_t kOldClock = 2;
inline constexpr int32_t kNoSuchDevice = 99;
inline constexpr int kOldLineCom = 31;

// What a case's call leaves in the caller's variables.
struct Outs {
  int32_t v[8] = {};
  QString text;
};

template <class Interface>
struct RowCase {
  const char* name;
  controls::CallResult (*call)(Interface&, int32_t dev_id, Outs&);
  int32_t current;                       // code on the current-protocol device
  std::vector<std::string> heard = {};   // its requests
  void (*check)(const Outs&) = nullptr;  // a look at the outputs of the current device's call
  int32_t old = kNotMapped;              // code on the old-protocol clock
  int32_t unknown = kUnknownDevice;      // code for a Dev_id in no table
  bool commands_only = false;            // `heard` names the commands without their data
};

class RowTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOldTimeoutScaleForTests(0.2);
    sim::ae::InstallFamilies(device_);
    udp_ = std::make_unique<sim::UdpCarrier>(device_);
    ASSERT_TRUE(udp_->Start());
    clock_ = std::make_unique<sim::ascii::OldClock>("Quorvanex008C1.20");
    line_.Attach(1, *clock_);
    pty_ = std::make_unique<sim::PtyCarrier>(line_);
    ASSERT_TRUE(pty_->Start());
    setenv(("QV_SERIAL_COM" + std::to_string(kOldLineCom)).c_str(), pty_->slave_path().c_str(), 1);

    table_ = std::filesystem::path(::testing::TempDir()) /
             (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_devices.txt");
    std::ofstream(table_) << "1|Device on UDP|udp 127.0.0.1 " << udp_->port() << "|1\r\n"
                          << "2|Old clock|com " << kOldLineCom << " 9600|1\r\n";
    ASSERT_EQ(UseDeviceTable(table_), DeviceListError::kNone);
    QString error;
    server_ = Connect(error);
    ASSERT_NE(server_, nullptr);
    // The rows run inside a bracket, as the setup control's pages do: the link is opened and the
    // device called once, so each case hears its own requests only.
    for (int32_t dev_id : {kCurrentDevice, kOldClock}) {
      int32_t model = 0, kind = 0;
      double version = 0;
      QString type;
      ASSERT_EQ(server_->DevControl().OpenDevice(dev_id, model, version, kind, type).code(), 0) << dev_id;
    }
    device_.ClearRequests();
  }
  void TearDown() override {
    server_->DevControl().CloseDriver();
    server_.reset();
    udp_->Stop();
    pty_->Stop();
    std::filesystem::remove(table_);
    SetOldTimeoutScaleForTests(1.0);
  }

  // The requests the device heard since the last look ("command" or "command: data"), and
  // forgets them.
  std::vector<std::string> Heard(bool commands_only = false) {
    std::vector<std::string> out;
    for (const auto& r : device_.requests()) {
      char text[16];
      std::snprintf(text, sizeof text, "%04X", r.command);
      std::string line = text;
      if (!commands_only && !r.data.empty()) {
        line += ":";
        for (uint8_t b : r.data) {
          std::snprintf(text, sizeof text, " %02X", b);
          line += text;
        }
      }
      out.push_back(line);
    }
    device_.ClearRequests();
    return out;
  }

  template <class Interface>
  void Run(Interface& rows, const std::vector<RowCase<Interface>>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Outs unknown;
      EXPECT_EQ(c.call(rows, kNoSuchDevice, unknown).code(), c.unknown);
      Heard();
      Outs outs;
      const controls::CallResult result = c.call(rows, kCurrentDevice, outs);
      EXPECT_FALSE(result.raised());
      EXPECT_EQ(result.code(), c.current);
      EXPECT_EQ(Heard(c.commands_only), c.heard);
      if (c.check) c.check(outs);
      Outs old;
      EXPECT_EQ(c.call(rows, kOldClock, old).code(), c.old);
      Heard();
    }
  }

  sim::ae::Device device_;
  std::unique_ptr<sim::UdpCarrier> udp_;
  std::unique_ptr<sim::ascii::OldClock> clock_;
  sim::ascii::MultiDropLine line_;
  std::unique_ptr<sim::PtyCarrier> pty_;
  std::filesystem::path table_;
  std::shared_ptr<controls::IDeviceServer> server_;
};

}  // namespace qv::devserver::testing
