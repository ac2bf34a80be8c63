// Every device-server method the controls call, one row each, in one list per interface.
//
// A row is X(Interface, Method, (parameters), (argument names)). Parameter names follow one
// rule that the fake server and the control host read from the row's text: a name starting with
// "out_" is filled by the server, "io_" is passed in and replaced, any other name is passed in.
// Outs and in/outs are non-const references; texts are QString, byte blocks QByteArray.
// The device id is the parameter named Dev_id (not always the first).
//
// Every method returns a CallResult: a code (0 = success) or "raised" with a message.
#pragma once

#define QV_IDEVCONTROL_METHODS(X)                                                                  \
  X(IDevControl, ChangeDeviceLanguage, (int32_t Dev_id, int32_t language), (Dev_id, language))     \
  X(IDevControl, CloseDevice, (int32_t Dev_id), (Dev_id))                                          \
  X(IDevControl, CloseDriver, (), ())                                                              \
  X(IDevControl, DownLoadFontLibrary, (int32_t Dev_id, int32_t kind, const QString& file_name),    \
    (Dev_id, kind, file_name))                                                                     \
  X(IDevControl, GetDeviceList, (QByteArray & out_table, int32_t & out_count), (out_table, out_count)) \
  X(IDevControl, InitDeviceSetting, (int32_t Dev_id, int32_t flags), (Dev_id, flags))             \
  X(IDevControl, OpenDevice,                                                                       \
    (int32_t Dev_id, int32_t & out_value1, double& out_version, int32_t& out_value2, QString& out_text), \
    (Dev_id, out_value1, out_version, out_value2, out_text))                                       \
  X(IDevControl, ReadAllDeviceWorkMode,                                                            \
    (int32_t Dev_id, int32_t & out_work_mode, int32_t & out_record_save, int32_t & out_extra_inter, \
     int32_t & out_ring_control, int32_t & out_attend_machine, int32_t & out_door_machine,        \
     int32_t & out_consume_machine, int32_t & out_operate_control),                                \
    (Dev_id, out_work_mode, out_record_save, out_extra_inter, out_ring_control, out_attend_machine, \
     out_door_machine, out_consume_machine, out_operate_control))                                  \
  X(IDevControl, ReadCardTimeInterval, (int32_t Dev_id, int32_t & out_same_card, int32_t & out_between_cards), \
    (Dev_id, out_same_card, out_between_cards))                                                    \
  X(IDevControl, ReadClockWIFI,                                                                    \
    (int32_t Dev_id, int32_t entry, int32_t & out_security, QString & out_name, QString & out_password), \
    (Dev_id, entry, out_security, out_name, out_password))                                         \
  X(IDevControl, ReadClockWIFIID, (int32_t Dev_id, int32_t & out_entry), (Dev_id, out_entry))      \
  X(IDevControl, ReadCurrentScheduling, (int32_t Dev_id, int32_t & out_number, QString & out_text), \
    (Dev_id, out_number, out_text))                                                                \
  X(IDevControl, ReadDeviceGroupSetup, (int32_t Dev_id, QString & out_groups), (Dev_id, out_groups)) \
  X(IDevControl, ReadDeviceLanguage, (int32_t Dev_id, int32_t & out_language), (Dev_id, out_language)) \
  X(IDevControl, ReadDeviceModel,                                                                  \
    (int32_t Dev_id, int32_t & out_type, int32_t & out_value1, int32_t & out_value2),              \
    (Dev_id, out_type, out_value1, out_value2))                                                    \
  X(IDevControl, ReadDeviceSerial, (int32_t Dev_id, int32_t & out_serial), (Dev_id, out_serial))  \
  X(IDevControl, ReadDeviceWorkTime,                                                               \
    (int32_t Dev_id, int32_t & out_w1, int32_t & out_w2, int32_t & out_w3, int32_t & out_w4,       \
     int32_t & out_w5, int32_t & out_w6),                                                          \
    (Dev_id, out_w1, out_w2, out_w3, out_w4, out_w5, out_w6))                                      \
  X(IDevControl, ReadDoorMachineMode, (int32_t Dev_id, int32_t & out_mode), (Dev_id, out_mode))   \
  X(IDevControl, ReadInterfaceParam,                                                               \
    (int32_t Dev_id, int32_t & out_in1, int32_t & out_in2, int32_t & out_in3),                     \
    (Dev_id, out_in1, out_in2, out_in3))                                                           \
  X(IDevControl, ReadManagerCard,                                                                  \
    (int32_t Dev_id, int32_t group, int32_t & out_menu_entry, QString & out_card_no),              \
    (Dev_id, group, out_menu_entry, out_card_no))                                                  \
  X(IDevControl, ReadRingTime, (int32_t Dev_id, int32_t & out_count, QByteArray & out_rings),      \
    (Dev_id, out_count, out_rings))                                                                \
  X(IDevControl, ReadStateLampTime, (int32_t Dev_id, int32_t & out_good_led, int32_t & out_error_led), \
    (Dev_id, out_good_led, out_error_led))                                                         \
  X(IDevControl, SetAllDeviceWorkMode,                                                             \
    (int32_t Dev_id, int32_t work_mode, int32_t record_save, int32_t extra_inter, int32_t ring_control, \
     int32_t attend_machine, int32_t door_machine, int32_t consume_machine, int32_t operate_control), \
    (Dev_id, work_mode, record_save, extra_inter, ring_control, attend_machine, door_machine,       \
     consume_machine, operate_control))                                                            \
  X(IDevControl, SetCardTimeInterval, (int32_t Dev_id, int32_t same_card, int32_t between_cards),  \
    (Dev_id, same_card, between_cards))                                                            \
  X(IDevControl, SetClockWIFI,                                                                     \
    (int32_t Dev_id, int32_t entry, int32_t security, const QString& name, const QString& password), \
    (Dev_id, entry, security, name, password))                                                     \
  X(IDevControl, SetClockWIFIID, (int32_t Dev_id, int32_t entry), (Dev_id, entry))                 \
  X(IDevControl, SetDeviceGroupSetup, (int32_t Dev_id, const QString& groups), (Dev_id, groups))   \
  X(IDevControl, SetDeviceLanguage, (int32_t Dev_id, int32_t language), (Dev_id, language))        \
  X(IDevControl, SetDeviceWorkTime,                                                                \
    (int32_t Dev_id, int32_t w1, int32_t w2, int32_t w3, int32_t w4, int32_t w5, int32_t w6),      \
    (Dev_id, w1, w2, w3, w4, w5, w6))                                                              \
  X(IDevControl, SetDoorMachineMode, (int32_t Dev_id, int32_t mode), (Dev_id, mode))               \
  X(IDevControl, SetInterfaceParam, (int32_t Dev_id, int32_t in1, int32_t in2, int32_t in3),       \
    (Dev_id, in1, in2, in3))                                                                       \
  X(IDevControl, SetManagerCard,                                                                   \
    (int32_t Dev_id, int32_t group, int32_t menu_entry, const QString& card_no, const QString& password), \
    (Dev_id, group, menu_entry, card_no, password))                                                \
  X(IDevControl, SetRingTime, (int32_t Dev_id, int32_t count, const QByteArray& rings),            \
    (Dev_id, count, rings))                                                                        \
  X(IDevControl, SetStateLampTime, (int32_t Dev_id, int32_t good_led, int32_t error_led),          \
    (Dev_id, good_led, error_led))                                                                 \
  X(IDevControl, TestConnect, (int32_t Dev_id), (Dev_id))

