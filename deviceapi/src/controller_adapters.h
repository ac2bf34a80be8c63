// The device controller's adapters of the current protocol as rows: one row per adapter, naming
// the IQVProtocol operation it reaches, its parameters (in the order of the exports that call
// it) and the arguments it hands on. driver_controller.h declares a method per row and
// controller_adapters.cpp defines them; adapters whose conversion does not fit a row are written
// out there. Every adapter answers the operation's result code unchanged unless its row or
// comment says otherwise.
//
//   FORWARD(Adapter, Operation, (parameters), (arguments))
//       the operation's answer. Arguments may convert: Copied<T, N>(block) passes a copy of
//       the caller's N-entry block (its size is the operation's table size), Scratch<T>{} a
//       local the adapter discards, Zeroed(p) sets *p to 0 first.
//   ON_SUCCESS(Adapter, Operation, (parameters), (arguments), step)
//       as FORWARD; `step` (a statement on the controller) runs when the operation answered 0.
//   WORK_MODE_BYTE(Reader, Setter, index)
//       Reader(int32_t* value) and Setter(int32_t value) over byte `index` of the 8-byte
//       work-mode block (commands 0x0103 / 0x0183).
//   DELETE_ENTRY(Adapter, kind)
//       Adapter(const char* text): one name-list entry through DeleteListEntry (ListEntryKind).
#pragma once

