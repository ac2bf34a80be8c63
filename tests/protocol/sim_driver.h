// A driver made through QVDriver03's export, bound to a transport that talks to the simulated
// device over loopback UDP or a pseudo-terminal, with its own log and settings folders.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "comm_fixture.h"
#include "common/hex.h"
#include "protocol/iqvprotocol.h"
#include "sim/aeproto/device.h"
#include "sim/carrier.h"

namespace qv::testing {

enum class Link { kUdp, kPty };

inline const char* LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::kUdp ? "Udp" : "Pty";
}

class SimDriver {
 public:
  explicit SimDriver(Link link = Link::kUdp) {
    char dir_template[] = "/tmp/qv_simdriver_XXXXXX";
    if (mkdtemp(dir_template) == nullptr) {
      ADD_FAILURE() << "no temp folder";
      return;
    }
    dir_ = dir_template;
    setenv("QV_PATHS_LOGDIR", dir_.c_str(), 1);
    setenv("QV_SETTINGS_DIR", dir_.c_str(), 1);

    sim::ae::InstallFamilies(device_);
    TConnectParams params{};
    if (link == Link::kUdp) {
      auto udp = std::make_unique<sim::UdpCarrier>(device_);
      if (!udp->Start()) ADD_FAILURE() << "UDP carrier did not start";
      params = UdpParams(udp->port());
      carrier_ = std::move(udp);
    } else {
      auto pty = std::make_unique<sim::PtyCarrier>(device_);
      if (!pty->Start()) ADD_FAILURE() << "pseudo-terminal carrier did not start";
      MapComPort(9, pty->slave_path());
      params = SerialParams(9, 115200);
      carrier_ = std::move(pty);
    }
    comm_ = MakeComm();
    EXPECT_EQ(comm_->Open(params), 0);
    IQVProtocol* p = nullptr;
    CreateIQVProtocol(&p);
    driver_ = ComPtr<IQVProtocol>(p);
    driver_->SetCommClass(comm_.get(), params);
    driver_->SetClockID(1);
  }

  ~SimDriver() {
    if (comm_) comm_->Close();
    if (carrier_) carrier_->Stop();
    unsetenv("QV_SETTINGS_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  SimDriver(const SimDriver&) = delete;
  SimDriver& operator=(const SimDriver&) = delete;

  IQVProtocol& driver() { return *driver_.get(); }
  sim::ae::Device& device() { return device_; }
  sim::Carrier& carrier() { return *carrier_; }
  const std::filesystem::path& dir() const { return dir_; }

  // The data of the last request the device received (empty when none came).
  Bytes LastSent() const {
    const auto requests = device_.requests();
    return requests.empty() ? Bytes{} : requests.back().data;
  }
  size_t RequestCount() const { return device_.requests().size(); }

  // The device answers the next request with `data` in a well-formed reply frame for `command`
  // (the driver is re-addressed first, so the request carries sequence 0).
  void ReplyOnce(uint16_t command, const Bytes& data) {
    driver_->SetClockID(1);
    const uint8_t address[] = {0x01};
    device_.ReplyRawOnce(BuildFrame(0, address, command, data));
  }

  // Writes qvsuite.ini in the settings folder.
  void WriteSettingsFile(const std::string& text) const {
    std::ofstream(dir_ / "qvsuite.ini", std::ios::binary | std::ios::trunc) << text;
  }

  std::vector<std::string> LogLines() const {
    std::ifstream in(dir_ / "COMM_Error.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path dir_;
  sim::ae::Device device_;
  std::unique_ptr<sim::Carrier> carrier_;
  ComPtr<ICommClass> comm_;
  ComPtr<IQVProtocol> driver_;
};

// Test values made at run time, so no key or password stands in the sources.
class TestSecrets {
 public:
  explicit TestSecrets(uint32_t seed) : rng_(seed) {}
  // `n` letters and digits.
  std::string Text(size_t n) { return Pick("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", n); }
  // `digits` hex digits in mixed case.
  std::string Hex(size_t digits) { return Pick("0123456789ABCDEFabcdef", digits); }

 private:
  std::string Pick(std::string_view alphabet, size_t n) {
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(alphabet[pick(rng_)]);
    return s;
  }

  std::mt19937 rng_;
};

// The bytes of a hex text's digit pairs (an odd last digit left out).
inline Bytes HexBytes(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(HexPairValue(hex[i], hex[i + 1])));
  return out;
}

}  // namespace qv::testing
