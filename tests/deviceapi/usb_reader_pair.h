// Two current-protocol devices behind USB card readers on the simulated HID bus, with a keyboard
// beside them: device numbers 3 and 5, each answering the frames its reader is handed.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/aeproto/device.h"
#include "sim/aeproto/identity.h"
#include "sim/hid_reader.h"

namespace qv::testing {

class UsbReaderPair {
 public:
  static constexpr uint16_t kNumbers[2] = {3, 5};

  // Puts both readers and the keyboard on the bus; `serials`, when given, are the devices'
  // serials (packed decimal, two digits to a byte).
  void Attach(const std::array<uint8_t, 8>* serials = nullptr) {
    for (int i = 0; i < 2; ++i) {
      sim::ae::InstallFamilies(devices[i]);
      devices[i].With<sim::ae::IdentityStore>([&](sim::ae::IdentityStore& id) {
        id.device_id = kNumbers[i];
        if (serials != nullptr) id.serial = serials[i];
      });
      readers[i].SetFrameHandler([this, i](ByteView arrived) -> std::optional<Bytes> {
        auto replies = devices[i].Feed(arrived, true);
        if (replies.empty()) return std::nullopt;
        return replies.front();
      });
      paths[i] = bus.AddReader(readers[i], "Quorvanex USB Card Reader");
    }
    bus.AddDevice(sim::SimHidKind::kKeyboard, "USB Keyboard");
  }

  sim::ae::Device devices[2];
  sim::SimHidReader readers[2];
  sim::SimHidBus bus;
  std::string paths[2];
};

}  // namespace qv::testing
