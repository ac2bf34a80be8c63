// A device API for the setup tool's tests: a DeviceApi table whose exports answer from a script
// and log every call. Each export returns its scripted results in turn, then its standing result
// (success unless a test sets another); the exports with outs fill them from `outs`; a hook
// replaces an export entirely. One fake is live at a time (the table's functions reach it).
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "device_api.h"

namespace qv::setuptool::testing {

// What the exports with outs hand back.
struct FakeOuts {
  double clock_time = 45000.5;  // ReadClockTime
  std::vector<uint8_t> search;  // SearchLanDevice: copied to the buffer's start
  int32_t search_count = 0;
  // ReadLanIPAndMac_4G: texts handed out with malloc (GBK), as the library does.
  std::string ip = "192.168.1.100";
  std::string mask = "255.255.255.0";
  std::string gateway = "192.168.1.1";
  int32_t port1 = 4000;
  int32_t port2 = 4001;
  int32_t setting = 0;
  std::string mac = "00 1A 2B 3C 4D 5E";
  std::string serial = "QV0000000001";  // ReadSerial
  int32_t type_and_mode = 1;             // GetTypeAndMode
  int32_t record_length = 48;            // ReadRecordReturnFormat
  std::string record_format = "card:0-15";
};

class FakeDeviceApi {
 public:
  FakeDeviceApi();
  ~FakeDeviceApi();
  FakeDeviceApi(const FakeDeviceApi&) = delete;
  FakeDeviceApi& operator=(const FakeDeviceApi&) = delete;

  const DeviceApi& api() const { return api_; }
  // The live fake (the table's functions answer from it).
  static FakeDeviceApi& Live();

  // The next calls of `name` return these, in order.
  void Return(std::string_view name, std::initializer_list<int32_t> results);
  // Every later call of `name` returns this (after the scripted ones).
  void Always(std::string_view name, int32_t result);
  // The result the next call of `name` gives (scripted, else standing); counts as used.
  int32_t NextResult(std::string_view name);

  FakeOuts outs;

  // Hooks that replace an export (after the call is logged).
  struct Hooks {
#define QV_FAKE_HOOK(name) std::function<std::remove_pointer_t<decltype(&::name)>> name;
    QV_TICKBENCH_EXPORTS(QV_FAKE_HOOK)
#undef QV_FAKE_HOOK
  } hooks;

  // Every call as "Name(arg, arg)": numbers in decimal, texts quoted (UTF-8), out pointers "&".
  const std::vector<std::string>& calls() const { return calls_; }
  // The calls of the export `name` only.
  std::vector<std::string> CallsTo(std::string_view name) const;
  void ClearCalls() { calls_.clear(); }
  void Log(std::string call) { calls_.push_back(std::move(call)); }

 private:
  DeviceApi api_;
  std::map<std::string, std::vector<int32_t>, std::less<>> scripted_;
  std::map<std::string, int32_t, std::less<>> standing_;
  std::vector<std::string> calls_;
};

}  // namespace qv::setuptool::testing
