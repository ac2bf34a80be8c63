// Identify objects against simulated devices over real links: pseudo-terminals behind the COM
// map, UDP loopback, the simulated HID bus. Broadcasts go to 127.255.255.255 only.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/qvframe.h"
#include "identify/iqvidentify.h"
#include "oldprotocol/old_timing.h"
#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/carrier.h"
#include "support/link_params.h"

namespace qv::testing {

inline ComPtr<IQVIdentify> MakeIdentify() {
  IQVIdentify* p = nullptr;
  CreateIQVIdentify(&p);
  return ComPtr<IQVIdentify>(p);
}

inline TConnectParams UdpLink(const sim::UdpCarrier& carrier) {
  return UdpParams(carrier.port(), kLinkUdpDatagram, carrier.address().c_str());
}

inline TConnectParams UsbLink(const std::string& path, int32_t device_number = 0) {
  TConnectParams p{};
  p.clock_id = device_number;
  std::strncpy(p.usb_path, path.c_str(), sizeof p.usb_path - 1);
  p.link_kind = kLinkUsb;
  return p;
}

// A current-protocol device with its families, numbered `number`, serial digits ending in it.
inline void SetUpCurrentDevice(sim::ae::Device& device, uint16_t number) {
  sim::ae::InstallFamilies(device);
  device.With<sim::ae::IdentityStore>([&](sim::ae::IdentityStore& id) {
    id.device_id = number;
    id.serial = {0x20, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, static_cast<uint8_t>(number)};
  });
}

class OldTimeoutScale {
 public:
  explicit OldTimeoutScale(double scale) { SetOldTimeoutScaleForTests(scale); }
  ~OldTimeoutScale() { SetOldTimeoutScaleForTests(1.0); }
};

}  // namespace qv::testing
