// The rows of the display interface (IDisplayControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IDisplayControl, ReadCardResult, (int32_t Dev_id, int32_t& out_value, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadCardResultType, (int32_t Dev_id, int32_t& out_mode, int32_t& out_bits)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadDeviceLogoBmp, (int32_t Dev_id, int32_t icon, int32_t& out_size, QByteArray& out_bitmap)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadDisplayBackLight, (int32_t Dev_id, int32_t& out_count, QByteArray& out_periods)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadDisplaySetup, (int32_t Dev_id, int32_t screen, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadLoginDisplayString, (int32_t Dev_id, QString& out_online, QString& out_offline)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadPowerOnString, (int32_t Dev_id, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadSchedulingDisplayString,
       (int32_t Dev_id, int32_t& out_control_word, int32_t& out_count, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, ReadTimeDisplayString, (int32_t Dev_id, int32_t kind, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetCardResult, (int32_t Dev_id, const QString& text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetCardResultType, (int32_t Dev_id, int32_t mode, int32_t bits)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetDeviceLogoBmp, (int32_t Dev_id, int32_t icon, const QByteArray& bitmap, int32_t size)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetDisplayBackLight, (int32_t Dev_id, int32_t count, const QByteArray& periods)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetDisplaySetup, (int32_t Dev_id, int32_t screen, const QString& text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetLoginDisplayString, (int32_t Dev_id, const QString& online, const QString& offline)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetPowerOnString, (int32_t Dev_id, const QString& text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetSchedulingDisplayString,
       (int32_t Dev_id, int32_t control_word, int32_t count, const QString& text)) {
  return NotMapped();
}

QV_ROW(IDisplayControl, SetTimeDisplayString, (int32_t Dev_id, int32_t kind, const QString& text)) {
  return NotMapped();
}

}  // namespace qv::devserver