// clang-format off
#define QV_CONTROLLER_FORWARDS(FORWARD) \
  FORWARD(ConsumeMachineDeductMoney, ConsumeMachineDeductMoney, (int32_t amount, int32_t* status), (amount, status)) \
  FORWARD(FixedUserParam, FixedUserParam, (int32_t value), (value)) \
  FORWARD(InitDeviceSetting, InitDeviceSetting, (int32_t kind), (kind)) \
  FORWARD(PrivateAutoUpgrade, PrivateAutoUpgrade, (char** version, uint8_t** info, int32_t* info_length), (version, info, info_length)) \
  FORWARD(PrivateDeviceFunction, PrivateDeviceFunction, (int32_t function, int32_t* result, uint8_t** block, int32_t unused), (function, result, block, unused)) \
  FORWARD(PrivateFlushCard, PrivateFlushCard, (int32_t kind, const uint8_t* data, int32_t length), (kind, data, length)) \
  FORWARD(PrivateNormalWork, PrivateNormalWork, (), ()) \
  FORWARD(PrivateReadDeviceSerial, PrivateReadDeviceSerial, (int32_t* value, int64_t* serial_number), (value, serial_number)) \
  FORWARD(PrivateReadMemory, PrivateReadMemory, (int32_t area, uint32_t address, int32_t* length, uint8_t** block, uint8_t* check), (area, address, length, block, check)) \
  FORWARD(PrivateReadSystemInfo, PrivateReadSystemInfo, (int32_t* value), (value)) \
  FORWARD(PrivateSetDeviceSerial, PrivateSetDeviceSerial, (int32_t value, int64_t serial_number), (value, serial_number)) \
  FORWARD(PrivateUpgrade, PrivateUpgrade, (int32_t* state), (state)) \
  FORWARD(PrivateWatchDog, PrivateWatchDog, (int32_t value), (value)) \
  /* the length travels as 16 bits */ \
  FORWARD(PrivateWriteMemory, PrivateWriteMemory, (int32_t area, uint32_t address, int32_t extra, int32_t length, const uint8_t* data), (area, address, extra, length & 0xFFFF, data)) \
  FORWARD(PrivateWriteUpgrade, PrivateWriteUpgrade, (uint32_t offset, uint32_t total_length, const uint8_t* block), (offset, total_length, block)) \
  FORWARD(ReadAutoCorrectTime, ReadAutoCorrectTime, (int32_t* a, int32_t* b, int32_t* c), (a, b, c)) \
  FORWARD(ReadBlackLightDisplayType, ReadBlackLightDisplayType, (int32_t* type), (type)) \
  FORWARD(ReadBlockParam, ReadBlockParam, (int32_t* first, int32_t* second, int32_t* third), (first, second, third)) \
  FORWARD(ReadCardArrayOfOpenDoor, ReadCardArrayOfOpenDoor, (int32_t number, int32_t* value, char* cards), (number, value, cards)) \
  FORWARD(ReadCardCountOfOpenDoor, ReadCardCountOfOpenDoor, (int32_t* count), (count)) \
  FORWARD(ReadCardFormatDirectory, ReadCardFormatDirectory, (int32_t* value), (value)) \
  FORWARD(ReadCardTimeInterval, ReadCardTimeInterval, (int32_t* first, int32_t* second), (first, second)) \
  FORWARD(ReadClockMark, ReadClockMark, (int32_t* mark, uint8_t** block, int32_t* block_length), (mark, block, block_length)) \
  FORWARD(ReadClockRecordTotal, ReadDeviceRecordTotal, (int32_t* first_count, int32_t* second_count), (first_count, second_count)) \
  FORWARD(ReadClockTime, ReadClockTime, (double* date_time), (date_time)) \
  FORWARD(ReadCommBaudRate, ReadClockBaudRate, (int32_t selector, int32_t* baud_rate), (selector, baud_rate)) \
  FORWARD(ReadDayProperty, ReadDayProperty, (int32_t* count, DayPropertyEntry* table), (count, table)) \
  /* the serial number is read and discarded */ \
  FORWARD(ReadDeviceID, ReadDeviceID, (int32_t* device_id), (device_id, Scratch<int64_t>{})) \
  FORWARD(ReadDeviceWorkTime, ReadDeviceWorkTime, (int32_t* values), (values)) \
  FORWARD(ReadDisplayBackLight, ReadDisplayBackLight, (int32_t* count, BackLightPeriod* periods), (count, periods)) \
  FORWARD(ReadDisplaySetup, ReadDisplaySetup, (int32_t page, uint8_t* buffer, int32_t* length), (page, buffer, length)) \
  FORWARD(ReadDoorControlParam, ReadDoorControlParam, (int32_t door, int32_t* a, int32_t* b, int32_t* c, int32_t* d), (door, a, b, c, d)) \
  FORWARD(ReadDoorLinkageParam, ReadDoorLinkageParam, (int32_t door, int32_t* value, int32_t* count, DoorLinkageEntry* table), (door, value, count, table)) \
  FORWARD(ReadDoorOpenKind, ReadDoorOpenKind, (int32_t* kind), (kind)) \
  FORWARD(ReadDoorParam, ReadDoorParam, (int32_t* a, int32_t* b), (a, b)) \
  FORWARD(ReadDoorPassword, ReadDoorPassword, (int32_t door, int32_t* value, char* text), (door, value, text)) \
  FORWARD(ReadDoorReaderEnterType, ReadDoorReaderEnterType, (int32_t reader, int32_t* type), (reader, type)) \
  FORWARD(ReadDoorTimeParam, ReadDoorTimeParam, (int32_t door, int32_t* value), (door, value)) \
  FORWARD(ReadLanIP, ReadLanIP, (uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac), (ip, mask, gateway, port1, port2, setting, mac)) \
  FORWARD(ReadManagerCard, ReadManagerCard, (int32_t group, int32_t* kind, char* card_text), (group, Zeroed(kind), card_text)) \
  FORWARD(ReadMFCardPasswordSelect, ReadMFCardPasswordSelect, (int32_t* value), (value)) \
  /* the start record index comes in a variable and goes on as its value (0 without one) */ \
  FORWARD(ReadRecord, ReadDeviceRecord, (int32_t mode, int32_t* count, int32_t* position, int32_t* record_length, uint8_t* records), (mode, count, ValueOf(position), record_length, records)) \
  FORWARD(ReadRecordSaveFormat, ReadRecordSaveFormat, (int32_t* record_length, char* format), (record_length, format)) \
  FORWARD(ReadRecordWarning, ReadRecordWarning, (int32_t* level), (level)) \
  FORWARD(ReadRemoteIP, NewReadRemoteIP, (char* address, int32_t* port, uint8_t* flags, uint8_t* rest, int32_t* rest_length), (address, port, flags, rest, rest_length)) \
  FORWARD(ReadStateLampTime, ReadStateLampTime, (int32_t* a, int32_t* b), (a, b)) \
  FORWARD(ReadTimeGroup, ReadTimeGroup, (int32_t* count, TimeGroupEntry* table), (count, table)) \
  FORWARD(ReadTimePeriods, ReadTimePeriods, (int32_t* count, TimePeriodEntry* table), (count, table)) \
  FORWARD(ReadWeekProperty, ReadWeekProperty, (WeekPropertyEntry* table), (table)) \
  FORWARD(RealControlDoor, RealControlDoor, (int32_t action), (action)) \
  FORWARD(RealReadDoorState, RealReadDoorState, (int32_t* state), (state)) \
  FORWARD(SetAlarm, SetAlarm, (int32_t on), (on != 0 ? output_bits::kAlarmOn : output_bits::kAllOff)) \
  FORWARD(SetAutoCorrectTime, SetAutoCorrectTime, (int32_t a, int32_t b, int32_t c), (a, b, c)) \
  FORWARD(SetBlackLightDisplayType, SetBlackLightDisplayType, (int32_t type), (type)) \
  FORWARD(SetBlockParam, SetBlockParam, (int32_t first, int32_t second, int32_t third), (first, second, third)) \
  FORWARD(Setbuzz, SetAlarm, (int32_t on), (on != 0 ? output_bits::kBuzzOn : output_bits::kBuzzOff)) \
  FORWARD(SetCardArrayOfOpenDoor, SetCardArrayOfOpenDoor, (int32_t number, int32_t value, const char* cards), (number, value, Copied<char, kOpenDoorCardSlots * kOpenDoorCardSlotSize>(cards))) \
  FORWARD(SetCardCountOfOpenDoor, SetCardCountOfOpenDoor, (int32_t count), (count)) \
  FORWARD(SetCardFormatDirectory, SetCardFormatDirectory, (int32_t value), (value)) \
  FORWARD(SetCardResult, SetCardResult, (int32_t kind, const char* text), (kind, text)) \
  FORWARD(SetCardTimeInterval, SetCardTimeInterval, (int32_t first, int32_t second), (first, second)) \
  FORWARD(SetClockMark, SetClockMark, (int32_t mark, const char* text), (mark, text)) \
  FORWARD(SetClockTime, SetClockTime, (double date_time), (date_time)) \
  FORWARD(SetDayProperty, SetDayProperty, (int32_t count, const DayPropertyEntry* table), (count, Copied<DayPropertyEntry, kDayPropertyEntries>(table))) \
  FORWARD(SetDeviceWorkTime, WriteDeviceWorkTime, (const int32_t* values), (values)) \
  FORWARD(SetDisplayBackLight, SetDisplayBackLight, (int32_t count, const BackLightPeriod* periods), (count, Copied<BackLightPeriod, kBackLightPeriods>(periods))) \
  FORWARD(SetDisplaySetup, SetDisplaySetup, (int32_t page, const uint8_t* setup, int32_t count), (page, setup, count)) \
  FORWARD(SetDoorControlParam, SetDoorControlParam, (int32_t door, int32_t a, int32_t b, int32_t c, int32_t d), (door, a, b, c, d)) \
  FORWARD(SetDoorLinkageParam, SetDoorLinkageParam, (int32_t door, int32_t value, int32_t count, const DoorLinkageEntry* table), (door, value, count, Copied<DoorLinkageEntry, kDoorLinkageEntries>(table))) \
  /* the door opens for a text that begins with "1" */ \
  FORWARD(SetDoorOpen, SetAlarm, (const char* open), (open != nullptr && open[0] == '1' ? output_bits::kDoorOpen : output_bits::kAllOff)) \
  FORWARD(SetDoorOpenKind, SetDoorOpenKind, (int32_t kind), (kind)) \
  FORWARD(SetDoorParam, SetDoorParam, (int32_t a, int32_t b), (a, b)) \
  FORWARD(SetDoorPassword, SetDoorPassword, (int32_t door, int32_t value, const char* text), (door, value, text)) \
  FORWARD(SetDoorReaderEnterType, SetDoorReaderEnterType, (int32_t reader, int32_t type), (reader, type)) \
  FORWARD(SetDoorTimeParam, SetDoorTimeParam, (int32_t door, int32_t value), (door, value)) \
  FORWARD(SetLanIP, InsideNewSetLanIP, (int32_t selector, const char* text), (selector, text)) \
  FORWARD(SetLanIPAndMac2, SetLanIPAndMac2, (uint32_t ip, uint32_t mask, uint32_t gateway, const uint8_t* mac, int32_t port1, int32_t port2, int32_t setting, int32_t device_number), (ip, mask, gateway, Copied<uint8_t, kMacBytes>(mac), port1, port2, setting, device_number)) \
  FORWARD(SetManagerCard, SetManagerCard, (int32_t group, int32_t kind, const char* card_text, const char* password_text), (group, kind, card_text, password_text)) \
  FORWARD(SetManagerCardEx, SetManagerCardEx, (int32_t group, int32_t kind, const char* card_hex, const char* password_hex), (group, kind, card_hex, password_hex)) \
  FORWARD(SetMFCardPassWordSelect, SetMFCardPassWordSelect, (int32_t value), (value)) \
  FORWARD(SetRecordWarning, SetRecordWarning, (int32_t level), (level)) \
  FORWARD(SetRemoteIP, NewSetRemoteIP, (const char* address, int32_t port, int32_t flags, const uint8_t* extra, int32_t extra_length), (address, port, flags, extra, extra_length)) \
  FORWARD(SetRingTime, SetRing, (int32_t count, const BellEntry* table), (count, Copied<BellEntry, kBellEntries>(table))) \
  FORWARD(SetSchedulingDisplayString, NewSetSchedulingDisplayString, (int32_t enable, int32_t option, const char* text), (enable, option, OrEmpty(text))) \
  FORWARD(SetStateLampTime, SetStateLampTime, (int32_t a, int32_t b), (a, b)) \
  FORWARD(SetTimeDisplayString, NewSetTimeDisplayString, (int32_t selector, const char* text), (selector, text, TextLength(text))) \
  FORWARD(SetTimeGroup, SetTimeGroup, (int32_t count, const TimeGroupEntry* table), (count, Copied<TimeGroupEntry, kTimeGroupCount * kTimeGroupEntries>(table))) \
  FORWARD(SetTimePeriods, SetTimePeriods, (int32_t count, const TimePeriodEntry* table), (count, Copied<TimePeriodEntry, kTimePeriodEntries>(table))) \
  /* seven 6-byte entries: the host's 42-byte block */ \
  FORWARD(SetWeekProperty, SetWeekProperty, (const WeekPropertyEntry* table), (Copied<WeekPropertyEntry, kWeekPropertyEntries>(table))) \
  /* fixed arguments */ \
  FORWARD(ClearAllReadCard, ClearAllReadCard, (), (kClearEveryCard, kNoCount)) \
  /* the mode is always 2 (delete the records read); the caller's mode is not sent */ \
  FORWARD(DelRecord, DeleteRecord, ([[maybe_unused]] int32_t mode, int32_t count), (kDeleteReadRecords, count)) \
  FORWARD(SetWholeTimeClock, WriteDeviceWorkTime, (), (kWholeTimeClock)) \
  FORWARD(DeleteAllAllowedCard, DeleteNameList, (), (list_code::kAllAllowed, nullptr, 0)) \
  FORWARD(DeleteAllAllowCharge, DeleteNameList, (), (list_code::kAllAllowCharge, nullptr, 0)) \
  FORWARD(DeleteAllBlackCard, DeleteNameList, (), (list_code::kAllBlack, nullptr, 0)) \
  FORWARD(DeleteAllCard, DeleteNameList, (), (list_code::kEveryList, nullptr, 0))