// The block calls carry no separate length, so the QByteArray's own size is the only one that
// travels, and kind picks which block is meant. SetReadCardKey has no reading row beside it, so a
// key that was sent can't be fetched back through this interface to compare it. ReadCardContrParam
// is the reverse case, a read without a matching set. A wrapper that reloads a page after writing
// it can therefore do so for the blocks, but not for the keys. The key is passed as text while the
// blocks are bytes, so the two aren't interchangeable.
#define QV_ICARDCONTROL_METHODS(X)                                                                 \
  X(ICardControl, ReadBlockParam, (int32_t Dev_id, int32_t kind, QByteArray & out_block),          \
    (Dev_id, kind, out_block))                                                                     \
  X(ICardControl, ReadCardContrParam, (int32_t Dev_id, int32_t & out_flag, int32_t & out_value),   \
    (Dev_id, out_flag, out_value))                                                                 \
  X(ICardControl, SetBlockParam, (int32_t Dev_id, int32_t kind, const QByteArray& block),          \
    (Dev_id, kind, block))                                                                         \
  X(ICardControl, SetReadCardKey, (int32_t Dev_id, int32_t index, const QString& key),             \
    (Dev_id, index, key))

// Read and set rows don't always mirror each other here. ReadDeviceLogoBmp fills the size first
// and the bitmap second, while SetDeviceLogoBmp takes the bitmap first and the size last.
// ReadCardResult returns a number and a text, but SetCardResult sends only the text. The backlight
// and scheduling rows do keep one order, with the count ahead of the data it goes with, so count
// and data have to be changed together. In SetLoginDisplayString both texts are QString, so
// swapping online and offline still compiles and shows up only on the device. An icon, screen or
// kind argument selects which item is meant.
#define QV_IDISPLAYCONTROL_METHODS(X)                                                              \
  X(IDisplayControl, ReadCardResult, (int32_t Dev_id, int32_t & out_value, QString & out_text),    \
    (Dev_id, out_value, out_text))                                                                 \
  X(IDisplayControl, ReadCardResultType, (int32_t Dev_id, int32_t & out_mode, int32_t & out_bits), \
    (Dev_id, out_mode, out_bits))                                                                  \
  X(IDisplayControl, ReadDeviceLogoBmp,                                                            \
    (int32_t Dev_id, int32_t icon, int32_t & out_size, QByteArray & out_bitmap),                   \
    (Dev_id, icon, out_size, out_bitmap))                                                          \
  X(IDisplayControl, ReadDisplayBackLight, (int32_t Dev_id, int32_t & out_count, QByteArray & out_periods), \
    (Dev_id, out_count, out_periods))                                                              \
  X(IDisplayControl, ReadDisplaySetup, (int32_t Dev_id, int32_t screen, QString & out_text),       \
    (Dev_id, screen, out_text))                                                                    \
  X(IDisplayControl, ReadLoginDisplayString, (int32_t Dev_id, QString & out_online, QString & out_offline), \
    (Dev_id, out_online, out_offline))                                                             \
  X(IDisplayControl, ReadPowerOnString, (int32_t Dev_id, QString & out_text), (Dev_id, out_text))  \
  X(IDisplayControl, ReadSchedulingDisplayString,                                                  \
    (int32_t Dev_id, int32_t & out_control_word, int32_t & out_count, QString & out_text),         \
    (Dev_id, out_control_word, out_count, out_text))                                               \
  X(IDisplayControl, ReadTimeDisplayString, (int32_t Dev_id, int32_t kind, QString & out_text),    \
    (Dev_id, kind, out_text))                                                                      \
  X(IDisplayControl, SetCardResult, (int32_t Dev_id, const QString& text), (Dev_id, text))         \
  X(IDisplayControl, SetCardResultType, (int32_t Dev_id, int32_t mode, int32_t bits), (Dev_id, mode, bits)) \
  X(IDisplayControl, SetDeviceLogoBmp,                                                             \
    (int32_t Dev_id, int32_t icon, const QByteArray& bitmap, int32_t size), (Dev_id, icon, bitmap, size)) \
  X(IDisplayControl, SetDisplayBackLight, (int32_t Dev_id, int32_t count, const QByteArray& periods), \
    (Dev_id, count, periods))                                                                      \
  X(IDisplayControl, SetDisplaySetup, (int32_t Dev_id, int32_t screen, const QString& text),        \
    (Dev_id, screen, text))                                                                        \
  X(IDisplayControl, SetLoginDisplayString,                                                        \
    (int32_t Dev_id, const QString& online, const QString& offline), (Dev_id, online, offline))    \
  X(IDisplayControl, SetPowerOnString, (int32_t Dev_id, const QString& text), (Dev_id, text))      \
  X(IDisplayControl, SetSchedulingDisplayString,                                                   \
    (int32_t Dev_id, int32_t control_word, int32_t count, const QString& text),                    \
    (Dev_id, control_word, count, text))                                                           \
  X(IDisplayControl, SetTimeDisplayString, (int32_t Dev_id, int32_t kind, const QString& text),    \
    (Dev_id, kind, text))

