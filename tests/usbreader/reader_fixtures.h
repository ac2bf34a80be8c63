// Readers for the serial-path and RF-SIM tests: a reader on a pseudo-terminal opened as a COM
// port, and the simulated USB reader (handle 9), both with the simulated RF-SIM card behind.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "platform/serial.h"
#include "serialreader/reader_commands.h"
#include "sim/carrier.h"
#include "sim/hid_reader.h"
#include "sim/rfsim.h"
#include "support/link_params.h"
#include "hid/reader_exports.h"
#include "hid/test_hooks.h"

namespace qv::testing {

inline Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

inline QVByteText Counted(const Bytes& b) { return QVByteText{b.data(), static_cast<int32_t>(b.size())}; }

// Shortens the readers' reply waits for exchanges that are meant to go unanswered.
class ShortWaits {
 public:
  explicit ShortWaits(uint32_t divisor = 10) { usb::test_hooks::SetTimeoutDivisor(divisor); }
  ~ShortWaits() { usb::test_hooks::SetTimeoutDivisor(1); }
};

// Points COM port `com` at the pseudo-terminal and opens it; the handle, or -1.
inline int OpenPtyAsCom(int com, const std::string& slave_path) {
  MapComPort(com, slave_path);
  return platform::OpenSerialPort(com);
}

enum class Path { kSerial, kUsb };

inline std::string PathName(const ::testing::TestParamInfo<Path>& info) {
  return info.param == Path::kSerial ? "Serial" : "Usb";
}

// The RF-SIM card behind a reader on the parameter's path.
class RfsimReaderTest : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (GetParam() == Path::kSerial) {
      ASSERT_TRUE(pty_.Start());
      handle_ = OpenPtyAsCom(kCom, pty_.slave_path());
      ASSERT_GE(handle_, 16);
    } else {
      sim::rfsim::AttachTo(card_, hid_);
      ASSERT_TRUE(OpenUSBDevice(bus_.AddReader(hid_).c_str()));
      handle_ = 9;
    }
  }
  void TearDown() override {
    if (handle_ >= 16) platform::CloseSerialPort(handle_);
    CloseUSBDevice();
    pty_.Stop();
  }
  // The next reply does not come.
  void Silence() {
    if (GetParam() == Path::kSerial)
      pty_.Arm(sim::Fault::kSilence);
    else
      hid_.FailNext(sim::Fault::kSilence, 11);
  }
  std::vector<Bytes> Sent() const {
    std::vector<Bytes> out;
    for (const auto& r : card_.received()) out.push_back(r.framed);
    return out;
  }

  static constexpr int kCom = 11;
  sim::rfsim::Card card_;
  sim::rfsim::Reader reader_{card_};
  sim::PtyCarrier pty_{reader_};
  sim::SimHidReader hid_;
  sim::SimHidBus bus_;
  int32_t handle_ = -1;
};

}  // namespace qv::testing
