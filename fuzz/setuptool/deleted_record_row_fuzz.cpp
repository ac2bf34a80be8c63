// A re-collected record's fields come from whatever a device sent: any bytes in any field must
// give a row or none, never a read past a field, and a row keeps the name's byte limit and a
// valid time.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "record_table.h"
#include "text/gbk_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDeviceRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
  const auto row = qv::setuptool::RowFromDeviceRecord(record);
  if (!row) return 0;
  if (!row->datetime.isValid() || row->cardno.size() > 16 || row->empno.size() > 17 ||
      qv::text::GbkSize(row->empname.toStdString()) > qv::setuptool::kEmpNameBytes)
    __builtin_trap();
  return 0;
}