// Each Read row that has a Set row here lists its values in the same order, so what was read can
// be handed back position by position: ReadDoorControlParam(id, 2, a, b, c, d) is answered by
// SetDoorControlParam(id, 2, a, b, c, d). Most of these are neighbouring int32_t values, so the
// compiler won't notice two that change places. Where an argument such as door, rule, group,
// reader or item follows Dev_id, one call covers only that entry, and a full page takes a call for
// each. RealControlDoor and RealReadDoorState are no such pair: one sends a command, the other
// returns a state, and the two numbers shouldn't be mixed.
#define QV_IDOORCONTROL_METHODS(X)                                                                 \
  X(IDoorControl, ReadAutoCorrectTime,                                                             \
    (int32_t Dev_id, int32_t & out_kind, int32_t & out_cycle, int32_t & out_seconds),              \
    (Dev_id, out_kind, out_cycle, out_seconds))                                                    \
  X(IDoorControl, ReadBlackLightDisplayType, (int32_t Dev_id, int32_t & out_type), (Dev_id, out_type)) \
  X(IDoorControl, ReadCardArrayOfOpenDoor,                                                         \
    (int32_t Dev_id, int32_t group, int32_t & out_state, QString & out_cards),                     \
    (Dev_id, group, out_state, out_cards))                                                         \
  X(IDoorControl, ReadCardCountOfOpenDoor, (int32_t Dev_id, int32_t & out_count), (Dev_id, out_count)) \
  X(IDoorControl, ReadCardFormatDirectory, (int32_t Dev_id, int32_t & out_sector), (Dev_id, out_sector)) \
  X(IDoorControl, ReadDayProperty, (int32_t Dev_id, QString & out_rows), (Dev_id, out_rows))       \
  X(IDoorControl, ReadDoorControlParam,                                                            \
    (int32_t Dev_id, int32_t door, int32_t & out_input_enable, int32_t & out_input_level,          \
     int32_t & out_output_enable, int32_t & out_output_type),                                      \
    (Dev_id, door, out_input_enable, out_input_level, out_output_enable, out_output_type))         \
  X(IDoorControl, ReadDoorLinkageParam,                                                            \
    (int32_t Dev_id, int32_t rule, int32_t & out_event_id, int32_t & out_door_count, QString & out_linkage), \
    (Dev_id, rule, out_event_id, out_door_count, out_linkage))                                     \
  X(IDoorControl, ReadDoorOpenKind, (int32_t Dev_id, int32_t & out_kind), (Dev_id, out_kind))      \
  X(IDoorControl, ReadDoorOpenTime, (int32_t Dev_id, int32_t & out_lock_time, int32_t & out_open_timeout), \
    (Dev_id, out_lock_time, out_open_timeout))                                                     \
  X(IDoorControl, ReadDoorPassword,                                                                \
    (int32_t Dev_id, int32_t kind, int32_t & out_enabled, QString & out_password),                 \
    (Dev_id, kind, out_enabled, out_password))                                                     \
  X(IDoorControl, ReadDoorReaderEnterType, (int32_t Dev_id, int32_t reader, int32_t & out_type),   \
    (Dev_id, reader, out_type))                                                                    \
  X(IDoorControl, ReadDoorTimeParam, (int32_t Dev_id, int32_t item, int32_t & out_value),          \
    (Dev_id, item, out_value))                                                                     \
  X(IDoorControl, ReadRecordWarning, (int32_t Dev_id, int32_t & out_level), (Dev_id, out_level))   \
  X(IDoorControl, ReadTimeGroup, (int32_t Dev_id, QString & out_rows), (Dev_id, out_rows))         \
  X(IDoorControl, ReadTimePeriods, (int32_t Dev_id, int32_t & out_count, QString & out_rows),      \
    (Dev_id, out_count, out_rows))                                                                 \
  X(IDoorControl, ReadWeekProperty, (int32_t Dev_id, QString & out_rows), (Dev_id, out_rows))      \
  X(IDoorControl, RealControlDoor, (int32_t Dev_id, int32_t command), (Dev_id, command))           \
  X(IDoorControl, RealReadDoorState, (int32_t Dev_id, int32_t & out_state), (Dev_id, out_state))   \
  X(IDoorControl, SetAutoCorrectTime, (int32_t Dev_id, int32_t kind, int32_t cycle, int32_t seconds), \
    (Dev_id, kind, cycle, seconds))                                                                \
  X(IDoorControl, SetBlackLightDisplayType, (int32_t Dev_id, int32_t type), (Dev_id, type))        \
  X(IDoorControl, SetCardArrayOfOpenDoor,                                                          \
    (int32_t Dev_id, int32_t group, int32_t state, const QString& cards), (Dev_id, group, state, cards)) \
  X(IDoorControl, SetCardCountOfOpenDoor, (int32_t Dev_id, int32_t count), (Dev_id, count))        \
  X(IDoorControl, SetCardFormatDirectory, (int32_t Dev_id, int32_t sector), (Dev_id, sector))      \
  X(IDoorControl, SetDayProperty, (int32_t Dev_id, const QString& rows), (Dev_id, rows))           \
  X(IDoorControl, SetDoorControlParam,                                                             \
    (int32_t Dev_id, int32_t door, int32_t input_enable, int32_t input_level, int32_t output_enable, \
     int32_t output_type),                                                                         \
    (Dev_id, door, input_enable, input_level, output_enable, output_type))                         \
  X(IDoorControl, SetDoorLinkageParam,                                                             \
    (int32_t Dev_id, int32_t rule, int32_t event_id, int32_t door_count, const QString& linkage),  \
    (Dev_id, rule, event_id, door_count, linkage))                                                 \
  X(IDoorControl, SetDoorOpenKind, (int32_t Dev_id, int32_t kind), (Dev_id, kind))                 \
  X(IDoorControl, SetDoorOpenTime, (int32_t Dev_id, int32_t lock_time, int32_t open_timeout),      \
    (Dev_id, lock_time, open_timeout))                                                             \
  X(IDoorControl, SetDoorPassword,                                                                 \
    (int32_t Dev_id, int32_t kind, int32_t enabled, const QString& password),                      \
    (Dev_id, kind, enabled, password))                                                             \
  X(IDoorControl, SetDoorReaderEnterType, (int32_t Dev_id, int32_t reader, int32_t type),          \
    (Dev_id, reader, type))                                                                        \
  X(IDoorControl, SetDoorTimeParam, (int32_t Dev_id, int32_t item, int32_t value), (Dev_id, item, value)) \
  X(IDoorControl, SetRecordWarning, (int32_t Dev_id, int32_t level), (Dev_id, level))              \
  X(IDoorControl, SetTimeGroup, (int32_t Dev_id, const QString& rows), (Dev_id, rows))             \
  X(IDoorControl, SetTimePeriods, (int32_t Dev_id, int32_t count, const QString& rows),            \
    (Dev_id, count, rows))                                                                         \
  X(IDoorControl, SetWeekProperty, (int32_t Dev_id, const QString& rows), (Dev_id, rows))

