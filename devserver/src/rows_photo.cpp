// The rows of the photo interface (IPhotoControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IPhotoControl, ReadPhotoData, (int32_t Dev_id, int32_t serial, int32_t size, int32_t reserved)) {
  return NotMapped();
}

QV_ROW(IPhotoControl, ReadPhotoInfo, (int32_t Dev_id, int32_t serial, int32_t& out_size)) {
  return NotMapped();
}

QV_ROW(IPhotoControl, ReadPhotoStorageInfo,
       (int32_t Dev_id, int32_t& out_capacity, int32_t& out_stored, int32_t& out_last_serial, int32_t& out_size_kind)) {
  return NotMapped();
}

QV_ROW(IPhotoControl, ReadPhotoType, (int32_t Dev_id, int32_t& out_size_kind)) {
  return NotMapped();
}

QV_ROW(IPhotoControl, SetPhotoType, (int32_t Dev_id, int32_t size_kind)) {
  return NotMapped();
}

}  // namespace qv::devserver
