// A driver object bound to the simulated ASCII device through a real transport: a serial port
// on a pseudo-terminal, or a UDP peer on loopback.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <memory>
#include <string>

#include "common/icommclass.h"
#include "old_protocol.h"
#include "oldprotocol/old_events.h"
#include "oldprotocol/old_timing.h"
#include "platform/log.h"
#include "sim/ascii/device.h"
#include "sim/carrier.h"
#include "support/link_params.h"

namespace qv::testing {

enum class Wire { kPty, kUdp };

inline const char* WireName(Wire w) { return w == Wire::kPty ? "Pty" : "Udp"; }

inline ComPtr<ICommClass> NewComm() {
  ICommClass* c = nullptr;
  CreateICommClass(&c);
  return ComPtr<ICommClass>(c);
}

// One simulated device, its carrier, a transport link to it and a driver bound to that link.
template <class DeviceT>
class BasicOldLink {
 public:
  template <class... DeviceArgs>
  explicit BasicOldLink(Wire wire, int com_port = 3, DeviceArgs&&... device_args)
      : device(std::forward<DeviceArgs>(device_args)...) {
    if (wire == Wire::kPty) {
      auto pty = std::make_unique<sim::PtyCarrier>(device);
      started = pty->Start();
      params = SerialParamsAt(com_port, pty->slave_path());
      carrier = std::move(pty);
    } else {
      auto udp = std::make_unique<sim::UdpCarrier>(device);
      started = udp->Start();
      params = UdpParams(udp->port());
      carrier = std::move(udp);
    }
    comm = NewComm();
    opened = started && comm->Open(params) == 0;
    handle = comm->GetDevHandle();
    driver = ComPtr<OldQVProtocol>(new GuardedOldQVProtocol());
    driver->SetCommClass(comm.get(), params);
  }
  ~BasicOldLink() {
    driver.reset();
    if (comm) comm->Close();
    carrier->Stop();
  }
  bool ready() const { return started && opened && handle > 0; }

  // Answers every command starting with `prefix` with `text` (terminator and check byte added).
  void Answer(const std::string& prefix, std::string text) {
    device.Handle(prefix, [text](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<std::string>(text); });
  }
  void AnswerRaw(const std::string& prefix, Bytes bytes) {
    device.HandleRaw(prefix, [bytes](const sim::ascii::Command&, sim::ascii::Device&) { return std::optional<Bytes>(bytes); });
  }
  int slot() const { return driver->FindSessionSlot(handle); }
  // Every byte the device received so far, in order.
  Bytes received() const {
    Bytes all;
    for (const Bytes& piece : carrier->received()) all.insert(all.end(), piece.begin(), piece.end());
    return all;
  }

  DeviceT device;
  std::unique_ptr<sim::Carrier> carrier;
  TConnectParams params{};
  ComPtr<ICommClass> comm;
  ComPtr<OldQVProtocol> driver;
  OldHandle handle = 0;
  bool started = false;
  bool opened = false;
};

using OldLink = BasicOldLink<sim::ascii::Device>;

// A device (one clock or a multi-drop line) behind COM port `com_port` on a pseudo-terminal,
// and a driver that opens the port itself: its transport has a serial record, nothing open.
class PortDriver {
 public:
  PortDriver(sim::Responder& device, int com_port) : com_port_(com_port), carrier_(device) {}
  ~PortDriver() {
    driver.reset();
    if (comm) comm->Close();
    carrier_.Stop();
  }
  // Starts the carrier and binds the driver; false when the pseudo-terminal could not be made.
  bool Start() {
    if (!carrier_.Start()) return false;
    SerialParamsAt(com_port_, carrier_.slave_path());
    comm = NewComm();
    TConnectParams params{};
    params.link_kind = kLinkSerial;
    driver->SetCommClass(comm.get(), params);
    return true;
  }

  ComPtr<ICommClass> comm;
  ComPtr<OldQVProtocol> driver{new GuardedOldQVProtocol()};

 private:
  int com_port_;
  sim::PtyCarrier carrier_;
};

// A command as it goes on the line: the text, the terminator and, on a link that verifies,
// the XOR of both.
inline Bytes OnWire(const std::string& text, bool verify) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back('!');
  if (verify) {
    uint8_t x = 0;
    for (uint8_t b : bytes) x ^= b;
    bytes.push_back(x);
  }
  return bytes;
}

inline bool EndsWith(const Bytes& all, const Bytes& tail) {
  return all.size() >= tail.size() && std::equal(tail.begin(), tail.end(), all.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

// Counts the driver's beeps of one frequency and length while installed as its error sink.
class BeepCounter : public IOldErrorSink {
 public:
  BeepCounter(uint32_t frequency_hz, uint32_t duration_ms) : frequency_hz_(frequency_hz), duration_ms_(duration_ms) {
    previous_ = SetOldErrorSink(this);
  }
  ~BeepCounter() { SetOldErrorSink(previous_); }
  void ShowMessage(const std::string&, const std::string&) override {}
  void Beep(uint32_t frequency_hz, uint32_t duration_ms) override {
    if (frequency_hz == frequency_hz_ && duration_ms == duration_ms_) ++beeps;
  }
  std::atomic<int> beeps{0};

 private:
  const uint32_t frequency_hz_;
  const uint32_t duration_ms_;
  IOldErrorSink* previous_ = nullptr;
};

// Today's download error log in the data folder `folder`; empty when there is none.
inline std::string TodaysErrorLog(const std::filesystem::path& folder) {
  const std::string day = platform::Timestamp().substr(0, 10);
  std::ifstream log(folder / "Documents" / ("ErrorRecord" + day + ".txt"), std::ios::binary);
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

// Shortens the device waits of the library for one test.
class TimeoutScale {
 public:
  explicit TimeoutScale(double scale) { SetOldTimeoutScaleForTests(scale); }
  ~TimeoutScale() { SetOldTimeoutScaleForTests(1.0); }
};

}  // namespace qv::testing
