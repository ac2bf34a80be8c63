// The device API in-process over simulated devices on real links: current-protocol devices on
// UDP loopback, a line of old-protocol clocks on a pseudo-terminal (given a COM port number
// through the settings), and a current-protocol device on a pseudo-terminal that answers one
// address only.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/handle_hex_text.h"
#include "controller_list.h"
#include "deviceapi/quorvanex.h"
#include "export_rows.h"
#include "name_list_codec.h"
#include "oldprotocol/old_timing.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/aeproto/namelist.h"
#include "sim/ascii/multidrop.h"
#include "sim/ascii/old_clock.h"
#include "sim/carrier.h"

namespace qv::testing {

// Bytes as upper-case hex pairs separated by blanks ("0A FF").
inline std::string HexOf(ByteView bytes) {
  std::string text = PublicFunc::BytesToHexText(bytes);
  if (!text.empty()) text.pop_back();
  return text;
}

// A current-protocol device that answers frames addressed to `address` only.
class AddressedDevice : public sim::Responder {
 public:
  explicit AddressedDevice(uint8_t address) : address_(address) { sim::ae::InstallFamilies(device); }
  std::vector<Bytes> Feed(ByteView bytes, bool datagram) override {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    std::vector<Bytes> replies;
    size_t consumed = 0;
    while (auto request = sim::ae::TakeReversedFrame(pending_, &consumed)) {
      const Bytes frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed));
      addresses_.push_back(request->address.empty() ? -1 : request->address.back());
      if (request->address == Bytes{address_}) {
        auto more = device.Feed(frame, datagram);
        replies.insert(replies.end(), more.begin(), more.end());
      }
    }
    if (pending_.size() > 4096) pending_.clear();  // text of another protocol
    return replies;
  }
  void Spoil(sim::Fault fault, Bytes& reply) override { device.Spoil(fault, reply); }
  // The last address byte of every frame heard, in order.
  std::vector<int> addresses() const { return addresses_; }

  sim::ae::Device device;

 private:
  const uint8_t address_;
  Bytes pending_;
  std::vector<int> addresses_;
};

inline std::string ComSetting(int com_port) { return "QV_SERIAL_COM" + std::to_string(com_port); }

class DeviceApiTest : public ::testing::Test {
 protected:
  static constexpr int kLineCom = 21;
  static constexpr int kAddressedCom = 22;

  void SetUp() override {
    SetOldTimeoutScaleForTests(0.2);
    for (auto& d : devices_) sim::ae::InstallFamilies(d);
    for (auto& d : devices_) {
      carriers_.push_back(std::make_unique<sim::UdpCarrier>(d));
      ASSERT_TRUE(carriers_.back()->Start());
    }
    clocks_.push_back(std::make_unique<sim::ascii::OldClock>("Quorvanex008C1.20"));
    clocks_.push_back(std::make_unique<sim::ascii::OldClock>("QV,K56C,Ver 1.30"));
    line_.Attach(1, *clocks_[0]);
    line_.Attach(2, *clocks_[1]);
    line_carrier_ = std::make_unique<sim::PtyCarrier>(line_);
    ASSERT_TRUE(line_carrier_->Start());
    setenv(ComSetting(kLineCom).c_str(), line_carrier_->slave_path().c_str(), 1);
    addressed_carrier_ = std::make_unique<sim::PtyCarrier>(addressed_);
    ASSERT_TRUE(addressed_carrier_->Start());
    setenv(ComSetting(kAddressedCom).c_str(), addressed_carrier_->slave_path().c_str(), 1);
  }
  void TearDown() override {
    deviceapi::Controllers().Clear();
    for (auto& c : carriers_) c->Stop();
    line_carrier_->Stop();
    addressed_carrier_->Stop();
    SetOldTimeoutScaleForTests(1.0);
  }

