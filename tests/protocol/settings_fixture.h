// The settings families' view of the shared simulated-device fixture: their tests look at the
// last request only. Tests replace a command's answer with Answer() and read what the device
// received last with Sent().
#pragma once
#include "sim/aeproto/settings.h"
#include "sim_device_fixture.h"

namespace qv::testing {

class SettingsOverUdp : public SimDeviceTest {
 protected:
  // Data of the last request the device received (empty when none arrived).
  Bytes Sent() const {
    const auto requests = device_.requests();
    return requests.empty() ? Bytes{} : requests.back().data;
  }
  uint16_t SentCommand() const {
    const auto requests = device_.requests();
    return requests.empty() ? 0 : requests.back().command;
  }
  size_t RequestCount() const { return device_.requests().size(); }
};

}  // namespace qv::testing