// The steps keep the controller's format caches in line with the device. The two format reads
// store what the device just answered, and the three setters drop the stored copy. A failed call
// skips the step, so a refused setter leaves the cached format in place. A step is pasted in after
// the call and uses the row's parameters by name: `CacheRecordFormat(record_length, format)`
// receives the same pointers the operation was given, so renaming a parameter means renaming it in
// the step too. Both record setters forget the one record format, whether the saved or the
// returned layout changed.
#define QV_CONTROLLER_ON_SUCCESS(ON_SUCCESS) \
  ON_SUCCESS(ReadRecordReturnFormat, ReadRecordReturnFormat, (int32_t* record_length, char* format), (record_length, format), CacheRecordFormat(record_length, format)) \
  ON_SUCCESS(ReadListCardSaveFormat, ReadListCardSaveFormat, (int32_t* record_length, char* format), (record_length, format), CacheNameListFormat(record_length, format)) \
  ON_SUCCESS(SetRecordReturnFormat, SetRecordReturnFormat, (int32_t record_length, const char* format), (record_length, format), ForgetRecordFormat()) \
  ON_SUCCESS(SetRecordSaveFormat, SetRecordSaveFormat, (const char* format, int32_t record_length), (format, record_length), ForgetRecordFormat()) \
  ON_SUCCESS(SetListCardSaveFormat, SetListCardSaveForamt, (const char* format, int32_t record_length), (format, record_length), ForgetNameListFormat()) \
  /* texts handed back NUL-terminated with zeros behind them */ \
  ON_SUCCESS(ReadClockInResult, ReadClockInResult, (int32_t* kind, char* text), (kind, text), TextBackIntoZeroedBuffer(text)) \
  ON_SUCCESS(ReadSchedulingDisplayString, NewReadSchedulingDisplayString, (int32_t* enable, int32_t* option, char* text), (enable, option, text), TextBackIntoZeroedBuffer(text)) \
  ON_SUCCESS(ReadTimeDisplayString, NewReadTimeDisplayString, (int32_t selector, char* text), (selector, text), TextBackIntoZeroedBuffer(text))

