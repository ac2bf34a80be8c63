// The rows of the data interface (IDataControl), except CheckConnect (rows_connection.cpp). How a row is written:
// server_call.h.
#include "row_texts.h"
#include "rows_shared.h"
#include "server_call.h"

namespace qv::devserver {
// Without a device: the value of `key` in the line's "[key]=[value]" pairs. The call succeeds
// whether or not the key is there; out_present tells.
QV_ROW(IDataControl, GetLineValue, (const QString& line, const QString& key, QString& out_value, bool& out_present)) {
  GbkBuffer<kTextOut> value;
  const QvBool found = ::GetLineValue(ToGbk(line).c_str(), ToGbk(key).c_str(), value);
  out_present = found != 0;
  out_value = found ? value.Text() : QString();
  return Code(0);
}

// The same counts as IListControl.ReadListCardCount.
QV_ROW(IDataControl, ReadListCardTotal,
       (int32_t Dev_id, int32_t& out_value, int32_t& out_capacity, int32_t& out_white, int32_t& out_black)) {
  return OnCurrentFamily(Dev_id, [&](const Device& d) {
    return Code(ReadListCardCountOn(d, out_value, out_capacity, out_white, out_black));
  });
}

// The record capacity and the records stored (not yet collected); an old-protocol clock
// reports the stored records only, its capacity reads 0.
QV_ROW(IDataControl, ReadRecordCount, (int32_t Dev_id, int32_t& out_count, int32_t& out_uncollected)) {
  return OnDevice(Dev_id, [&](const Device& d) {
    int32_t capacity = 0, stored = 0;
    const int32_t rc = ::ReadDeviceRecordTotal(d.handle, &capacity, &stored);
    if (rc == 0) {
      out_count = capacity;
      out_uncollected = stored;
    }
    return Code(rc);
  });
}

// Formats travel as "%.2x " text (the format bytes and their terminating zero).
QV_ROW(IDataControl, ReadRecordReturnFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(ReadHexFormatOn(d, ::ReadRecordReturnFormatEx, out_length, out_format));
  });
}

QV_ROW(IDataControl, ReadRecordSaveFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(ReadHexFormatOn(d, ::ReadRecordStorageFormatEx, out_length, out_format));
  });
}

// Text that is not "%.2x " pairs is refused with 12 and nothing is sent.
QV_ROW(IDataControl, SetRecordReturnFormat, (int32_t Dev_id, const QString& format)) {
  if (!ParseHexText(format)) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::SetRecordReturnFormatEx(d.handle, format.toLatin1().constData()));
  });
}

QV_ROW(IDataControl, SetRecordSaveFormat, (int32_t Dev_id, const QString& format)) {
  if (!ParseHexText(format)) return BadArgument();
  return OnCurrentProtocol(Dev_id, [&](const Device& d) {
    return Code(::SetRecordStorageFormatEx(d.handle, format.toLatin1().constData()));
  });
}

}  // namespace qv::devserver