// GetLineValue has no Dev_id, so DevIdIndex() gives -1 for it and code that picks a device by that
// index has to handle this. Its out_present flag is separate from the value, so a key with an
// empty value can be told from a key that isn't in the line. The two record formats are read with
// a length but set from the format text alone. IMealControl has methods of the same names that
// also take the length, so a call can't be moved from one interface to the other unchanged.
// ReadListCardTotal has the same parameters as IListControl.ReadListCardCount.
#define QV_IDATACONTROL_METHODS(X)                                                                 \
  X(IDataControl, CheckConnect,                                                                    \
    (int32_t Dev_id, int32_t & out_value1, QByteArray & out_data, int32_t & out_value2),           \
    (Dev_id, out_value1, out_data, out_value2))                                                    \
  X(IDataControl, GetLineValue,                                                                    \
    (const QString& line, const QString& key, QString& out_value, bool& out_present),              \
    (line, key, out_value, out_present))                                                           \
  X(IDataControl, ReadListCardTotal,                                                               \
    (int32_t Dev_id, int32_t & out_value, int32_t & out_capacity, int32_t & out_white, int32_t & out_black), \
    (Dev_id, out_value, out_capacity, out_white, out_black))                                       \
  X(IDataControl, ReadRecordCount, (int32_t Dev_id, int32_t & out_count, int32_t & out_uncollected), \
    (Dev_id, out_count, out_uncollected))                                                          \
  X(IDataControl, ReadRecordReturnFormat, (int32_t Dev_id, int32_t & out_length, QString & out_format), \
    (Dev_id, out_length, out_format))                                                              \
  X(IDataControl, ReadRecordSaveFormat, (int32_t Dev_id, int32_t & out_length, QString & out_format), \
    (Dev_id, out_length, out_format))                                                              \
  X(IDataControl, SetRecordReturnFormat, (int32_t Dev_id, const QString& format), (Dev_id, format)) \
  X(IDataControl, SetRecordSaveFormat, (int32_t Dev_id, const QString& format), (Dev_id, format))

