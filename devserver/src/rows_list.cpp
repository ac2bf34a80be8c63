// The rows of the list interface (IListControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IListControl, ClearAllNamelist, (int32_t Dev_id)) {
  return NotMapped();
}

QV_ROW(IListControl, DeleteAllAllowedCard, (int32_t Dev_id)) {
  return NotMapped();
}

QV_ROW(IListControl, DeleteAllBlackCard, (int32_t Dev_id)) {
  return NotMapped();
}

QV_ROW(IListControl, DeleteAllowedCard, (int32_t Dev_id, const QString& card_no)) {
  return NotMapped();
}

QV_ROW(IListControl, DeleteBlackCard, (int32_t Dev_id, const QString& card_no)) {
  return NotMapped();
}

QV_ROW(IListControl, DeleteNameList, (int32_t Dev_id, int32_t list_type, int32_t reserved, const QString& card_no)) {
  return NotMapped();
}

QV_ROW(IListControl, DownLoadNameList, (int32_t Dev_id, int32_t count, INameListArray* names)) {
  return NotMapped();
}

QV_ROW(IListControl, DownLoadNameListByString, (int32_t Dev_id, int32_t count, const QString& lines)) {
  return NotMapped();
}

QV_ROW(IListControl, ReadDeviceListCard, (int32_t Dev_id, INameListArray* io_names)) {
  return NotMapped();
}

QV_ROW(IListControl, ReadDeviceNameListByString,
       (int32_t Dev_id, int32_t start, QString& out_lines, int32_t& io_count)) {
  return NotMapped();
}

QV_ROW(IListControl, ReadDeviceNameListCount, (int32_t Dev_id, QString& out_counts)) {
  return NotMapped();
}

QV_ROW(IListControl, ReadListCardCount,
       (int32_t Dev_id, int32_t& out_value, int32_t& out_capacity, int32_t& out_white, int32_t& out_black)) {
  return NotMapped();
}

QV_ROW(IListControl, ReadListCardSaveFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return NotMapped();
}

QV_ROW(IListControl, ResetDownLoad, ()) {
  return NotMapped();
}

QV_ROW(IListControl, SetListCardMaxCount, (int32_t Dev_id, int32_t& io_capacity)) {
  return NotMapped();
}

QV_ROW(IListControl, SetListCardSaveFormat, (int32_t Dev_id, const QString& format)) {
  return NotMapped();
}

}  // namespace qv::devserver
