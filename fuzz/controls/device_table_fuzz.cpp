// The device table comes from the device server: whatever its bytes and count, the reads stay
// inside the bytes, give at most 256 records and a name of at most 47 bytes each.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "controls/device_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t count = 0;
  std::memcpy(&count, data, sizeof count);
  const QByteArray table(reinterpret_cast<const char*>(data) + 4, static_cast<qsizetype>(size - 4));
  const auto entries = qv::controls::ReadDeviceTable(table, count);
  if (entries.size() > static_cast<size_t>(qv::controls::kDeviceTableCapacity)) __builtin_trap();
  if (static_cast<qsizetype>(entries.size()) * qv::controls::kDeviceRecordSize > table.size()) __builtin_trap();
  for (const auto& e : entries) {
    if (e.name.size() > qv::controls::kDeviceRecordNameBytes) __builtin_trap();
    // A record made of the entry reads back as the same device id.
    if (qv::controls::ReadDeviceRecord(qv::controls::MakeDeviceRecord(e), 0)->dev_id != e.dev_id) __builtin_trap();
  }
  return 0;
}