// Two rows use an int32_t in both directions, so the caller passes a variable and reads it again
// afterwards. With ReadDeviceNameListByString, a caller that sets io_count to 50 must go by the
// value it finds after the call, not by 50. SetListCardMaxCount also replaces io_capacity,
// although its name says Set. The name-list arrays are the exception to the reference rule: they
// go as raw pointers, even for io_names, so the caller keeps the shared_ptr from
// CreateNameListArray alive for the whole call. ResetDownLoad takes no device id and so isn't tied
// to one device. List events can arrive while a call here is still running.
#define QV_ILISTCONTROL_METHODS(X)                                                                 \
  X(IListControl, ClearAllNamelist, (int32_t Dev_id), (Dev_id))                                    \
  X(IListControl, DeleteAllAllowedCard, (int32_t Dev_id), (Dev_id))                                \
  X(IListControl, DeleteAllBlackCard, (int32_t Dev_id), (Dev_id))                                  \
  X(IListControl, DeleteAllowedCard, (int32_t Dev_id, const QString& card_no), (Dev_id, card_no))  \
  X(IListControl, DeleteBlackCard, (int32_t Dev_id, const QString& card_no), (Dev_id, card_no))    \
  X(IListControl, DeleteNameList,                                                                  \
    (int32_t Dev_id, int32_t list_type, int32_t reserved, const QString& card_no),                 \
    (Dev_id, list_type, reserved, card_no))                                                        \
  X(IListControl, DownLoadNameList, (int32_t Dev_id, int32_t count, INameListArray* names),        \
    (Dev_id, count, names))                                                                        \
  X(IListControl, DownLoadNameListByString, (int32_t Dev_id, int32_t count, const QString& lines), \
    (Dev_id, count, lines))                                                                        \
  X(IListControl, ReadDeviceListCard, (int32_t Dev_id, INameListArray* io_names), (Dev_id, io_names)) \
  X(IListControl, ReadDeviceNameListByString,                                                      \
    (int32_t Dev_id, int32_t start, QString& out_lines, int32_t& io_count),                        \
    (Dev_id, start, out_lines, io_count))                                                          \
  X(IListControl, ReadDeviceNameListCount, (int32_t Dev_id, QString & out_counts), (Dev_id, out_counts)) \
  X(IListControl, ReadListCardCount,                                                               \
    (int32_t Dev_id, int32_t & out_value, int32_t & out_capacity, int32_t & out_white, int32_t & out_black), \
    (Dev_id, out_value, out_capacity, out_white, out_black))                                       \
  X(IListControl, ReadListCardSaveFormat, (int32_t Dev_id, int32_t & out_length, QString & out_format), \
    (Dev_id, out_length, out_format))                                                              \
  X(IListControl, ResetDownLoad, (), ())                                                           \
  X(IListControl, SetListCardMaxCount, (int32_t Dev_id, int32_t & io_capacity), (Dev_id, io_capacity)) \
  X(IListControl, SetListCardSaveFormat, (int32_t Dev_id, const QString& format), (Dev_id, format))

