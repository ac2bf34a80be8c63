// The rows of the U-disk interface (IUDiskControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IUDiskControl, UDiskCloseFile, ()) {
  return NotMapped();
}

QV_ROW(IUDiskControl, UDiskCreateNameListFile,
       (int32_t reserved, int32_t Dev_id, const QString& drive, int32_t kind, const QString& format, int32_t length,
        int32_t serial_low, int32_t serial_high)) {
  return NotMapped();
}

QV_ROW(IUDiskControl, UDiskWriteNameList, (const QString& line)) {
  return NotMapped();
}

}  // namespace qv::devserver
