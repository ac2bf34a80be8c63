/*
 * Answers a setting's read code with the data last written, or with the initial bytes before any
 * write; the write code is the read code with 0x80 set, and it echoes its data.
 */
#include "sim/aeproto/device.h"
#include "sim/aeproto/settings.h"

namespace qv::sim::ae {

void InstallEchoSetting(Device& device, uint16_t read_code, Bytes initial) {
  device.Handle(read_code, [read_code, initial](const Request&, Device& d) -> std::optional<Bytes> {
    auto& values = d.Store<SettingStore>().values;
    auto it = values.find(read_code);
    return it == values.end() ? initial : it->second;
  });
  device.Handle(static_cast<uint16_t>(read_code | 0x80), [read_code](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<SettingStore>().values[read_code] = r.data;
    return r.data;
  });
}

}  // namespace qv::sim::ae