// Check the argument order of each row, because read and set differ in places where the types
// don't help. ReadVerifyMode returns verify, meals, reserved, but WriteVerifyMode takes verify,
// reserved, meals: values read as 1, 7, 0 are written back as 1, 0, 7, and the wrong order
// compiles too. SetRecordReturnFormat takes the length before the format, while
// SetRecordSaveFormat and SetNameListFormat take it after. ReadManagerCard and ReadRecordCount
// also exist on other interfaces with different parameters, which is why lookups use the full
// name. ReadCPUCardSetting has no Dev_id. SetConsumeStrategy fills two values although it is a
// set.
#define QV_IMEALCONTROL_METHODS(X)                                                                 \
  X(IMealControl, ReadAuthorMode, (int32_t Dev_id, int32_t & out_mode), (Dev_id, out_mode))        \
  X(IMealControl, ReadCPUAuthorMode, (int32_t Dev_id, int32_t & out_mode), (Dev_id, out_mode))     \
  X(IMealControl, ReadCPUCardAID,                                                                  \
    (int32_t Dev_id, int32_t & out_value1, int32_t & out_value2, QString & out_aid, int32_t & out_value3), \
    (Dev_id, out_value1, out_value2, out_aid, out_value3))                                         \
  X(IMealControl, ReadCPUCardSetting,                                                              \
    (int32_t & out_value, QString & out_text1, QString & out_text2, QString & out_text3,           \
     QString & out_text4, QString & out_text5),                                                    \
    (out_value, out_text1, out_text2, out_text3, out_text4, out_text5))                            \
  X(IMealControl, ReadCardFormatParam,                                                             \
    (int32_t Dev_id, int32_t kind, int32_t & out_result, int32_t & out_bitmap, int32_t & out_priority, \
     int32_t & out_state, int32_t & out_consume_key, int32_t & out_top_up_key, int32_t & out_reserved), \
    (Dev_id, kind, out_result, out_bitmap, out_priority, out_state, out_consume_key, out_top_up_key, \
     out_reserved))                                                                                \
  X(IMealControl, ReadCardResultString, (int32_t Dev_id, int32_t & out_value, QString & out_text), \
    (Dev_id, out_value, out_text))                                                                 \
  X(IMealControl, ReadCardTimeInterval, (int32_t Dev_id, int32_t & out_first, int32_t & out_second), \
    (Dev_id, out_first, out_second))                                                               \
  X(IMealControl, ReadClockAIDData, (int32_t Dev_id, QString & out_rows), (Dev_id, out_rows))      \
  X(IMealControl, ReadConsumeFixPrice, (int32_t Dev_id, int32_t & out_cents), (Dev_id, out_cents)) \
  X(IMealControl, ReadConsumeMode, (int32_t Dev_id, int32_t & out_amount_mode, int32_t & out_trade_kind), \
    (Dev_id, out_amount_mode, out_trade_kind))                                                     \
  X(IMealControl, ReadConsumeRunMode,                                                              \
    (int32_t Dev_id, int32_t & out_mode1, int32_t & out_mode2, int32_t & out_mode3, int32_t & out_mode4, \
     int32_t & out_mode5, int32_t & out_mode6, int32_t & out_mode7, int32_t & out_mode8),          \
    (Dev_id, out_mode1, out_mode2, out_mode3, out_mode4, out_mode5, out_mode6, out_mode7, out_mode8)) \
  X(IMealControl, ReadConsumeStrategy,                                                             \
    (int32_t Dev_id, int32_t first, int32_t second, int32_t count, int32_t& out_value1,             \
     int32_t& out_value2, QString& out_policies),                                                  \
    (Dev_id, first, second, count, out_value1, out_value2, out_policies))                          \
  X(IMealControl, ReadConsumeTimeParam,                                                            \
    (int32_t Dev_id, int32_t & out_auto_switch, int32_t & out_outside_periods),                    \
    (Dev_id, out_auto_switch, out_outside_periods))                                                \
  X(IMealControl, ReadConsumeTimeSpan, (int32_t Dev_id, QString & out_rows, int32_t & out_count),  \
    (Dev_id, out_rows, out_count))                                                                 \
  X(IMealControl, ReadDayConsumeLimit, (int32_t Dev_id, int32_t & out_cents), (Dev_id, out_cents)) \
  X(IMealControl, ReadDinnerParam, (int32_t Dev_id, QString & out_meals), (Dev_id, out_meals))     \
  X(IMealControl, ReadEnterpriseClockId, (int32_t Dev_id, QString & out_rows), (Dev_id, out_rows)) \
  X(IMealControl, ReadManagerCard,                                                                 \
    (int32_t Dev_id, int32_t group, QString & out_card_no, int32_t & out_menu_type),               \
    (Dev_id, group, out_card_no, out_menu_type))                                                   \
  X(IMealControl, ReadNameListFormat, (int32_t Dev_id, int32_t & out_length, QString & out_format), \
    (Dev_id, out_length, out_format))                                                              \
  X(IMealControl, ReadOnlineCardMode, (int32_t Dev_id, int32_t & out_mode), (Dev_id, out_mode))    \
  X(IMealControl, ReadPerConsumeLimit, (int32_t Dev_id, int32_t & out_cents), (Dev_id, out_cents)) \
  X(IMealControl, ReadPriceOfmenu, (int32_t Dev_id, QString & out_prices), (Dev_id, out_prices))   \
  X(IMealControl, ReadRecordCount, (int32_t Dev_id, int32_t & out_count), (Dev_id, out_count))     \
  X(IMealControl, ReadRecordReturnFormat, (int32_t Dev_id, int32_t & out_length, QString & out_format), \
    (Dev_id, out_length, out_format))                                                              \
  X(IMealControl, ReadRecordSaveFormat, (int32_t Dev_id, int32_t & out_length, QString & out_format), \
    (Dev_id, out_length, out_format))                                                              \
  X(IMealControl, ReadReserveMode,                                                                 \
    (int32_t Dev_id, int32_t & out_mode, int32_t & out_weekdays, int32_t & out_meals, int32_t & out_reserved), \
    (Dev_id, out_mode, out_weekdays, out_meals, out_reserved))                                     \
  X(IMealControl, ReadSoundSet,                                                                    \
    (int32_t Dev_id, int32_t & out_error_tone, int32_t & out_warning_tone, int32_t & out_key_tone), \
    (Dev_id, out_error_tone, out_warning_tone, out_key_tone))                                      \
  X(IMealControl, ReadVerifyMode,                                                                  \
    (int32_t Dev_id, int32_t & out_verify, int32_t & out_meals, int32_t & out_reserved),           \
    (Dev_id, out_verify, out_meals, out_reserved))                                                 \
  X(IMealControl, SetAuthorMode, (int32_t Dev_id, int32_t mode), (Dev_id, mode))                   \
  X(IMealControl, SetCPUAuthorMode, (int32_t Dev_id, int32_t mode), (Dev_id, mode))                \
  X(IMealControl, SetCPUCardKeySeed, (int32_t Dev_id, const QString& factor, const QString& second), \
    (Dev_id, factor, second))                                                                      \
  X(IMealControl, SetCardFormatParam,                                                              \
    (int32_t Dev_id, int32_t kind, int32_t bitmap, int32_t priority, int32_t state, int32_t consume_key, \
     int32_t top_up_key, int32_t reserved),                                                        \
    (Dev_id, kind, bitmap, priority, state, consume_key, top_up_key, reserved))                    \
  X(IMealControl, SetCardResultString, (int32_t Dev_id, int32_t value, const QString& text),       \
    (Dev_id, value, text))                                                                         \
  X(IMealControl, SetCardTimeInterval, (int32_t Dev_id, int32_t first, int32_t second),            \
    (Dev_id, first, second))                                                                       \
  X(IMealControl, SetClockAIDData, (int32_t Dev_id, const QString& rows), (Dev_id, rows))          \
  X(IMealControl, SetConsumeFixPrice, (int32_t Dev_id, int32_t cents), (Dev_id, cents))            \
  X(IMealControl, SetConsumeMode, (int32_t Dev_id, int32_t amount_mode, int32_t trade_kind),       \
    (Dev_id, amount_mode, trade_kind))                                                             \
  X(IMealControl, SetConsumeRunMode,                                                               \
    (int32_t Dev_id, int32_t mode1, int32_t mode2, int32_t mode3, int32_t mode4, int32_t mode5,    \
     int32_t mode6, int32_t mode7, int32_t mode8),                                                 \
    (Dev_id, mode1, mode2, mode3, mode4, mode5, mode6, mode7, mode8))                              \
  X(IMealControl, SetConsumeStrategy,                                                              \
    (int32_t Dev_id, const QString& policy, int32_t& out_value1, int32_t& out_value2),             \
    (Dev_id, policy, out_value1, out_value2))                                                      \
  X(IMealControl, SetConsumeTimeParam, (int32_t Dev_id, int32_t auto_switch, int32_t outside_periods), \
    (Dev_id, auto_switch, outside_periods))                                                        \
  X(IMealControl, SetConsumeTimeSpan, (int32_t Dev_id, const QString& rows, int32_t count),        \
    (Dev_id, rows, count))                                                                         \
  X(IMealControl, SetDayConsumeLimit, (int32_t Dev_id, int32_t cents), (Dev_id, cents))            \
  X(IMealControl, SetDinnerParam, (int32_t Dev_id, const QString& meals), (Dev_id, meals))         \
  X(IMealControl, SetEnterpriseClockId, (int32_t Dev_id, const QString& rows), (Dev_id, rows))     \
  X(IMealControl, SetManagerCard,                                                                  \
    (int32_t Dev_id, int32_t group, int32_t menu_type, const QString& card_no, const QString& password), \
    (Dev_id, group, menu_type, card_no, password))                                                 \
  X(IMealControl, SetNameListFormat, (int32_t Dev_id, const QString& format, int32_t length),      \
    (Dev_id, format, length))                                                                      \
  X(IMealControl, SetOnlineCardMode, (int32_t Dev_id, int32_t mode), (Dev_id, mode))               \
  X(IMealControl, SetPerConsumeLimit, (int32_t Dev_id, int32_t cents), (Dev_id, cents))            \
  X(IMealControl, SetPriceOfmenu, (int32_t Dev_id, const QString& prices), (Dev_id, prices))       \
  X(IMealControl, SetRecordReturnFormat, (int32_t Dev_id, int32_t length, const QString& format),  \
    (Dev_id, length, format))                                                                      \
  X(IMealControl, SetRecordSaveFormat, (int32_t Dev_id, const QString& format, int32_t length),    \
    (Dev_id, format, length))                                                                      \
  X(IMealControl, SetSoundSet, (int32_t Dev_id, int32_t error_tone, int32_t warning_tone, int32_t key_tone), \
    (Dev_id, error_tone, warning_tone, key_tone))                                                  \
  X(IMealControl, WriteReserveMode,                                                                \
    (int32_t Dev_id, int32_t mode, int32_t weekdays, int32_t meals, int32_t reserved),             \
    (Dev_id, mode, weekdays, meals, reserved))                                                     \
  X(IMealControl, WriteVerifyMode, (int32_t Dev_id, int32_t verify, int32_t reserved, int32_t meals), \
    (Dev_id, verify, reserved, meals))

