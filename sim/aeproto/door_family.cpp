#include "sim/aeproto/device.h"
#include "sim/aeproto/door.h"
#include "sim/aeproto/stored_settings.h"

namespace qv::sim::ae {

void InstallDoorFamily(Device& device) {
  InstallPerDoorSetting(device, 0x020F, Bytes{0, 0x12, 0x34, 0x56});  // value, password bytes
  InstallStoredSetting(device, 0x0210, Bytes{0});                      // open kind
  InstallPerDoorSetting(device, 0x0211, Bytes{5});                     // time parameter
  InstallPerDoorSetting(device, 0x0212, Bytes{0, 0, 0, 0});            // control parameters
  InstallPerDoorSetting(device, 0x0215, Bytes{0, 0});                  // value, no linkage entries
  InstallPerDoorSetting(device, 0x021A, Bytes{0});                     // reader entry type
  InstallStoredSetting(device, 0x021B, Bytes{1});                      // cards to open a door
  InstallPerDoorSetting(device, 0x021C, Bytes(1 + 40, 0));             // value, ten cards
  InstallStoredSetting(device, 0x021D, Bytes{0});                      // card format directory

  device.Handle(0x02C2, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& door = d.Store<DoorState>();
    const uint8_t action = ByteAt(r.data, 0);
    door.actions.push_back(action);
    if (action == 1) door.state |= 1u << 1;
    if (action == 2) door.state &= ~(1u << 1);
    return r.data;
  });
  device.Handle(0x02C3, [](const Request&, Device& d) -> std::optional<Bytes> {
    const uint32_t s = d.Store<DoorState>().state;
    return Bytes{static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8),
                 static_cast<uint8_t>(s)};
  });
}

}  // namespace qv::sim::ae
