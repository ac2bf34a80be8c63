// The end-to-end control tests' device: a simulated current-protocol device on loopback UDP, the
// only entry (Dev_id 1) of the in-process device server's table, and a connection of the test's
// own to that server, which sets the device up and closes the driver at the end. On demand the
// device goes silent for good once it has answered a number of requests of one command.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/device_server.h"
#include "devserver/device_server.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/carrier.h"

namespace qv::test {

// Between the carrier and the device: passes every request on until the device has answered
// `answers` requests of `command` (at least one); from then on nothing reaches the device and
// nothing answers.
class SilencingGate final : public sim::Responder {
 public:
  explicit SilencingGate(sim::ae::Device& device) : device_(device) {}
  void SilenceAfter(uint16_t command, int answers) {
    command_ = command;
    left_ = answers;
    armed_ = true;
  }
  bool silent() const { return silent_; }

  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override {
    if (silent_) return {};
    if (armed_) {
      size_t consumed = 0;
      const auto request = sim::ae::TakeReversedFrame(bytes, &consumed);
      if (request && request->command == command_ && --left_ <= 0) silent_ = true;  // after this answer
    }
    return device_.Feed(bytes, datagram);
  }
  void Spoil(sim::Fault fault, Bytes& reply) override { device_.Spoil(fault, reply); }

 private:
  sim::ae::Device& device_;
  std::atomic<bool> armed_ = false;
  std::atomic<bool> silent_ = false;
  uint16_t command_ = 0;
  int left_ = 0;
};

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
    carrier_ = std::make_unique<sim::UdpCarrier>(gate_);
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
  sim::ae::Device& device() { return device_; }
  // The device answers `answers` more requests of `command`, then nothing at all.
  void SilenceAfter(uint16_t command, int answers) { gate_.SilenceAfter(command, answers); }

 private:
  sim::ae::Device device_;
  SilencingGate gate_{device_};
  std::unique_ptr<sim::UdpCarrier> carrier_;
  std::shared_ptr<controls::IDeviceServer> connection_;
};

}  // namespace qv::test