  uint16_t port(size_t i) const { return static_cast<sim::UdpCarrier&>(*carriers_[i]).port(); }
  int32_t OpenDevice(size_t i) { return OpenClientSocket("127.0.0.1", port(i)); }
  deviceapi::DriverController& ControllerOf(int32_t handle) {
    auto c = deviceapi::Controllers().FindByHandle(handle);
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // The command texts the line heard.
  std::vector<std::string> LineCommands() const {
    std::vector<std::string> texts;
    for (const auto& c : line_.commands()) texts.push_back(c.text);
    return texts;
  }
  // Each request device `i` heard since the last look, as "command" or "command: data" (the
  // command alone with RequestText::kCommand), and forgets them. With `expected`, waits up to a
  // second for that many first: a request the device does not answer may be logged after the
  // call returned.
  enum class RequestText { kCommandAndData, kCommand };
  std::vector<std::string> HeardRequests(size_t i = 0, size_t expected = 0,
                                         RequestText form = RequestText::kCommandAndData) {
    for (int n = 0; n < 100 && devices_[i].requests().size() < expected; ++n)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> out;
    for (const auto& r : devices_[i].requests()) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", r.command);
      const bool data = form == RequestText::kCommandAndData && !r.data.empty();
      out.push_back(data ? std::string(code) + ": " + HexOf(r.data) : std::string(code));
    }
    devices_[i].ClearRequests();
    return out;
  }
  // The command texts the line heard after the first `from`.
  std::vector<std::string> LineCommandsFrom(size_t from) const {
    const auto all = LineCommands();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }
  // Device `i` reports `model` and keeps name-list entries of `format`, each as long as the
  // format's fields together.
  void KeepNameLists(size_t i, int32_t model, const Bytes& format) {
    sim::ae::SetDeviceModel(devices_[i], model);
    devices_[i].With<sim::ae::NameListStore>([&](sim::ae::NameListStore& s) {
      s.format = format;
      size_t length = 0;
      for (uint8_t c : format) length += static_cast<size_t>(deviceapi::NameListFieldWidth(c));
      s.record_length = static_cast<uint8_t>(length);
      return 0;
    });
  }
  size_t Requests(size_t device, uint16_t command) const {
    size_t n = 0;
    for (const auto& r : devices_[device].requests()) n += r.command == command;
    return n;
  }

  sim::ae::Device devices_[2];
  std::vector<std::unique_ptr<sim::Carrier>> carriers_;
  std::vector<std::unique_ptr<sim::ascii::OldClock>> clocks_;
  sim::ascii::MultiDropLine line_;
  std::unique_ptr<sim::PtyCarrier> line_carrier_;
  AddressedDevice addressed_{12};
  std::unique_ptr<sim::PtyCarrier> addressed_carrier_;
};

// One current-protocol conversion of an export: replies the device gives where its own state is
// not the one wanted, commands it leaves unanswered, the call, its result, the requests heard
// ("command: data") and a look at the caller's variables (`Out`).
template <class Out>
struct ConversionCase {
  const char* name;
  std::vector<std::pair<uint16_t, Bytes>> replies;
  std::function<int32_t(int32_t handle, Out&)> call;
  int32_t result;
  std::vector<std::string> heard;
  std::function<void(const Out&)> check = [](const Out&) {};
  std::vector<uint16_t> silent = {};
};

// One row of an export table: the export's result for an unknown handle (handle 0 too, no device
// reached); the old-protocol clock's result and the commands its line hears; the current-protocol
// device's result and the requests it hears. A current-protocol device that hears no request
// gets no traffic at all, unless `old_link_text`: then the row sends its old-protocol command on
// that device's link whatever it speaks. `Out` holds the caller's variables and buffers; each
// call gets its own.
template <class Out>
struct ExportRow {
  const char* name;
  std::function<int32_t(int32_t handle, Out&)> call;
  int32_t unknown;
  std::vector<std::string> old_heard;
  int32_t old_result;
  int32_t current;
  std::vector<std::string> heard = {};
  bool old_link_text = false;
};

// The endpoints of an export-table test: a called current-protocol device on UDP loopback
// (`current_`, its requests cleared), and on demand a called old-protocol clock of the newest
// class (`old_`) on a port the old-protocol driver keeps a session for (COM1 to COM10). Unknown
// handles need no set-up.
class ExportTableTest : public DeviceApiTest {
 protected:
  static constexpr int kSessionCom = 3;

  void SetUp() override {
    DeviceApiTest::SetUp();
    current_ = OpenDevice(0);
    ASSERT_NE(current_, 0);
    ASSERT_EQ(CallClock(current_, 1), 1);
    device().ClearRequests();
  }
  void TearDown() override {
    DeviceApiTest::TearDown();
    unsetenv(ComSetting(kSessionCom).c_str());
  }

