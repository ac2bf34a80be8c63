#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"

namespace qv::sim::ae {

void InstallSchedulingFamily(Device& device) {
  // Scheduling: the first byte is the value last written, a fixed block follows.
  device.Handle(0x0201, [](const Request&, Device& d) -> std::optional<Bytes> {
    auto& values = d.Store<SettingStore>().values;
    const Bytes& set = values[0x0201];
    return Bytes{ByteAt(set, 0), 0x11, 0x22, 0x33};
  });
  device.Handle(0x0281, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<SettingStore>().values[0x0201] = r.data;
    return r.data;
  });
  InstallEchoSetting(device, 0x0202, Bytes(6, 0));
  InstallEchoSetting(device, 0x0203, Bytes(32, 0));
}

}  // namespace qv::sim::ae
