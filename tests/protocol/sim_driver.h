// A driver made through CreateIQVProtocol, bound to a transport that talks to the simulated
// current-protocol device over loopback UDP or a pseudo-terminal, with its own log and settings
// folders. SimDriver is the object; DriverOnSimDevice (one test per link) and
// DriverOnUdpSimDevice are the test fixtures built on it. The device answers on its carrier's
// thread.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "comm_fixture.h"
#include "common/hex.h"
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

class SimDriver {
 public:
  explicit SimDriver(Link link = Link::kUdp) { EXPECT_TRUE(Connect(link)); }
  ~SimDriver() { Disconnect(); }

  SimDriver(const SimDriver&) = delete;
  SimDriver& operator=(const SimDriver&) = delete;

  IQVProtocol& driver() { return *driver_.get(); }
  sim::ae::Device& device() { return device_; }
  sim::Carrier& carrier() { return *carrier_; }
  const std::filesystem::path& dir() const { return dir_; }
  Link link() const { return link_; }

  // The device answers `command` with these data bytes from now on.
  void Answer(uint16_t command, Bytes data) {
    device_.Handle(command, [data](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return data; });
  }
  // The device answers the next request with `data` in a well-formed reply frame for `command`
  // (the driver is re-addressed first, so the request carries sequence 0).
  void ReplyOnce(uint16_t command, const Bytes& data) {
    driver_->SetClockID(1);
    const uint8_t address[] = {0x01};
    device_.ReplyRawOnce(BuildFrame(0, address, command, data));
  }
  template <class Store, class F>
  auto With(F&& f) {
    return device_.With<Store>(std::forward<F>(f));
  }

  std::vector<sim::ae::Request> Requests() const { return device_.requests(); }
  size_t RequestCount() const { return device_.requests().size(); }
  // The data of the last request the device received (empty when none came), and its command
  // (0 when none came).
  Bytes LastSent() const {
    const auto requests = device_.requests();
    return requests.empty() ? Bytes{} : requests.back().data;
  }
  uint16_t LastCommand() const {
    const auto requests = device_.requests();
    return requests.empty() ? 0 : requests.back().command;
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

  // A datagram link hands over replies of at most 1024 bytes; a serial link collects up to 2048.
  bool CarriesLongReplies(size_t data_length) const { return link_ == Link::kPty || data_length + 9 <= 1024; }
  // What a call gives when the device stays silent on this link.
  int32_t TimeoutResult() const { return link_ == Link::kUdp ? 10060 : 7; }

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

 protected:
  // For the fixtures, which connect in SetUp.
  struct ConnectLater {};
  explicit SimDriver(ConnectLater) {}

  // Everything is set up even when a step fails (calls then fail with a result code); the
  // first failure is returned.
  ::testing::AssertionResult Connect(Link link) {
    link_ = link;
    char dir_template[] = "/tmp/qv_simdriver_XXXXXX";
    if (mkdtemp(dir_template) == nullptr) return ::testing::AssertionFailure() << "no temp folder";
    dir_ = dir_template;
    setenv("QV_PATHS_LOGDIR", dir_.c_str(), 1);
    setenv("QV_SETTINGS_DIR", dir_.c_str(), 1);

    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    sim::ae::InstallFamilies(device_);
    if (link == Link::kUdp) {
      auto udp = std::make_unique<sim::UdpCarrier>(device_);
      if (!udp->Start()) result = ::testing::AssertionFailure() << "UDP carrier did not start";
      params_ = UdpParams(udp->port());
      carrier_ = std::move(udp);
    } else {
      auto pty = std::make_unique<sim::PtyCarrier>(device_);
      if (!pty->Start()) result = ::testing::AssertionFailure() << "pseudo-terminal carrier did not start";
      MapComPort(9, pty->slave_path());
      params_ = SerialParams(9, 115200);
      carrier_ = std::move(pty);
    }
    comm_ = MakeComm();
    if (const int32_t opened = comm_->Open(params_); opened != 0 && result)
      result = ::testing::AssertionFailure() << "transport did not open: " << opened;
    driver_ = MakeDriver();
    if (!driver_) return ::testing::AssertionFailure() << "no driver object";
    driver_->SetCommClass(comm_.get(), params_);
    driver_->SetClockID(1);
    return result;
  }

  void Disconnect() {
    driver_ = ComPtr<IQVProtocol>();
    if (comm_) comm_->Close();
    comm_ = ComPtr<ICommClass>();
    if (carrier_) carrier_->Stop();
    carrier_.reset();
    if (dir_.empty()) return;
    unsetenv("QV_SETTINGS_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }

  Link link_ = Link::kUdp;
  std::filesystem::path dir_;
  sim::ae::Device device_;
  std::unique_ptr<sim::Carrier> carrier_;
  TConnectParams params_{};
  ComPtr<ICommClass> comm_;
  ComPtr<IQVProtocol> driver_;
};

// A SimDriver as a test fixture: on the test's link when the test takes one, else on UDP.
template <class TestBase>
class SimDriverFixture : public TestBase, public SimDriver {
 protected:
  SimDriverFixture() : SimDriver(ConnectLater{}) {}
  void SetUp() override { ASSERT_TRUE(Connect(LinkOfTest())); }
  void TearDown() override { Disconnect(); }

 private:
  static Link LinkOfTest() {
    if constexpr (std::is_base_of_v<::testing::WithParamInterface<Link>, TestBase>)
      return TestBase::GetParam();
    else
      return Link::kUdp;
  }
};

using DriverOnSimDevice = SimDriverFixture<::testing::TestWithParam<Link>>;
using DriverOnUdpSimDevice = SimDriverFixture<::testing::Test>;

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