  // The newest class takes every command of the first-generation families.
  void OpenOldClock(const char* identity = "QV,K20C,Ver 2.10,1") {
    clocks_[1]->SetIdentity(identity);
    setenv(ComSetting(kSessionCom).c_str(), line_carrier_->slave_path().c_str(), 1);
    old_ = OpenCommPort(kSessionCom, 9600);
    ASSERT_NE(old_, 0);
    ASSERT_EQ(CallClock(old_, 2), 1);
  }

  sim::ae::Device& device() { return devices_[0]; }
  // The current device answers `command` with `data` from now on.
  void Answer(uint16_t command, Bytes data) {
    device().Handle(command, [data](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return data; });
  }
  // The current device leaves `command` unanswered from now on.
  void Silence(uint16_t command) {
    device().Handle(command, [](const sim::ae::Request&, sim::ae::Device&) -> std::optional<Bytes> { return {}; });
  }

  // The three steps of an export-table row. `call` takes a handle and answers the export's result.
  //
  // Handle 0 and an unknown handle both give `unknown` and reach no device.
  template <class Call>
  void ExpectUnknownHandlesReachNoDevice(Call&& call, int32_t unknown) {
    const size_t line_before = LineCommands().size();
    const size_t udp_before = carriers_[0]->received().size();
    EXPECT_EQ(call(kUnknownHandle), unknown) << "unknown handle";
    EXPECT_EQ(call(0), unknown) << "handle 0";
    EXPECT_EQ(LineCommands().size(), line_before) << "an unknown handle reaches no device";
    EXPECT_EQ(carriers_[0]->received().size(), udp_before);
  }
  // The old clock's result and the commands its line heard; the current device hears nothing.
  // A command that waits for no answer may reach the line after the call returned, so a call
  // expected to be heard is waited for a little.
  template <class Call>
  std::pair<int32_t, std::vector<std::string>> CallOldClock(Call&& call, bool expect_heard = true) {
    const size_t line_before = LineCommands().size();
    const int32_t result = call(old_);
    for (int i = 0; i < 100 && expect_heard && LineCommands().size() == line_before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(HeardRequests().empty()) << "the current-protocol device hears nothing of an old-protocol call";
    return {result, LineCommandsFrom(line_before)};
  }
  // The current device's result and the requests it heard; the old clock's line hears nothing.
  template <class Call>
  std::pair<int32_t, std::vector<std::string>> CallCurrentDevice(Call&& call) {
    const size_t line_before = LineCommands().size();
    const int32_t result = call(current_);
    EXPECT_EQ(LineCommands().size(), line_before) << "the old-protocol line hears nothing of it";
    return {result, HeardRequests()};
  }

  // The three steps of one export-table row, the old clock already called.
  template <class Out>
  void ExpectRow(const ExportRow<Out>& row) {
    SCOPED_TRACE(row.name);
    const auto call = [&](int32_t handle) {
      Out out;
      return row.call(handle, out);
    };
    ExpectUnknownHandlesReachNoDevice(call, row.unknown);
    EXPECT_EQ(CallOldClock(call, !row.old_heard.empty()), std::pair(row.old_result, row.old_heard))
        << "old-protocol clock";
    const size_t udp_before = carriers_[0]->received().size();
    EXPECT_EQ(CallCurrentDevice(call), std::pair(row.current, row.heard)) << "current-protocol device";
    if (!row.heard.empty()) return;
    const auto received = carriers_[0]->received();
    if (row.old_link_text) {
      ASSERT_GT(received.size(), udp_before) << "old-protocol commands on the device's link";
      EXPECT_EQ(AsText(received[udp_before]).substr(0, 2), "CT");
    } else {
      EXPECT_EQ(received.size(), udp_before) << "no traffic";
    }
  }

  // One conversion on a device whose families start afresh.
  template <class Out>
  void ExpectConversion(const ConversionCase<Out>& k) {
    SCOPED_TRACE(k.name);
    sim::ae::InstallFamilies(device());
    for (const auto& [command, data] : k.replies) Answer(command, data);
    for (const uint16_t command : k.silent) Silence(command);
    Out out;
    EXPECT_EQ(k.call(current_, out), k.result);
    EXPECT_EQ(HeardRequests(), k.heard);
    k.check(out);
  }

  static constexpr int32_t kUnknownHandle = 0x7FFF0001;
  int32_t current_ = 0;
  int32_t old_ = 0;
};

}  // namespace qv::testing
