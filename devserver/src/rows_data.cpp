// The rows of the data interface (IDataControl), except CheckConnect (rows_connection.cpp). How a row is written:
// server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IDataControl, GetLineValue, (const QString& line, const QString& key, QString& out_value, bool& out_present)) {
  return NotMapped();
}

QV_ROW(IDataControl, ReadListCardTotal,
       (int32_t Dev_id, int32_t& out_value, int32_t& out_capacity, int32_t& out_white, int32_t& out_black)) {
  return NotMapped();
}

QV_ROW(IDataControl, ReadRecordCount, (int32_t Dev_id, int32_t& out_count, int32_t& out_uncollected)) {
  return NotMapped();
}

QV_ROW(IDataControl, ReadRecordReturnFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return NotMapped();
}

QV_ROW(IDataControl, ReadRecordSaveFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return NotMapped();
}

QV_ROW(IDataControl, SetRecordReturnFormat, (int32_t Dev_id, const QString& format)) {
  return NotMapped();
}

QV_ROW(IDataControl, SetRecordSaveFormat, (int32_t Dev_id, const QString& format)) {
  return NotMapped();
}

}  // namespace qv::devserver
