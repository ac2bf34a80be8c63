#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"

namespace qv::sim::ae {

void InstallOutputFamily(Device& device) {
  InstallEchoSetting(device, 0x0801, Bytes{0});       // bell table: count, 5-byte entries
  InstallEchoSetting(device, 0x0802, Bytes(4, 0));    // state-lamp times
  InstallEchoSetting(device, 0x0803, Bytes(3, 0));    // lock parameter
  InstallEchoSetting(device, 0x0804, Bytes(3, 0));    // interface parameter
  device.Handle(0x0841, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<OutputStore>().value_0841};
  });
  // Immediate output control: acted on, nothing to answer.
  device.Handle(0x08C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<OutputStore>().last_output_control = r.data;
    return Bytes{};
  });
  // Device control: the action and a status byte.
  device.Handle(0x0A40, [](const Request& r, Device&) -> std::optional<Bytes> {
    return Bytes{ByteAt(r.data, 0), 0};
  });
}

}  // namespace qv::sim::ae
