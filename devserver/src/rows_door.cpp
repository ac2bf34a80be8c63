// The rows of the door interface (IDoorControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IDoorControl, ReadAutoCorrectTime,
       (int32_t Dev_id, int32_t& out_kind, int32_t& out_cycle, int32_t& out_seconds)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadBlackLightDisplayType, (int32_t Dev_id, int32_t& out_type)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadCardArrayOfOpenDoor, (int32_t Dev_id, int32_t group, int32_t& out_state, QString& out_cards)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadCardCountOfOpenDoor, (int32_t Dev_id, int32_t& out_count)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadCardFormatDirectory, (int32_t Dev_id, int32_t& out_sector)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDayProperty, (int32_t Dev_id, QString& out_rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorControlParam,
       (int32_t Dev_id, int32_t door, int32_t& out_input_enable, int32_t& out_input_level, int32_t& out_output_enable,
        int32_t& out_output_type)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorLinkageParam,
       (int32_t Dev_id, int32_t rule, int32_t& out_event_id, int32_t& out_door_count, QString& out_linkage)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorOpenKind, (int32_t Dev_id, int32_t& out_kind)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorOpenTime, (int32_t Dev_id, int32_t& out_lock_time, int32_t& out_open_timeout)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorPassword, (int32_t Dev_id, int32_t kind, int32_t& out_enabled, QString& out_password)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorReaderEnterType, (int32_t Dev_id, int32_t reader, int32_t& out_type)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadDoorTimeParam, (int32_t Dev_id, int32_t item, int32_t& out_value)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadRecordWarning, (int32_t Dev_id, int32_t& out_level)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadTimeGroup, (int32_t Dev_id, QString& out_rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadTimePeriods, (int32_t Dev_id, int32_t& out_count, QString& out_rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, ReadWeekProperty, (int32_t Dev_id, QString& out_rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, RealControlDoor, (int32_t Dev_id, int32_t command)) {
  return NotMapped();
}

QV_ROW(IDoorControl, RealReadDoorState, (int32_t Dev_id, int32_t& out_state)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetAutoCorrectTime, (int32_t Dev_id, int32_t kind, int32_t cycle, int32_t seconds)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetBlackLightDisplayType, (int32_t Dev_id, int32_t type)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetCardArrayOfOpenDoor, (int32_t Dev_id, int32_t group, int32_t state, const QString& cards)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetCardCountOfOpenDoor, (int32_t Dev_id, int32_t count)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetCardFormatDirectory, (int32_t Dev_id, int32_t sector)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDayProperty, (int32_t Dev_id, const QString& rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorControlParam,
       (int32_t Dev_id, int32_t door, int32_t input_enable, int32_t input_level, int32_t output_enable,
        int32_t output_type)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorLinkageParam,
       (int32_t Dev_id, int32_t rule, int32_t event_id, int32_t door_count, const QString& linkage)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorOpenKind, (int32_t Dev_id, int32_t kind)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorOpenTime, (int32_t Dev_id, int32_t lock_time, int32_t open_timeout)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorPassword, (int32_t Dev_id, int32_t kind, int32_t enabled, const QString& password)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorReaderEnterType, (int32_t Dev_id, int32_t reader, int32_t type)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetDoorTimeParam, (int32_t Dev_id, int32_t item, int32_t value)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetRecordWarning, (int32_t Dev_id, int32_t level)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetTimeGroup, (int32_t Dev_id, const QString& rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetTimePeriods, (int32_t Dev_id, int32_t count, const QString& rows)) {
  return NotMapped();
}

QV_ROW(IDoorControl, SetWeekProperty, (int32_t Dev_id, const QString& rows)) {
  return NotMapped();
}

}  // namespace qv::devserver
