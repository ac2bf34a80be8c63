// The rows of the consumption interface (IMealControl). How a row is written: server_call.h.
#include "server_call.h"

namespace qv::devserver {

QV_ROW(IMealControl, ReadAuthorMode, (int32_t Dev_id, int32_t& out_mode)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadCPUAuthorMode, (int32_t Dev_id, int32_t& out_mode)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadCPUCardAID,
       (int32_t Dev_id, int32_t& out_value1, int32_t& out_value2, QString& out_aid, int32_t& out_value3)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadCPUCardSetting,
       (int32_t & out_value, QString& out_text1, QString& out_text2, QString& out_text3, QString& out_text4,
        QString& out_text5)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadCardFormatParam,
       (int32_t Dev_id, int32_t kind, int32_t& out_result, int32_t& out_bitmap, int32_t& out_priority,
        int32_t& out_state, int32_t& out_consume_key, int32_t& out_top_up_key, int32_t& out_reserved)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadCardResultString, (int32_t Dev_id, int32_t& out_value, QString& out_text)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadCardTimeInterval, (int32_t Dev_id, int32_t& out_first, int32_t& out_second)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadClockAIDData, (int32_t Dev_id, QString& out_rows)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadConsumeFixPrice, (int32_t Dev_id, int32_t& out_cents)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadConsumeMode, (int32_t Dev_id, int32_t& out_amount_mode, int32_t& out_trade_kind)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadConsumeRunMode,
       (int32_t Dev_id, int32_t& out_mode1, int32_t& out_mode2, int32_t& out_mode3, int32_t& out_mode4,
        int32_t& out_mode5, int32_t& out_mode6, int32_t& out_mode7, int32_t& out_mode8)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadConsumeStrategy,
       (int32_t Dev_id, int32_t first, int32_t second, int32_t count, int32_t& out_value1, int32_t& out_value2,
        QString& out_policies)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadConsumeTimeParam, (int32_t Dev_id, int32_t& out_auto_switch, int32_t& out_outside_periods)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadConsumeTimeSpan, (int32_t Dev_id, QString& out_rows, int32_t& out_count)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadDayConsumeLimit, (int32_t Dev_id, int32_t& out_cents)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadDinnerParam, (int32_t Dev_id, QString& out_meals)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadEnterpriseClockId, (int32_t Dev_id, QString& out_rows)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadManagerCard, (int32_t Dev_id, int32_t group, QString& out_card_no, int32_t& out_menu_type)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadNameListFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadOnlineCardMode, (int32_t Dev_id, int32_t& out_mode)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadPerConsumeLimit, (int32_t Dev_id, int32_t& out_cents)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadPriceOfmenu, (int32_t Dev_id, QString& out_prices)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadRecordCount, (int32_t Dev_id, int32_t& out_count)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadRecordReturnFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadRecordSaveFormat, (int32_t Dev_id, int32_t& out_length, QString& out_format)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadReserveMode,
       (int32_t Dev_id, int32_t& out_mode, int32_t& out_weekdays, int32_t& out_meals, int32_t& out_reserved)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadSoundSet,
       (int32_t Dev_id, int32_t& out_error_tone, int32_t& out_warning_tone, int32_t& out_key_tone)) {
  return NotMapped();
}

QV_ROW(IMealControl, ReadVerifyMode, (int32_t Dev_id, int32_t& out_verify, int32_t& out_meals, int32_t& out_reserved)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetAuthorMode, (int32_t Dev_id, int32_t mode)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetCPUAuthorMode, (int32_t Dev_id, int32_t mode)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetCPUCardKeySeed, (int32_t Dev_id, const QString& factor, const QString& second)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetCardFormatParam,
       (int32_t Dev_id, int32_t kind, int32_t bitmap, int32_t priority, int32_t state, int32_t consume_key,
        int32_t top_up_key, int32_t reserved)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetCardResultString, (int32_t Dev_id, int32_t value, const QString& text)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetCardTimeInterval, (int32_t Dev_id, int32_t first, int32_t second)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetClockAIDData, (int32_t Dev_id, const QString& rows)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetConsumeFixPrice, (int32_t Dev_id, int32_t cents)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetConsumeMode, (int32_t Dev_id, int32_t amount_mode, int32_t trade_kind)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetConsumeRunMode,
       (int32_t Dev_id, int32_t mode1, int32_t mode2, int32_t mode3, int32_t mode4, int32_t mode5, int32_t mode6,
        int32_t mode7, int32_t mode8)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetConsumeStrategy,
       (int32_t Dev_id, const QString& policy, int32_t& out_value1, int32_t& out_value2)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetConsumeTimeParam, (int32_t Dev_id, int32_t auto_switch, int32_t outside_periods)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetConsumeTimeSpan, (int32_t Dev_id, const QString& rows, int32_t count)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetDayConsumeLimit, (int32_t Dev_id, int32_t cents)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetDinnerParam, (int32_t Dev_id, const QString& meals)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetEnterpriseClockId, (int32_t Dev_id, const QString& rows)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetManagerCard,
       (int32_t Dev_id, int32_t group, int32_t menu_type, const QString& card_no, const QString& password)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetNameListFormat, (int32_t Dev_id, const QString& format, int32_t length)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetOnlineCardMode, (int32_t Dev_id, int32_t mode)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetPerConsumeLimit, (int32_t Dev_id, int32_t cents)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetPriceOfmenu, (int32_t Dev_id, const QString& prices)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetRecordReturnFormat, (int32_t Dev_id, int32_t length, const QString& format)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetRecordSaveFormat, (int32_t Dev_id, const QString& format, int32_t length)) {
  return NotMapped();
}

QV_ROW(IMealControl, SetSoundSet, (int32_t Dev_id, int32_t error_tone, int32_t warning_tone, int32_t key_tone)) {
  return NotMapped();
}

QV_ROW(IMealControl, WriteReserveMode,
       (int32_t Dev_id, int32_t mode, int32_t weekdays, int32_t meals, int32_t reserved)) {
  return NotMapped();
}

QV_ROW(IMealControl, WriteVerifyMode, (int32_t Dev_id, int32_t verify, int32_t reserved, int32_t meals)) {
  return NotMapped();
}

}  // namespace qv::devserver