// No row here has a Dev_id, because the array is an object of the server and not a device; entries
// reach a device only when the array is passed to an IListControl call. To send, a caller adds the
// entries one by one and gives DownLoadNameList the array with its count. To receive, it passes
// the array to ReadDeviceListCard, asks Count and fetches each entry with GetItem. A CallResult
// has room only for a code and a message, so even the count comes back through a reference. Add
// and GetItem can fail like any other call, so a loop has to check each result.
#define QV_INAMELISTARRAY_METHODS(X)                                                               \
  X(INameListArray, Add, (const TNameList& entry), (entry))                                        \
  X(INameListArray, Clear, (), ())                                                                 \
  X(INameListArray, Count, (int32_t & out_count), (out_count))                                     \
  X(INameListArray, GetItem, (int32_t index, TNameList& out_entry), (index, out_entry))

// Fetching a photo takes two steps: ReadPhotoInfo gives the size for a serial, and ReadPhotoData
// then needs that serial and size as inputs. ReadPhotoData has no out parameter, so the call
// itself hands back nothing but its CallResult; a caller must not expect the picture bytes from
// it. ReadPhotoStorageInfo reports the last serial, which gives a caller a bound for the serials
// it asks for. The size kind comes back both there and from ReadPhotoType, and SetPhotoType is the
// row that changes it. It is a kind and not a byte size, so it can't stand in for the size
// argument of ReadPhotoData.
#define QV_IPHOTOCONTROL_METHODS(X)                                                                \
  X(IPhotoControl, ReadPhotoData, (int32_t Dev_id, int32_t serial, int32_t size, int32_t reserved), \
    (Dev_id, serial, size, reserved))                                                              \
  X(IPhotoControl, ReadPhotoInfo, (int32_t Dev_id, int32_t serial, int32_t & out_size),            \
    (Dev_id, serial, out_size))                                                                    \
  X(IPhotoControl, ReadPhotoStorageInfo,                                                           \
    (int32_t Dev_id, int32_t & out_capacity, int32_t & out_stored, int32_t & out_last_serial,      \
     int32_t & out_size_kind),                                                                     \
    (Dev_id, out_capacity, out_stored, out_last_serial, out_size_kind))                            \
  X(IPhotoControl, ReadPhotoType, (int32_t Dev_id, int32_t & out_size_kind), (Dev_id, out_size_kind)) \
  X(IPhotoControl, SetPhotoType, (int32_t Dev_id, int32_t size_kind), (Dev_id, size_kind))

