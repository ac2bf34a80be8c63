/*
 * Converts between device entries and fixed-size binary records that hold a NUL-padded GBK name
 * and a four-byte little-endian id; a table is such records back to back.
 */
#include "controls/device_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "text/gbk_text.h"

namespace qv::controls {

std::optional<DeviceTableEntry> ReadDeviceRecord(const QByteArray& table, int index) {
  // Also refuses a record cut off by the end of the table. Widening index before the addition
  // keeps the largest int from overflowing.
  if (index < 0 || (static_cast<qsizetype>(index) + 1) * kDeviceRecordSize > table.size()) return std::nullopt;
  const char* record = table.constData() + static_cast<qsizetype>(index) * kDeviceRecordSize;
  const char* name = record + kDeviceRecordNameOffset;
  // A name that fills its field has no NUL; the end of the field stops the search.
  const auto length = static_cast<size_t>(std::find(name, name + kDeviceRecordNameBytes, '\0') - name);
  uint8_t id[4];
  std::memcpy(id, record + kDeviceRecordIdOffset, sizeof id);
  DeviceTableEntry entry;
  // Bytes 01 02 00 00 give 0x0201, which is 513, on a host of either byte order.
  entry.dev_id = static_cast<int32_t>(static_cast<uint32_t>(id[0]) | static_cast<uint32_t>(id[1]) << 8 |
                                      static_cast<uint32_t>(id[2]) << 16 | static_cast<uint32_t>(id[3]) << 24);
  entry.name = QString::fromStdString(platform::GbkToUtf8(std::string_view(name, length)));
  return entry;
}

std::vector<DeviceTableEntry> ReadDeviceTable(const QByteArray& table, int32_t count) {
  std::vector<DeviceTableEntry> entries;
  // A negative count reads as 0, and a partial record at the end is not counted, so
  // ReadDeviceRecord has a value for each i below n.
  const int n = std::min<int>({count < 0 ? 0 : count, kDeviceTableCapacity,
                               static_cast<int>(std::min<qsizetype>(table.size() / kDeviceRecordSize, kDeviceTableCapacity))});
  for (int i = 0; i < n; ++i) entries.push_back(*ReadDeviceRecord(table, i));
  return entries;
}

QByteArray MakeDeviceRecord(const DeviceTableEntry& entry) {
  QByteArray record(kDeviceRecordSize, '\0');
  // The longest prefix of the name whose GBK bytes leave room for the NUL.
  const std::string gbk =
      text::ToGbk(text::GbkPrefix(entry.name.toStdString(), static_cast<size_t>(kDeviceRecordNameBytes - 1)));
  std::memcpy(record.data() + kDeviceRecordNameOffset, gbk.data(), gbk.size());
  const auto id = static_cast<uint32_t>(entry.dev_id);
  for (int b = 0; b < 4; ++b) record[kDeviceRecordIdOffset + b] = static_cast<char>((id >> (8 * b)) & 0xFF);
  return record;
}

}  // namespace qv::controls