// All rows address the same 8-byte block, so the index alone decides which setting a pair touches
// and the order of the rows has no effect. Reader and setter share one index, which keeps a value
// written by one readable through the other: `SetDoorMachineMode` and `ReadDoorMachineMode` both
// mean byte 5. An index must stay within 0 to 7 and be used by one row only, or two settings would
// overwrite each other. Rows cover bytes 0 to 6; byte 7 has no adapter here. Values travel as
// int32_t, but a byte can hold only 0 to 255.
#define QV_CONTROLLER_WORK_MODE_BYTES(WORK_MODE_BYTE) \
  WORK_MODE_BYTE(ReadDeviceWorkMode, SetDeviceWorkMode, 0) \
  WORK_MODE_BYTE(ReadDeviceRecordSaveMode, SetDeviceRecordSaveMode, 1) \
  WORK_MODE_BYTE(ReadDeviceExtraInterMode, SetDeviceExtraInterMode, 2) \
  WORK_MODE_BYTE(ReadDeviceRingControlMode, SetDeviceRingControlMode, 3) \
  WORK_MODE_BYTE(ReadAttendMachineMode, SetAttendMachineMode, 4) \
  WORK_MODE_BYTE(ReadDoorMachineMode, SetDoorMachineMode, 5) \
  WORK_MODE_BYTE(ReadConsumeMachineMode, SetConsumeMachineMode, 6)

// The kind is all that tells these adapters apart, since each one hands its text to
// `DeleteListEntry`; a change there reaches all five. `DeleteAllowedCard` and `DeleteDoorPassCard`
// carry the same kind, so for one text they make the same request, and an entry deleted through
// one is gone for the other as well. Clearing a whole list is a different path: the `DeleteAll...`
// rows of the forward table call `DeleteNameList` with a list code and no text.
// `DeleteAllCardByEmpID` belongs here despite its name, because it takes a text and goes through
// the single-entry route. As in the other tables, a note between rows must be a block comment: the
// backslashes join the lines first, so a line comment would swallow the rows after it.
#define QV_CONTROLLER_ENTRY_DELETIONS(DELETE_ENTRY) \
  DELETE_ENTRY(DeleteBlackCard, ListEntryKind::kBlack) \
  DELETE_ENTRY(DeleteAllowedCard, ListEntryKind::kAllowed) \
  DELETE_ENTRY(DeleteDoorPassCard, ListEntryKind::kAllowed) \
  DELETE_ENTRY(DeleteAllowCharge, ListEntryKind::kAllowCharge) \
  DELETE_ENTRY(DeleteAllCardByEmpID, ListEntryKind::kEmployee)
// clang-format on
