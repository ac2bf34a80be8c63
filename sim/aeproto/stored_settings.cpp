/*
 * Keeps settings in one device-wide store keyed by read code and door, filled by the write
 * handlers and searched by the read handlers and Get. Settings without a door use door 0, so read
 * them back with Get(code, 0).
 */
#include "sim/aeproto/stored_settings.h"

#include "sim/aeproto/device.h"

namespace qv::sim::ae {

Bytes StoredSettings::Get(uint16_t read_code, uint8_t door) const {
  auto it = values.find({read_code, door});
  return it == values.end() ? Bytes{} : it->second;
}

void InstallStoredSetting(Device& device, uint16_t read_code, Bytes initial) {
  device.Handle(read_code, [read_code, initial](const Request&, Device& d) -> std::optional<Bytes> {
    auto& store = d.Store<StoredSettings>().values;
    auto it = store.find({read_code, 0});
    return it == store.end() ? initial : it->second;
  });
  device.Handle(static_cast<uint16_t>(read_code | 0x80), [read_code](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<StoredSettings>().values[{read_code, 0}] = r.data;
    return r.data;
  });
}

void InstallPerDoorSetting(Device& device, uint16_t read_code, Bytes initial_values) {
  device.Handle(read_code, [read_code, initial_values](const Request& r, Device& d) -> std::optional<Bytes> {
    const uint8_t door = ByteAt(r.data, 0);
    auto& store = d.Store<StoredSettings>().values;
    auto it = store.find({read_code, door});
    if (it != store.end()) return it->second;
    // The unwritten reply starts with the door byte because a written value is stored whole, door
    // byte included; both forms must look alike to the host.
    Bytes reply{door};
    reply.insert(reply.end(), initial_values.begin(), initial_values.end());
    return reply;
  });
  device.Handle(static_cast<uint16_t>(read_code | 0x80), [read_code](const Request& r, Device& d) -> std::optional<Bytes> {
    // Without a door byte there is no key to store under, and r.data[0] would be out of range.
    if (r.data.empty()) return Bytes{};
    d.Store<StoredSettings>().values[{read_code, r.data[0]}] = r.data;
    return r.data;
  });
}

}  // namespace qv::sim::ae
