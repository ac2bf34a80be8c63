// The end-to-end control tests' device: a simulated current-protocol device on loopback UDP, the
// only entry (Dev_id 1) of the in-process device server's table, and a connection of the test's
// own to that server, which sets the device up and closes the driver at the end.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "controls/device_server.h"
#include "devserver/device_server.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/carrier.h"

namespace qv::test {

class ServedDevice {
 public:
  // Starts the device and makes it the table (saved in `settings_folder`) under `name`. Call it
  // under ASSERT_NO_FATAL_FAILURE. `model` ("K57:9") and `version` ("4.20") replace the
  // simulator's own when given.
  void Start(const QString& settings_folder, const QString& name, std::string_view model = {},
             std::string_view version = {}) {
    sim::ae::InstallFamilies(device_);
    if (!model.empty()) {
      const auto type = sim::ae::ModelTypeCode(model);
      ASSERT_TRUE(type.has_value()) << model;
      device_.With<sim::ae::IdentityStore>([&](sim::ae::IdentityStore& id) { id.type = *type; });
    }
    if (!version.empty()) {
      const auto edition = sim::ae::VersionBytes(version);
      ASSERT_TRUE(edition.has_value()) << version;
      device_.With<sim::ae::IdentityStore>([&](sim::ae::IdentityStore& id) { id.edition = *edition; });
    }
    carrier_ = std::make_unique<sim::UdpCarrier>(device_);
    ASSERT_TRUE(carrier_->Start());
    devserver::DeviceList table;
    const auto link = devserver::DeviceLink::Parse("udp 127.0.0.1 " + std::to_string(carrier_->port()));
    ASSERT_TRUE(link.has_value());
    ASSERT_EQ(table.Add({1, name, *link, 1}), devserver::DeviceListError::kNone);
    const std::filesystem::path file = QDir(settings_folder).filePath("devices.txt").toStdString();
    ASSERT_EQ(table.Save(file), devserver::DeviceListError::kNone);
    ASSERT_EQ(devserver::UseDeviceTable(file), devserver::DeviceListError::kNone);
    QString error;
    connection_ = devserver::Connect(error);
    ASSERT_NE(connection_, nullptr) << error.toStdString();
  }
  // After the control under test is gone.
  void Stop() {
    if (connection_) connection_->DevControl().CloseDriver();
    connection_.reset();
    if (carrier_) carrier_->Stop();
  }

  // The device's UDP port (valid after Start).
  uint16_t port() const { return carrier_->port(); }
  // The test's own connection (valid after Start).
  controls::IDeviceServer& server() { return *connection_; }

 private:
  sim::ae::Device device_;
  std::unique_ptr<sim::UdpCarrier> carrier_;
  std::shared_ptr<controls::IDeviceServer> connection_;
};

}  // namespace qv::test
