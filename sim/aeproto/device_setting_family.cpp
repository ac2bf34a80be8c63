/*
 * Answers the device setting commands from DeviceSettingStore. Array settings share one pattern,
 * in which a write is answered with the setting as it stands afterwards, not with the request, so
 * the sender can see what was really kept. The work mode has handlers of its own because it can be
 * refused, and the two action codes at the end only record what was asked.
 */
#include <algorithm>

#include "sim/aeproto/device.h"
#include "sim/aeproto/device_settings.h"

namespace qv::sim::ae {
namespace {

template <size_t N>
Bytes Of(const std::array<uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

// Takes the first N request bytes (missing ones stay as they were) and repeats the setting.
template <size_t N>
Bytes Store(std::array<uint8_t, N>& setting, const Bytes& data) {
  std::copy_n(data.begin(), std::min(N, data.size()), setting.begin());
  return Of(setting);
}

// Installs a read and a write (read code + 0x80) of one setting kept as wire bytes.
template <size_t N>
void ReadWrite(Device& device, uint16_t read, std::array<uint8_t, N> DeviceSettingStore::*member) {
  device.Handle(read, [member](const Request&, Device& d) -> std::optional<Bytes> {
    return Of(d.Store<DeviceSettingStore>().*member);
  });
  // Setting bit 0x80 equals adding it only while the read code has that bit clear: 0x0102 gives
  // 0x0182.
  device.Handle(static_cast<uint16_t>(read | 0x80), [member](const Request& r, Device& d) -> std::optional<Bytes> {
    return Store(d.Store<DeviceSettingStore>().*member, r.data);
  });
}

}  // namespace

void InstallDeviceSettingFamily(Device& device) {
  ReadWrite(device, 0x0102, &DeviceSettingStore::card_interval);
  ReadWrite(device, 0x0109, &DeviceSettingStore::auto_correct);
  ReadWrite(device, 0x010A, &DeviceSettingStore::sound);
  device.Handle(0x0103, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Of(d.Store<DeviceSettingStore>().work_mode);
  });
  device.Handle(0x0183, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<DeviceSettingStore>();
    // A refusal is visible only in the data: the reply carries the old mode instead of the
    // requested one.
    if (s.refuse_work_mode) return Of(s.work_mode);
    return Store(s.work_mode, r.data);
  });
  device.Handle(0x010C, [](const Request&, Device& d) -> std::optional<Bytes> {
    return Bytes{d.Store<DeviceSettingStore>().application_mode};
  });
  device.Handle(0x018C, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<DeviceSettingStore>();
    s.application_mode = ByteAt(r.data, 0);
    return Bytes{s.application_mode};
  });
  device.Handle(0x01C1, [](const Request& r, Device& d) -> std::optional<Bytes> {
    auto& s = d.Store<DeviceSettingStore>();
    // Each request is appended, whatever status is answered, so the list shows the kinds in order
    // of arrival, repeats included.
    s.init_kinds.push_back(ByteAt(r.data, 0));
    return Bytes{s.init_status};
  });
  device.Handle(0x01C2, [](const Request& r, Device& d) -> std::optional<Bytes> {
    d.Store<DeviceSettingStore>().fixed_user_param = ByteAt(r.data, 0);
    return Bytes{0};
  });
}

}  // namespace qv::sim::ae