// The calls have an order: UDiskCreateNameListFile first, then UDiskWriteNameList once for each
// line, then UDiskCloseFile. No file handle passes between them, so the open file is state on the
// server's side, and all three calls belong on the same connection. After a failed write the close
// is still needed to end the file. In the create row Dev_id is the second parameter, so
// DevIdIndex() has to give 1 here; code that takes the first argument as the device would pick up
// reserved instead. The write and close rows have no device id at all and give -1.
#define QV_IUDISKCONTROL_METHODS(X)                                                                \
  X(IUDiskControl, UDiskCloseFile, (), ())                                                         \
  X(IUDiskControl, UDiskCreateNameListFile,                                                        \
    (int32_t reserved, int32_t Dev_id, const QString& drive, int32_t kind, const QString& format,  \
     int32_t length, int32_t serial_low, int32_t serial_high),                                     \
    (reserved, Dev_id, drive, kind, format, length, serial_low, serial_high))                      \
  X(IUDiskControl, UDiskWriteNameList, (const QString& line), (line))

// All of them, interface by interface.
#define QV_DEVICE_SERVER_METHODS(X) \
  QV_IDEVCONTROL_METHODS(X)         \
  QV_ICARDCONTROL_METHODS(X)        \
  QV_IDISPLAYCONTROL_METHODS(X)     \
  QV_IDOORCONTROL_METHODS(X)        \
  QV_IDATACONTROL_METHODS(X)        \
  QV_ILISTCONTROL_METHODS(X)        \
  QV_IMEALCONTROL_METHODS(X)        \
  QV_INAMELISTARRAY_METHODS(X)      \
  QV_IPHOTOCONTROL_METHODS(X)       \
  QV_IUDISKCONTROL_METHODS(X)
