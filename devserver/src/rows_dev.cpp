// The rows of the device interface (IDevControl), except the connection methods (rows_connection.cpp). How a row is
// written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IDevControl, ChangeDeviceLanguage, (int32_t Dev_id, int32_t language)) {
  return NotMapped();
}

QV_ROW(IDevControl, DownLoadFontLibrary, (int32_t Dev_id, int32_t kind, const QString& file_name)) {
  return NotMapped();
}

QV_ROW(IDevControl, InitDeviceSetting, (int32_t Dev_id, int32_t flags)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadAllDeviceWorkMode,
       (int32_t Dev_id, int32_t& out_work_mode, int32_t& out_record_save, int32_t& out_extra_inter,
        int32_t& out_ring_control, int32_t& out_attend_machine, int32_t& out_door_machine, int32_t& out_consume_machine,
        int32_t& out_operate_control)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadCardTimeInterval, (int32_t Dev_id, int32_t& out_same_card, int32_t& out_between_cards)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadClockWIFI,
       (int32_t Dev_id, int32_t entry, int32_t& out_security, QString& out_name, QString& out_password)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadClockWIFIID, (int32_t Dev_id, int32_t& out_entry)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadCurrentScheduling, (int32_t Dev_id, int32_t& out_number, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadDeviceGroupSetup, (int32_t Dev_id, QString& out_groups)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadDeviceLanguage, (int32_t Dev_id, int32_t& out_language)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadDeviceModel, (int32_t Dev_id, int32_t& out_type, int32_t& out_value1, int32_t& out_value2)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadDeviceSerial, (int32_t Dev_id, int32_t& out_serial)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadDeviceWorkTime,
       (int32_t Dev_id, int32_t& out_w1, int32_t& out_w2, int32_t& out_w3, int32_t& out_w4, int32_t& out_w5,
        int32_t& out_w6)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadDoorMachineMode, (int32_t Dev_id, int32_t& out_mode)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadInterfaceParam, (int32_t Dev_id, int32_t& out_in1, int32_t& out_in2, int32_t& out_in3)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadManagerCard, (int32_t Dev_id, int32_t group, int32_t& out_menu_entry, QString& out_card_no)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadRingTime, (int32_t Dev_id, int32_t& out_count, QByteArray& out_rings)) {
  return NotMapped();
}

QV_ROW(IDevControl, ReadStateLampTime, (int32_t Dev_id, int32_t& out_good_led, int32_t& out_error_led)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetAllDeviceWorkMode,
       (int32_t Dev_id, int32_t work_mode, int32_t record_save, int32_t extra_inter, int32_t ring_control,
        int32_t attend_machine, int32_t door_machine, int32_t consume_machine, int32_t operate_control)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetCardTimeInterval, (int32_t Dev_id, int32_t same_card, int32_t between_cards)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetClockWIFI,
       (int32_t Dev_id, int32_t entry, int32_t security, const QString& name, const QString& password)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetClockWIFIID, (int32_t Dev_id, int32_t entry)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetDeviceGroupSetup, (int32_t Dev_id, const QString& groups)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetDeviceLanguage, (int32_t Dev_id, int32_t language)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetDeviceWorkTime,
       (int32_t Dev_id, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetDoorMachineMode, (int32_t Dev_id, int32_t mode)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetInterfaceParam, (int32_t Dev_id, int32_t in1, int32_t in2, int32_t in3)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetManagerCard,
       (int32_t Dev_id, int32_t group, int32_t menu_entry, const QString& card_no, const QString& password)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetRingTime, (int32_t Dev_id, int32_t count, const QByteArray& rings)) {
  return NotMapped();
}

QV_ROW(IDevControl, SetStateLampTime, (int32_t Dev_id, int32_t good_led, int32_t error_led)) {
  return NotMapped();
}

}  // namespace qv::devserver
