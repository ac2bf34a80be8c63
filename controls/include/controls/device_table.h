// The device server's table of configured devices, as IDevControl.GetDeviceList hands it over: a
// byte array of fixed-size records and their count. A record is 367 bytes; the controls read two
// fields of it: the device name, NUL-terminated GBK text at byte 44 (at most the 47 bytes up to
// the next field), and the device id, a 32-bit little-endian integer at byte 91. The managers keep
// at most 256 records. One layout for the device server's fake and every control that lists
// devices.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "controls/export.h"

namespace qv::controls {

inline constexpr int kDeviceRecordSize = 367;
inline constexpr int kDeviceRecordNameOffset = 44;
inline constexpr int kDeviceRecordIdOffset = 91;
inline constexpr int kDeviceRecordNameBytes = kDeviceRecordIdOffset - kDeviceRecordNameOffset;
inline constexpr int kDeviceTableCapacity = 256;

struct DeviceTableEntry {
  int32_t dev_id = 0;
  QString name;
  bool operator==(const DeviceTableEntry&) const = default;
};

// Record `index` of the table; nullopt when the table does not hold that record whole. The name
// ends at its first NUL or at the device-id field, whichever comes first.
QV_CONTROLS_EXPORT std::optional<DeviceTableEntry> ReadDeviceRecord(const QByteArray& table, int index);
// The first `count` records, bounded by the records the bytes hold whole and by the capacity of
// 256; a negative count gives none.
QV_CONTROLS_EXPORT std::vector<DeviceTableEntry> ReadDeviceTable(const QByteArray& table, int32_t count);
// One record holding the entry (every other byte zero); a name longer than its field is cut at a
// character boundary so that its NUL still fits.
QV_CONTROLS_EXPORT QByteArray MakeDeviceRecord(const DeviceTableEntry& entry);

}  // namespace qv::controls
