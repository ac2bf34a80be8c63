// The operations of IQVProtocol in interface order (the device API library calls them by
// vtable slot, so the order below is the binary interface; never reorder or insert).
//
//   BUILT(Name, (parameters))  an operation with a body of its own in a command family file
//   ALIAS(Name, (parameters), Target, (arguments))
//                              another name for a built operation: it calls Target with the
//                              arguments and answers its result (buffer sizes as Target's)
//
// Every operation returns an int32_t result code. Buffer sizes of out-parameters are
// documented with each operation's implementation.
#pragma once
#include "protocol/setting_records.h"

// Expands one entry per operation through two macros the user passes in, so the pure virtuals and
// the name array in iqvprotocol.h stay in step. Nothing separates entries: each passed macro
// supplies its own semicolon or comma. Parentheses keep a parameter list, commas included, one
// macro argument. Notes inside must be block comments, since a line comment would swallow the
// remaining continued lines. Numbered markers count from 1 after the three base methods, so
// operation 11, CmdReadCardTimeInterval, has zero-based vtable index 13. An alias may target
// another alias (ReadLanIP2, ReadLanIP, CmdReadLanIP) or adapt arguments, as NewControlICCard
// drops two.
#define QV_IQVPROTOCOL_OPERATIONS(BUILT, ALIAS) \
  /* 1 */ \
  BUILT(SetClockID, (int32_t clock_id)) \
  BUILT(SetCommClass, (ICommClass* comm, TConnectParams params)) \
  BUILT(ReadClockSerialNo, (uint8_t* id_bytes /* 1024 bytes */, char* serial_text /* 1024 bytes */)) \
  BUILT(CmdReadClockBaudRate, (int32_t selector, int32_t* baud_rate)) \
  BUILT(CmdReadLanIP, (uint8_t* ip /* 1024 bytes, 4 used */, uint8_t* mask /* 1024 */, uint8_t* gateway /* 1024 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */)) \
  BUILT(GetClockVersion, (char* model_name /* 1024 bytes */, double* firmware_version, char* device_text /* 1024 bytes */)) \
  BUILT(CmdSetDeviceID, (int32_t device_id)) \
  BUILT(CmdSetClockBaudRate, (int32_t selector, int32_t baud_rate)) \
  BUILT(CmdSetLanIP, (int32_t selector, const uint8_t* value, int32_t value_length)) \
  BUILT(CmdReadClockTime, (double* date_time)) \
  /* 11 */ \
  BUILT(CmdReadCardTimeInterval, (int32_t* first, int32_t* second)) \
  BUILT(CmdReadAllDeviceWorkMode, (uint8_t* block /* 1024 bytes */)) \
  BUILT(CmdReadManagerCard, (int32_t index, int32_t* kind, uint8_t* card /* 1024 bytes */)) \
  BUILT(CmdSetClockTime, (double date_time)) \
  BUILT(CmdSetCardTimeInterval, (int32_t first, int32_t second)) \
  BUILT(CmdSetAllDeviceWorkMode, (const uint8_t* block /* 8 bytes */)) \
  BUILT(CmdSetManagerCard, (int32_t index, int32_t kind, const uint8_t* card /* 4 bytes */, const uint8_t* password /* 3 bytes */)) \
  BUILT(CmdSetManagerCardEx, (int32_t index, int32_t kind, const char* card_hex, const char* password_hex)) \
  /* the same result, 1000 + status: a bare status would read as one of the shared result codes */ \
  ALIAS(CmdInitDeviceSetting2, (int32_t kind), CmdInitDeviceSetting, (kind)) \
  BUILT(SetK20StaticIP, (const char* ip, const char* mask, const char* gateway, int32_t port_sent_second, int32_t port_sent_first, int32_t extra, const char* mac)) \
  /* 21 */ \
  BUILT(CmdInitDeviceSetting, (int32_t kind)) \
  BUILT(CmdReadDeviceScheduling, (int32_t* first, uint8_t* block /* 1024 bytes */)) \
  BUILT(CmdReadDeviceGroupSetup, (uint8_t* bitmap /* 1024 bytes */)) \
  BUILT(CmdSetDeviceScheduling, (int32_t value)) \
  BUILT(CmdSetDeviceGroupSetup, (const uint8_t* bitmap /* 32 bytes */)) \
  BUILT(CmdReadSchedulingDisplayString, (int32_t* enable, int32_t* option, uint8_t* data /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadDeviceLogoBmp, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadDisplaySetup, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadTimeDisplayString, (int32_t selector, uint8_t* data /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdReadClockInResult, (int32_t* kind, uint8_t* data /* 1024 bytes */, int32_t* length)) \
  /* 31 */ \
  BUILT(CmdReadClockMark, (int32_t* mark, uint8_t** block, int32_t* block_length)) \
  BUILT(CmdSetSchedulingDisplayString, (int32_t enable, int32_t option, const uint8_t* data, int32_t length)) \
  BUILT(CmdSetDeviceLogoBmp, (int32_t selector, const uint8_t* bitmap, int32_t count)) \
  BUILT(CmdSetDisplaySetup, (int32_t selector, const uint8_t* setup, int32_t count)) \
  BUILT(CmdSetTimeDisplayString, (int32_t selector, const uint8_t* data, int32_t length)) \
  BUILT(CmdSetCardResult, (int32_t kind, const uint8_t* data, int32_t length)) \
  BUILT(CmdSetClockMark, (int32_t mark, const char* text)) \
  BUILT(CmdSetDisplayScreen, (int32_t value, const uint8_t* text, int32_t length)) \
  BUILT(CmdSetDisplayScroll, (int32_t value, const uint8_t* text, int32_t length)) \
  BUILT(ReadRecordStorageFormatEx, (int32_t* record_length, char* format /* 1024 bytes */)) \
  /* 41 */ \
  BUILT(ReadRecordReturnFormatEx, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(BatchReadRecordEx, (int32_t mode, int32_t* count, int32_t position, int32_t* record_length, uint8_t* records /* 1024 bytes */)) \
  BUILT(CmdReadDeviceRecordTotal, (int32_t* first_count, int32_t* second_count)) \
  BUILT(SetRecordStorageFormatEx, (const char* format, int32_t record_length)) \
  BUILT(SetRecordReturnFormatEx, (int32_t record_length, const char* format)) \
  BUILT(ClearAllReadCard, (int32_t type, const uint8_t* count /* 4 bytes, most significant first */)) \
  BUILT(ReadNameListFormatEx, (int32_t* record_length, char* format /* 1024 bytes */)) \
  BUILT(CmdReadListCardTotal, (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4)) \
  BUILT(SetNameListFormatEx, (const char* format, int32_t record_length)) \
  BUILT(CmdSetListCardTotal, (int32_t* maximum)) \
  /* 51 */ \
  BUILT(DeleteNameList, (int32_t list_type, const uint8_t* data, int32_t length)) \
  BUILT(CmdDownLoadCardList, (int32_t allowed, int32_t flags, int32_t entry_byte, const uint8_t* block /* 6 bytes or null */, int32_t count, int32_t length, const uint8_t* data)) \
  BUILT(TestListCard, (const char* card_number, int32_t* result, int32_t* value, uint8_t** block /* malloc, caller frees */)) \
  BUILT(CmdReadBlockParam, (int32_t* first, int32_t* second, int32_t* third)) \
  BUILT(CmdRead0602, (int32_t index, uint8_t** block /* 16 bytes, malloc */)) \
  BUILT(CmdRead0641, (int32_t* byte_value, uint32_t* value)) \
  BUILT(CmdSetBlockParam, (int32_t first, int32_t second, int32_t third)) \
  BUILT(CmdSet0682, (int32_t index, const uint8_t* entry /* 16 bytes */)) \
  BUILT(CmdWriteDeviceICCardPassWord, (int32_t value, const uint8_t* first /* 6 bytes */, const uint8_t* second /* 6 bytes */)) \
  BUILT(CmdControlICCard, (int32_t control)) \
  /* 61 */ \
  BUILT(CmdReadWordBmp, (const char* character /* 2 bytes used */, uint8_t** bitmap /* malloc'd, caller frees */, int32_t* bitmap_length /* may be NULL */)) \
  BUILT(CmdReadWordParam, (uint8_t* param, int32_t* value2, int32_t* value3)) \
  BUILT(CmdWriteWordBmp, (const uint8_t* code /* 2 bytes */, const uint8_t* bitmap /* 32 bytes */)) \
  BUILT(CmdWriteWordParam, (int32_t param, int32_t value)) \
  BUILT(CmdWriteWordPage, (uint32_t page, int32_t kind, const uint8_t* page_data /* 256 bytes */)) \
  BUILT(CmdReadRing, (int32_t* count, uint8_t* entries /* 165 bytes */)) \
  BUILT(CmdReadStateLampTime, (int32_t* a, int32_t* b)) \
  BUILT(CmdReadDoorParam, (int32_t* a, int32_t* b)) \
  BUILT(CmdRead0841, (int32_t* value)) \
  BUILT(CmdSetRing, (int32_t count, const uint8_t* entries /* count * 5 bytes, count <= 33 */)) \
  /* 71 */ \
  BUILT(CmdSetStateLampTime, (int32_t a, int32_t b)) \
  BUILT(CmdSetDoorParam, (int32_t a, int32_t b)) \
  BUILT(CmdSetAlarm, (int32_t bits)) \
  BUILT(CmdReadDeviceSerial, (int32_t* value, uint8_t* serial /* 8 bytes */)) \
  BUILT(CmdReadLanIPAndMac, (uint8_t* ip /* 4 */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* first_port, int32_t* second_port, int32_t* extra, uint8_t* mac /* 6 */)) \
  BUILT(CmdReadDeviceTypeAndEdition, (uint8_t* type /* 1024 */, uint8_t* edition /* 1024 */, uint8_t* text /* 1024 */, int32_t* text_length)) \
  BUILT(CmdReadMemory, (int32_t area, uint32_t address, int32_t* length, uint8_t** block, uint8_t* check)) \
  BUILT(CmdReadSystemInfo, (int32_t* value)) \
  BUILT(CmdSetDeviceSerial, (int32_t value, const uint8_t* serial /* 8 bytes */)) \
  BUILT(CmdSetDeviceIP, (const uint8_t* ip /* 4 */, const uint8_t* mask /* 4 */, const uint8_t* gateway /* 4 */, int32_t first_port, int32_t second_port, int32_t extra, const uint8_t* mac /* 6 */)) \
  /* 81 */ \
  BUILT(CmdSetDeviceTypeAndEdition, (const uint8_t* type /* 2 */, const uint8_t* edition /* 4 */, const uint8_t* block, int32_t block_length)) \
  BUILT(CmdWriteMemory, (int32_t area, uint32_t address, int32_t extra, int32_t length, const uint8_t* data)) \
  BUILT(CmdFlushCard, (int32_t kind, const uint8_t* data, int32_t length)) \
  BUILT(CmdDeviceFunction, (int32_t function, int32_t* result, uint8_t** block, int32_t unused)) \
  BUILT(CmdWatchDog, (int32_t value)) \
  BUILT(InsideNewReadDeviceTypeEx, (char* model_name /* 1024 bytes */, double* firmware_version, int32_t* model_number, int32_t* value1, int32_t* value2, char* device_text /* 1024 bytes */)) \
  BUILT(InsideNewSetDeviceTypeEx, (const char* model_name, const char* device_text)) \
  BUILT(CmdUpgrade, (int32_t* state)) \
  BUILT(CmdAutoUpgrade, (char** version /* malloc'd, caller frees */, uint8_t** info /* malloc'd, NUL behind, caller frees */, int32_t* info_length /* may be NULL */)) \
  BUILT(CmdNormalWork, ()) \
  /* 91 */ \
  BUILT(CmdWriteUpgrade, (uint32_t offset, uint32_t total_length, const uint8_t* block /* 256 bytes */)) \
  BUILT(ReadWordBlock, (int32_t block, uint8_t** data /* malloc'd 256 bytes, caller frees */)) \
  BUILT(CmdReadDisplayContrast, (int32_t* contrast)) \
  BUILT(CmdSetDisplayContrast, (int32_t contrast)) \
  BUILT(CmdReadMFCardPasswordSelect, (int32_t* value)) \
  BUILT(CmdSetMFCardPassWordSelect, (int32_t value)) \
  BUILT(CmdReadDeviceListCard, (int32_t* count, int32_t position, int32_t* record_length, uint8_t* entries /* 1024 bytes */, int32_t* data_length)) \
  BUILT(CmdGetTypeAndMode, (int32_t* value)) \
  BUILT(CmdSetTypeAndMode, (int32_t value)) \
  BUILT(CmdReadCOMInfo, (int32_t* value)) \
  /* 101 */ \
  BUILT(CmdSetCOMInfo, (int32_t value)) \
  BUILT(CmdReadCOMInfo1, (int32_t* value)) \
  BUILT(CmdSetCOMInfo1, (int32_t value)) \
  BUILT(CmdReadCardResultType, (int32_t* first, int32_t* second)) \
  BUILT(CmdSetCardResultType, (int32_t first, int32_t second)) \
  BUILT(CmdReadDeviceCustomMask, (char* text /* 1024 bytes */)) \
  BUILT(CmdSetDeviceCustomMask, (const char* text)) \
  BUILT(CmdReadInterfaceParam, (int32_t* a, int32_t* b, int32_t* c)) \
  BUILT(CmdSetInterfaceParam, (int32_t a, int32_t b, int32_t c)) \
  BUILT(CmdDownLoadNameList, (int32_t count, int32_t record_length, const uint8_t* records, int32_t length)) \
  /* 111 */ \
  BUILT(ReadRemoteIP, (char* address /* 1024 bytes */, int32_t* port, uint8_t* flags, uint8_t* rest /* 1024 bytes */, int32_t* rest_length)) \
  BUILT(SetRemoteIP, (const char* address, int32_t port, int32_t flags, const uint8_t* extra, int32_t extra_length)) \
  BUILT(CmdControlDevice, (int32_t action)) \
  BUILT(CmdReadPowerONDislpyString, (uint8_t* data /* 1024 bytes */, int32_t* length)) \
  BUILT(CmdSetPowerONDislpyString, (const uint8_t* lines, int32_t length)) \
  BUILT(CmdReadDeviceLoginDisplayString, (char* first /* 1024 bytes */, char* second /* 1024 bytes */)) \
  BUILT(CmdSetDeviceLoginDisplayString, (const char* first, const char* second)) \
  BUILT(SendEndChar, ()) \
  BUILT(CmdReadCOMOuterModule, (int32_t module, int32_t* value)) \
  BUILT(CmdSetCOMOuterModule, (int32_t module, int32_t value)) \
  /* 121 */ \
  BUILT(CmdReadConsumeFixPrice, (int32_t* price)) \
  BUILT(CmdSetConsumeFixPrice, (int32_t price)) \
  BUILT(CmdReadPriceOfmenu, (int32_t* prices /* 10 */)) \
  BUILT(CmdSetPriceOfmenu, (const int32_t* prices /* 10 */)) \
  BUILT(CmdReadSpanTimeofPrice, (PriceSpanEntry* table /* 12 entries */, int32_t* count)) \
  BUILT(CmdSetSpanTimeofPrice, (const PriceSpanEntry* table /* 12 entries */, int32_t count)) \
  BUILT(CmdReadEnterpriseClockId, (EnterpriseClockId* ids /* 4 */)) \
  BUILT(CmdSetEnterpriseClockId, (const EnterpriseClockId* ids /* 4 */)) \
  BUILT(NewReadClockAIDData, (AIDDataRec* records /* 8 */)) \
  BUILT(NewSetClockAIDData, (const AIDDataRec* record)) \
  /* 131 */ \
  BUILT(NewReadClockKeyAuth, (int32_t* value)) \
  BUILT(CmdSetClockKeyAuth, (int32_t value)) \
  BUILT(NewNameListDownLoad, (int32_t count, int32_t total_length, int32_t fill, const char* format, const NameListEntry* entries, int32_t highest_index)) \
  BUILT(NewReadConsumeTimeSpan, (ConsumeTimeSpan* spans /* 4 */)) \
  BUILT(NewSetConsumeTimeSpan, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)) \
  BUILT(NewReadConsumeTimes, (int32_t* times)) \
  BUILT(NewSetConsumeTimes, (int32_t times)) \
  BUILT(NewReadperConsumelimit, (int32_t* limit)) \
  BUILT(NewSetperConsumelimit, (int32_t limit)) \
  BUILT(NewReadDayConsumelimit, (int32_t* limit)) \
  /* 141 */ \
  BUILT(NewSetDayConsumelimit, (int32_t limit)) \
  BUILT(NewRealtimeContranmitQry, (TRealTimeQueryRecord* record)) \
  BUILT(NewRealtimeBack, (const char* card_number, int32_t kind, int32_t value1, int32_t value2, int32_t value3)) \
  BUILT(NewGetWorkModelSta, (int32_t* a, int32_t* b)) \
  BUILT(NewSetWorkModelSta, (int32_t a, int32_t b)) \
  BUILT(NewGetCurrentWorkModelSta, (int32_t* a, int32_t* b)) \
  BUILT(NewGetConsumetimeParam, (int32_t* a, int32_t* b)) \
  BUILT(NewSetConsumetimeParam, (int32_t a, int32_t b)) \
  BUILT(NewReadCardContrParam, (int32_t index, int32_t* values /* 7 */)) \
  BUILT(NewSetCardContrParam, (const int32_t* values /* 7 */)) \
  /* 151 */ \
  BUILT(NewReadRealTimeCardType, (int32_t* value)) \
  BUILT(NewSetRealTimeCardType, (int32_t value)) \
  BUILT(NewReadSoundSet, (int32_t* a, int32_t* b, int32_t* c)) \
  BUILT(NewSetSoundSet, (int32_t a, int32_t b, int32_t c)) \
  BUILT(NewsetStaticAuthor, (int32_t selector, int32_t count, const char* key_hex)) \
  BUILT(SetCPUCardKeySeed, (const char* first_hex, const char* second_hex)) \
  ALIAS(NewReadConsumeCardNoMode, (int32_t* value), NewReadRealTimeCardType, (value)) \
  ALIAS(NewSetConsumeCardNoMode, (int32_t value), NewSetRealTimeCardType, (value)) \
  BUILT(NewReadCPUTransactionFileInfo, (int32_t* file, int32_t* value, char* hex_text /* 1024 bytes */, int32_t* count)) \
  BUILT(NewSetCPUTransactionFileInfo, (int32_t file, int32_t value, const char* hex_text, int32_t unused)) \
  /* 161 */ \
  BUILT(NewReadAuthorMode, (int32_t* mode)) \
  BUILT(NewSetAuthorMode, (int32_t mode)) \
  BUILT(SetTimePeriods, (int32_t count, const TimePeriodEntry* table /* 32 entries */)) \
  BUILT(ReadTimePeriods, (int32_t* count, TimePeriodEntry* table /* 32 entries */)) \
  BUILT(SendEndCommand, ()) \
  BUILT(ReadWeekProperty, (WeekPropertyEntry* table /* 7 entries */)) \
  BUILT(SetWeekProperty, (const WeekPropertyEntry* table /* 7 entries */)) \
  BUILT(ReadDayProperty, (int32_t* count, DayPropertyEntry* table /* 32 entries */)) \
  BUILT(SetDayProperty, (int32_t count, const DayPropertyEntry* table /* 32 entries */)) \
  BUILT(ReadTimeGroup, (int32_t* count, TimeGroupEntry* table /* 16 groups of 8 */)) \
  /* 171 */ \
  BUILT(SetTimeGroup, (int32_t count, const TimeGroupEntry* table /* 16 groups of 8 */)) \
  BUILT(ReadAutoCorrectTime, (int32_t* a, int32_t* b, int32_t* c)) \
  BUILT(SetAutoCorrectTime, (int32_t a, int32_t b, int32_t c)) \
  BUILT(FixedUserParam, (int32_t value)) \
  BUILT(ReadRecordWarning, (int32_t* level)) \
  BUILT(SetRecordWarning, (int32_t level)) \
  BUILT(ReadDoorPassword, (int32_t door, int32_t* value, char* text /* 1024 bytes */)) \
  BUILT(SetDoorPassword, (int32_t door, int32_t value, const char* text)) \
  BUILT(ReadDoorTimeParam, (int32_t door, int32_t* value)) \
  BUILT(SetDoorTimeParam, (int32_t door, int32_t value)) \
  /* 181 */ \
  BUILT(ReadDoorControlParam, (int32_t door, int32_t* a, int32_t* b, int32_t* c, int32_t* d)) \
  BUILT(SetDoorControlParam, (int32_t door, int32_t a, int32_t b, int32_t c, int32_t d)) \
  BUILT(ReadDoorLinkageParam, (int32_t door, int32_t* value, int32_t* count, DoorLinkageEntry* table /* 8 entries */)) \
  BUILT(SetDoorLinkageParam, (int32_t door, int32_t value, int32_t count, const DoorLinkageEntry* table /* 8 entries */)) \
  BUILT(ConsumeMachineDeductMoney, (int32_t amount, int32_t* status)) \
  BUILT(RealControlDoor, (int32_t action)) \
  BUILT(RealReadDoorState, (int32_t* state)) \
  BUILT(ReadDoorReaderEnterType, (int32_t door, int32_t* type)) \
  BUILT(SetDoorReaderEnterType, (int32_t door, int32_t type)) \
  BUILT(ReadCardCountOfOpenDoor, (int32_t* count)) \
  /* 191 */ \
  BUILT(SetCardCountOfOpenDoor, (int32_t count)) \
  BUILT(ReadCardArrayOfOpenDoor, (int32_t number, int32_t* value, char* cards /* 10 slots of 16 bytes */)) \
  BUILT(SetCardArrayOfOpenDoor, (int32_t number, int32_t value, const char* cards /* 10 slots of 16 bytes */)) \
  BUILT(ReadCardFormatDirectory, (int32_t* value)) \
  BUILT(SetCardFormatDirectory, (int32_t value)) \
  BUILT(ReadBlackLightDisplayType, (int32_t* type)) \
  BUILT(SetBlackLightDisplayType, (int32_t type)) \
  BUILT(ReadDoorOpenKind, (int32_t* kind)) \
  BUILT(SetDoorOpenKind, (int32_t kind)) \
  BUILT(NewRealReadRecord, (int32_t hex_card, uint8_t* present, TRealTimeRecord* record)) \
  /* 201 */ \
  BUILT(NewRealFeedBack, (int32_t hex_card, int32_t kind, const char* text, const char* card_number, int32_t value1, int32_t value2, int32_t value3, int32_t unused)) \
  BUILT(ReadDeviceID, (int32_t* device_id, int64_t* serial_number)) \
  ALIAS(ReadClockBaudRate, (int32_t selector, int32_t* baud_rate), CmdReadClockBaudRate, (selector, baud_rate)) \
  ALIAS(ReadLanIP2, (uint8_t* ip /* 1024 bytes, 4 used */, uint8_t* mask /* 1024 */, uint8_t* gateway /* 1024 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */), ReadLanIP, (ip, mask, gateway, port1, port2, setting, mac)) \
  ALIAS(ReadLanIP, (uint8_t* ip /* 1024 bytes, 4 used */, uint8_t* mask /* 1024 */, uint8_t* gateway /* 1024 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */), CmdReadLanIP, (ip, mask, gateway, port1, port2, setting, mac)) \
  ALIAS(GetClockVersion2, (char* model_name /* 1024 bytes */, double* firmware_version, char* device_text /* 1024 bytes */), GetClockVersion, (model_name, firmware_version, device_text)) \
  ALIAS(SetDeviceID, (int32_t device_id), CmdSetDeviceID, (device_id)) \
  ALIAS(SetClockBaudRate, (int32_t selector, int32_t baud_rate), CmdSetClockBaudRate, (selector, baud_rate)) \
  BUILT(InsideNewSetLanIP, (int32_t selector, const char* text)) \
  BUILT(InsideNewSetDeviceTypeString, (const char* text)) \
  /* 211 */ \
  ALIAS(ReadClockTime, (double* date_time), CmdReadClockTime, (date_time)) \
  ALIAS(ReadCardTimeInterval, (int32_t* first, int32_t* second), CmdReadCardTimeInterval, (first, second)) \
  ALIAS(ReadAllDeviceWorkMode, (uint8_t* block /* 1024 bytes */), CmdReadAllDeviceWorkMode, (block)) \
  BUILT(ReadManagerCard, (int32_t index, int32_t* kind, char* card_text /* 1024 bytes */)) \
  ALIAS(ReadManagerCardEx, (int32_t index, int32_t* kind, uint8_t* card /* 1024 bytes */), CmdReadManagerCard, (index, kind, card)) \
  ALIAS(SetClockTime, (double date_time), CmdSetClockTime, (date_time)) \
  ALIAS(SetCardTimeInterval, (int32_t first, int32_t second), CmdSetCardTimeInterval, (first, second)) \
  ALIAS(SetAllDeviceWorkMode, (const uint8_t* block /* 8 bytes */), CmdSetAllDeviceWorkMode, (block)) \
  BUILT(SetManagerCard, (int32_t index, int32_t kind, const char* card_text, const char* password_text)) \
  ALIAS(InitDeviceSetting, (int32_t kind), CmdInitDeviceSetting, (kind)) \
  /* 221 */ \
  ALIAS(NewReadDeviceScheduling, (int32_t* first, uint8_t* block /* 1024 bytes */), CmdReadDeviceScheduling, (first, block)) \
  BUILT(ReadDeviceWorkTime, (int32_t* values /* 6 */)) \
  BUILT(NewReadDeviceGroupSetup, (char* group_text /* 1024 bytes */)) \
  ALIAS(NewSetDeviceScheduling, (int32_t value), CmdSetDeviceScheduling, (value)) \
  BUILT(WriteDeviceWorkTime, (const int32_t* values /* 6 */)) \
  BUILT(NewSetDeviceGroupSetup, (const char* group_text)) \
  BUILT(NewReadSchedulingDisplayString, (int32_t* enable, int32_t* option, char* text /* 1024 bytes */)) \
  ALIAS(NewReadDeviceLogoBmp, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length), CmdReadDeviceLogoBmp, (selector, buffer, length)) \
  ALIAS(ReadDisplaySetup, (int32_t selector, uint8_t* buffer /* 1024 bytes */, int32_t* length), CmdReadDisplaySetup, (selector, buffer, length)) \
  BUILT(ReadDisplayBackLight, (int32_t* count, BackLightPeriod* periods /* kBackLightPeriods */)) \
  /* 231 */ \
  BUILT(NewReadTimeDisplayString, (int32_t selector, char* text /* 1024 bytes */)) \
  BUILT(ReadClockInResult, (int32_t* kind, char* text /* 1024 bytes */)) \
  BUILT(NewSetSchedulingDisplayString, (int32_t enable, int32_t option, const char* text)) \
  ALIAS(NewSetDeviceLogoBmp, (int32_t selector, const uint8_t* bitmap, int32_t count), CmdSetDeviceLogoBmp, (selector, bitmap, count)) \
  ALIAS(SetDisplaySetup, (int32_t selector, const uint8_t* setup, int32_t count), CmdSetDisplaySetup, (selector, setup, count)) \
  BUILT(SetDisplayBackLight, (int32_t count, const BackLightPeriod* periods)) \
  BUILT(NewSetTimeDisplayString, (int32_t selector, const char* text, int32_t length)) \
  BUILT(SetCardResult, (int32_t kind, const char* text)) \
  BUILT(NewSetDisplayScreen, (int32_t value, const char* text, int32_t length)) \
  BUILT(NewSetDisplayScroll, (int32_t value, const char* text, int32_t length)) \
  /* 241 */ \
  ALIAS(ReadRecordSaveFormat, (int32_t* record_length, char* format /* 1024 bytes */), ReadRecordStorageFormatEx, (record_length, format)) \
  ALIAS(ReadRecordReturnFormat, (int32_t* record_length, char* format /* 1024 bytes */), ReadRecordReturnFormatEx, (record_length, format)) \
  ALIAS(ReadDeviceRecord, (int32_t mode, int32_t* count, int32_t position, int32_t* record_length, uint8_t* records /* 1024 bytes */), BatchReadRecordEx, (mode, count, position, record_length, records)) \
  ALIAS(ReadDeviceRecordTotal, (int32_t* first_count, int32_t* second_count), CmdReadDeviceRecordTotal, (first_count, second_count)) \
  ALIAS(SetRecordSaveFormat, (const char* format, int32_t record_length), SetRecordStorageFormatEx, (format, record_length)) \
  ALIAS(SetRecordReturnFormat, (int32_t record_length, const char* format), SetRecordReturnFormatEx, (record_length, format)) \
  BUILT(DeleteRecord, (int32_t type, int32_t count)) \
  ALIAS(ReadListCardSaveFormat, (int32_t* record_length, char* format /* 1024 bytes */), ReadNameListFormatEx, (record_length, format)) \
  ALIAS(ReadListCardTotal, (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4), CmdReadListCardTotal, (first, count1, count2, count3, count4)) \
  ALIAS(SetListCardSaveForamt, (const char* format, int32_t record_length), SetNameListFormatEx, (format, record_length)) \
  /* 251 */ \
  ALIAS(SetListCardTotal, (int32_t* maximum), CmdSetListCardTotal, (maximum)) \
  ALIAS(DownLoadCardList, (int32_t allowed, int32_t flags, int32_t entry_byte, const uint8_t* block /* 6 bytes or null */, int32_t count, int32_t length, const uint8_t* data), CmdDownLoadCardList, (allowed, flags, entry_byte, block, count, length, data)) \
  ALIAS(NewTestListCard, (const char* card_number, int32_t* result, int32_t* value, uint8_t** block /* malloc, caller frees */), TestListCard, (card_number, result, value, block)) \
  ALIAS(ReadBlockParam, (int32_t* first, int32_t* second, int32_t* third), CmdReadBlockParam, (first, second, third)) \
  ALIAS(Read0602, (int32_t index, uint8_t** block /* 16 bytes, malloc */), CmdRead0602, (index, block)) \
  ALIAS(Read0641, (int32_t* byte_value, uint32_t* value), CmdRead0641, (byte_value, value)) \
  ALIAS(SetBlockParam, (int32_t first, int32_t second, int32_t third), CmdSetBlockParam, (first, second, third)) \
  ALIAS(Set0682, (int32_t index, const uint8_t* entry /* 16 bytes */), CmdSet0682, (index, entry)) \
  ALIAS(WriteDeviceICCardPassWord, (int32_t value, const uint8_t* first /* 6 bytes */, const uint8_t* second /* 6 bytes */), CmdWriteDeviceICCardPassWord, (value, first, second)) \
  ALIAS(NewControlICCard, (int32_t control, int32_t unused1, int32_t unused2), CmdControlICCard, (control)) \
  /* 261 */ \
  ALIAS(NewReadWordBmp, (const char* character /* 2 bytes used */, uint8_t** bitmap /* malloc'd, caller frees */, int32_t* bitmap_length /* may be NULL */), CmdReadWordBmp, (character, bitmap, bitmap_length)) \
  ALIAS(NewReadWordParam, (uint8_t* param, int32_t* value2, int32_t* value3), CmdReadWordParam, (param, value2, value3)) \
  ALIAS(NewWriteWordBmp, (const uint8_t* code /* 2 bytes */, const uint8_t* bitmap /* 32 bytes */), CmdWriteWordBmp, (code, bitmap)) \
  ALIAS(NewWriteWordParam, (int32_t param, int32_t value), CmdWriteWordParam, (param, value)) \
  ALIAS(NewWriteWordPage, (uint32_t page, int32_t kind, const uint8_t* page_data /* 256 bytes */), CmdWriteWordPage, (page, kind, page_data)) \
  BUILT(ReadRing, (int32_t* count, BellEntry* table /* 33 */)) \
  ALIAS(ReadStateLampTime, (int32_t* a, int32_t* b), CmdReadStateLampTime, (a, b)) \
  ALIAS(ReadDoorParam, (int32_t* a, int32_t* b), CmdReadDoorParam, (a, b)) \
  ALIAS(Read0841, (int32_t* value), CmdRead0841, (value)) \
  BUILT(SetRing, (int32_t count, const BellEntry* table /* 33 */)) \
  /* 271 */ \
  ALIAS(SetStateLampTime, (int32_t a, int32_t b), CmdSetStateLampTime, (a, b)) \
  ALIAS(SetDoorParam, (int32_t a, int32_t b), CmdSetDoorParam, (a, b)) \
  BUILT(SetAlarm, (const char* bit_text)) \
  BUILT(PrivateReadDeviceSerial, (int32_t* value, int64_t* serial_number)) \
  ALIAS(PrivateReadLanIPAndMac, (uint8_t* ip /* 4 */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* first_port, int32_t* second_port, int32_t* extra, uint8_t* mac /* 6 */), CmdReadLanIPAndMac, (ip, mask, gateway, first_port, second_port, extra, mac)) \
  ALIAS(PrivateReadDeviceTypeAndEdition, (uint8_t* type /* 1024 */, uint8_t* edition /* 1024 */, uint8_t* text /* 1024 */), CmdReadDeviceTypeAndEdition, (type, edition, text, nullptr)) \
  ALIAS(PrivateReadMemory, (int32_t area, uint32_t address, int32_t* length, uint8_t** block, uint8_t* check), CmdReadMemory, (area, address, length, block, check)) \
  ALIAS(PrivateReadSystemInfo, (int32_t* value), CmdReadSystemInfo, (value)) \
  BUILT(PrivateSetDeviceSerial, (int32_t value, int64_t serial_number)) \
  BUILT(SetDeviceIP, (const uint8_t* ip /* 4 */, const uint8_t* mask /* 4 */, const uint8_t* gateway /* 4 */, int32_t first_port, int32_t second_port, int32_t extra, const uint8_t* mac /* 6 */)) \
  /* 281 */ \
  BUILT(PrivateSetDeviceTypeAndEdition, (const uint8_t* type /* 2 */, const uint8_t* edition /* 4 */, const char* text)) \
  ALIAS(PrivateWriteMemory, (int32_t area, uint32_t address, int32_t extra, int32_t length, const uint8_t* data), CmdWriteMemory, (area, address, extra, length, data)) \
  ALIAS(PrivateFlushCard, (int32_t kind, const uint8_t* data, int32_t length), CmdFlushCard, (kind, data, length)) \
  ALIAS(PrivateDeviceFunction, (int32_t function, int32_t* result, uint8_t** block, int32_t unused), CmdDeviceFunction, (function, result, block, unused)) \
  ALIAS(PrivateWatchDog, (int32_t value), CmdWatchDog, (value)) \
  ALIAS(PrivateUpgrade, (int32_t* state), CmdUpgrade, (state)) \
  ALIAS(PrivateAutoUpgrade, (char** version /* malloc'd, caller frees */, uint8_t** info /* malloc'd, NUL behind, caller frees */, int32_t* info_length /* may be NULL */), CmdAutoUpgrade, (version, info, info_length)) \
  ALIAS(PrivateNormalWork, (), CmdNormalWork, ()) \
  ALIAS(PrivateWriteUpgrade, (uint32_t offset, uint32_t total_length, const uint8_t* block /* 256 bytes */), CmdWriteUpgrade, (offset, total_length, block)) \
  ALIAS(ReadClockMark, (int32_t* mark, uint8_t** block, int32_t* block_length), CmdReadClockMark, (mark, block, block_length)) \
  /* 291 */ \
  ALIAS(SetClockMark, (int32_t mark, const char* text), CmdSetClockMark, (mark, text)) \
  ALIAS(NewReadDisplayContrast, (int32_t* contrast), CmdReadDisplayContrast, (contrast)) \
  ALIAS(NewSetDisplayContrast, (int32_t contrast), CmdSetDisplayContrast, (contrast)) \
  ALIAS(ReadMFCardPasswordSelect, (int32_t* value), CmdReadMFCardPasswordSelect, (value)) \
  ALIAS(SetMFCardPassWordSelect, (int32_t value), CmdSetMFCardPassWordSelect, (value)) \
  ALIAS(ReadDeviceListCard, (int32_t* count, int32_t position, int32_t* record_length, uint8_t* entries /* 1024 bytes */, int32_t* data_length), CmdReadDeviceListCard, (count, position, record_length, entries, data_length)) \
  ALIAS(GetTypeAndMode, (int32_t* value), CmdGetTypeAndMode, (value)) \
  BUILT(SetTypeAndMode, (int32_t* value)) \
  ALIAS(InsideNewReadCOMInfo, (int32_t* value), CmdReadCOMInfo, (value)) \
  ALIAS(InsideNewSetCOMInfo, (int32_t value), CmdSetCOMInfo, (value)) \
  /* 301 */ \
  ALIAS(InsideNewReadCOMInfo1, (int32_t* value), CmdReadCOMInfo1, (value)) \
  ALIAS(InsideNewSetCOMInfo1, (int32_t value), CmdSetCOMInfo1, (value)) \
  ALIAS(NewReadCardResultType, (int32_t* first, int32_t* second), CmdReadCardResultType, (first, second)) \
  ALIAS(NewSetCardResultType, (int32_t first, int32_t second), CmdSetCardResultType, (first, second)) \
  ALIAS(NewReadDeviceCustomMask, (char* text /* 1024 bytes */), CmdReadDeviceCustomMask, (text)) \
  ALIAS(NewSetDeviceCustomMask, (const char* text), CmdSetDeviceCustomMask, (text)) \
  ALIAS(NewReadInterfaceParam, (int32_t* a, int32_t* b, int32_t* c), CmdReadInterfaceParam, (a, b, c)) \
  ALIAS(NewSetInterfaceParam, (int32_t a, int32_t b, int32_t c), CmdSetInterfaceParam, (a, b, c)) \
  ALIAS(DownLoadNameList, (int32_t count, int32_t record_length, const uint8_t* records, int32_t length), CmdDownLoadNameList, (count, record_length, records, length)) \
  ALIAS(NewReadRemoteIP, (char* address /* 1024 bytes */, int32_t* port, uint8_t* flags, uint8_t* rest /* 1024 bytes */, int32_t* rest_length), ReadRemoteIP, (address, port, flags, rest, rest_length)) \
  /* 311 */ \
  ALIAS(NewSetRemoteIP, (const char* address, int32_t port, int32_t flags, const uint8_t* extra, int32_t extra_length), SetRemoteIP, (address, port, flags, extra, extra_length)) \
  ALIAS(NewControlDevice, (int32_t action), CmdControlDevice, (action)) \
  BUILT(NewReadPowerONDislpyString, (char* text /* 1024 bytes */)) \
  BUILT(NewSetPowerONDislpyString, (const char* text)) \
  ALIAS(NewReadDeviceLoginDisplayString, (char* first /* 1024 bytes */, char* second /* 1024 bytes */), CmdReadDeviceLoginDisplayString, (first, second)) \
  ALIAS(NewSetDeviceLoginDisplayString, (const char* first, const char* second), CmdSetDeviceLoginDisplayString, (first, second)) \
  ALIAS(InsideNewReadCOMOuterModule, (int32_t module, int32_t* value), CmdReadCOMOuterModule, (module, value)) \
  ALIAS(InsideNewSetCOMOuterModule, (int32_t module, int32_t value), CmdSetCOMOuterModule, (module, value)) \
  ALIAS(GetClockModel, (char* model_name /* 1024 bytes */, double* firmware_version, int32_t* model_number, int32_t* value1, int32_t* value2, char* device_text /* 1024 bytes */), InsideNewReadDeviceTypeEx, (model_name, firmware_version, model_number, value1, value2, device_text)) \
  ALIAS(SetDeviceTypeEx, (const char* model_name, const char* device_text), InsideNewSetDeviceTypeEx, (model_name, device_text)) \
  /* 321 */ \
  ALIAS(ReadConsumeFixPrice, (int32_t* price), CmdReadConsumeFixPrice, (price)) \
  ALIAS(SetConsumeFixPrice, (int32_t price), CmdSetConsumeFixPrice, (price)) \
  ALIAS(ReadPriceOfmenu, (int32_t* prices /* 10 */), CmdReadPriceOfmenu, (prices)) \
  ALIAS(SetPriceOfmenu, (const int32_t* prices /* 10 */), CmdSetPriceOfmenu, (prices)) \
  ALIAS(ReadSpanTimeofPrice, (PriceSpanEntry* table /* 12 entries */, int32_t* count), CmdReadSpanTimeofPrice, (table, count)) \
  ALIAS(SetSpanTimeofPrice, (PriceSpanTable table, int32_t count), CmdSetSpanTimeofPrice, (table.entries, count)) \
  ALIAS(ReadEnterpriseClockId, (EnterpriseClockId* ids /* 4 */), CmdReadEnterpriseClockId, (ids)) \
  ALIAS(SetEnterpriseClockId, (const EnterpriseClockId* ids /* 4 */), CmdSetEnterpriseClockId, (ids)) \
  ALIAS(ReadClockAIDData, (AIDDataRec* records /* 8 */), NewReadClockAIDData, (records)) \
  BUILT(SetClockAIDData, (int32_t index, int32_t length, int32_t byte1, int32_t byte2, const char16_t* text1, const char16_t* text2)) \
  /* 331 */ \
  ALIAS(ReadClockKeyAuth, (int32_t* value), NewReadClockKeyAuth, (value)) \
  ALIAS(SetClockKeyAuth, (int32_t value), CmdSetClockKeyAuth, (value)) \
  ALIAS(NameListDownLoad, (int32_t count, int32_t total_length, int32_t fill, const char* format, const NameListEntry* entries, int32_t highest_index), NewNameListDownLoad, (count, total_length, fill, format, entries, highest_index)) \
  ALIAS(ReadConsumeTimeSpan, (ConsumeTimeSpan* spans /* 4 */), NewReadConsumeTimeSpan, (spans)) \
  ALIAS(SetConsumeTimeSpan, (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e), NewSetConsumeTimeSpan, (a, b, c, d, e)) \
  ALIAS(ReadDayConsumeTimes, (int32_t* times), NewReadConsumeTimes, (times)) \
  ALIAS(SetDayConsumeTimes, (int32_t times), NewSetConsumeTimes, (times)) \
  ALIAS(ReadperConsumelimit, (int32_t* limit), NewReadperConsumelimit, (limit)) \
  ALIAS(SetperConsumelimit, (int32_t limit), NewSetperConsumelimit, (limit)) \
  ALIAS(ReadDayConsumelimit, (int32_t* limit), NewReadDayConsumelimit, (limit)) \
  /* 341 */ \
  ALIAS(SetDayConsumelimit, (int32_t limit), NewSetDayConsumelimit, (limit)) \
  ALIAS(RealtimeContranmitQry, (TRealTimeQueryRecord* record), NewRealtimeContranmitQry, (record)) \
  ALIAS(RealtimeBack, (const char* card_number, int32_t kind, int32_t value1, int32_t value2, int32_t value3), NewRealtimeBack, (card_number, kind, value1, value2, value3)) \
  ALIAS(GetWorkModelSta, (int32_t* a, int32_t* b), NewGetWorkModelSta, (a, b)) \
  ALIAS(SetWorkModelSta, (int32_t a, int32_t b), NewSetWorkModelSta, (a, b)) \
  ALIAS(GetCurrentWorkModelSta, (int32_t* a, int32_t* b), NewGetCurrentWorkModelSta, (a, b)) \
  ALIAS(GetConsumetimeParam, (int32_t* a, int32_t* b), NewGetConsumetimeParam, (a, b)) \
  ALIAS(SetConsumetimeParam, (int32_t a, int32_t b), NewSetConsumetimeParam, (a, b)) \
  ALIAS(ReadCardContrParam, (int32_t index, int32_t* values /* 7 */), NewReadCardContrParam, (index, values)) \
  ALIAS(SetCardContrParam, (const int32_t* values /* 7 */), NewSetCardContrParam, (values)) \
  /* 351 */ \
  ALIAS(ReadRealTimeCardType, (int32_t* value), NewReadRealTimeCardType, (value)) \
  ALIAS(SetRealTimeCardType, (int32_t value), NewSetRealTimeCardType, (value)) \
  ALIAS(ReadSoundSet, (int32_t* a, int32_t* b, int32_t* c), NewReadSoundSet, (a, b, c)) \
  ALIAS(SetSoundSet, (int32_t a, int32_t b, int32_t c), NewSetSoundSet, (a, b, c)) \
  ALIAS(setStaticAuthor, (int32_t selector, int32_t count, const char* key_hex), NewsetStaticAuthor, (selector, count, key_hex)) \
  ALIAS(SetManagerCardEx, (int32_t index, int32_t kind, const char* card_hex, const char* password_hex), CmdSetManagerCardEx, (index, kind, card_hex, password_hex)) \
  ALIAS(SetCPUCardKeySeed2, (const char* first_hex, const char* second_hex), SetCPUCardKeySeed, (first_hex, second_hex)) \
  ALIAS(ReadConsumeCardNoMode, (int32_t* value), NewReadRealTimeCardType, (value)) \
  ALIAS(SetConsumeCardNoMode, (int32_t value), NewSetRealTimeCardType, (value)) \
  ALIAS(ReadCPUTransactionFileInfo, (int32_t* file, int32_t* value, char* hex_text /* 1024 bytes */, int32_t* count), NewReadCPUTransactionFileInfo, (file, value, hex_text, count)) \
  /* 361 */ \
  ALIAS(SetCPUTransactionFileInfo, (int32_t file, int32_t value, const char* hex_text, int32_t unused), NewSetCPUTransactionFileInfo, (file, value, hex_text, unused)) \
  ALIAS(ReadAuthorMode, (int32_t* mode), NewReadAuthorMode, (mode)) \
  ALIAS(SetAuthorMode, (int32_t mode), NewSetAuthorMode, (mode)) \
  BUILT(ReadGroupByteChecks, (char* range_text /* 1024 bytes */)) \
  BUILT(WriteGroupByteChecks, (const char* range_text)) \
  BUILT(DeleteRecrodBeforeDate, (int32_t year, int32_t month, int32_t day, int32_t* count)) \
  BUILT(ReadRemoteIPEx, (char* address /* 1024 bytes */, int32_t* port, int32_t* mode, int32_t* option_bit6, int32_t* use, uint8_t* rest /* 1024 bytes */, int32_t* rest_length)) \
  BUILT(SetRemoteIPEx, (const char* address, int32_t port, int32_t mode, int32_t option_bit6, int32_t use, const uint8_t* extra, int32_t extra_length)) \
  BUILT(ReadReaderAIDInfo, (AIDEntry* table /* kAIDEntries */)) \
  BUILT(SetReaderAIDInfo, (int32_t index, AIDEntry entry, int32_t entry_length)) \
  /* 371 */ \
  BUILT(ReadCheckCardParam, (int32_t* m1_param, int32_t* cpu_param, int32_t* third, int32_t* fourth)) \
  BUILT(SetCheckCardParam, (int32_t m1_param, int32_t cpu_param, int32_t third, int32_t fourth)) \
  BUILT(ReadM1CardFormatParam, (int32_t index, M1FormatEntry* entry)) \
  BUILT(SetM1CardFormatParam, (int32_t index, M1FormatEntry entry, int32_t in_use)) \
  BUILT(WriteRFIDCardPassword, (int32_t selector, const char* password_hex, int32_t length)) \
  BUILT(ReadCardGetValueMode, (int32_t* id_card, int32_t* ic_card, int32_t* telecom_card, int32_t* mobile_card)) \
  BUILT(SetCardGetValueMode, (int32_t first, int32_t second)) \
  BUILT(ReadDeviceNameListCount, (int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, int32_t* value5, int32_t* value6, int32_t* value7)) \
  BUILT(BroadCastSetIP, (const char* ip, const char* mask, int64_t serial, const char* gateway, int32_t port, int32_t selector)) \
  BUILT(BroadCastSetK20StaticIP, (int32_t device_address, const char* ip, const char* mask, const char* gateway, int32_t port_at_14, int32_t port_at_12, int32_t setting, const char* mac)) \
  /* 381 */ \
  BUILT(ReadK20IP, (int32_t device_address, uint8_t* ip /* 4 bytes */, uint8_t* mask /* 4 */, uint8_t* gateway /* 4 */, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac /* 6 */)) \
  BUILT(BroadCastDisableDeviceUpLoad, (int64_t serial)) \
  BUILT(BroadCastSetUpLoadRemoteIP, (const char* address, int32_t port, int64_t serial, int32_t option_bit6, int32_t use)) \
  BUILT(BroadCastSetUpLoadRemoteDNS, (const char* name, int32_t port, int64_t serial, int32_t option_bit6, int32_t use, int32_t name_only, const char* address1, const char* address2)) \
  BUILT(DisableDeviceUpLoad, ()) \
  BUILT(SetUpLoadRemoteIP, (const char* address, int32_t port, int32_t option_bit6, int32_t use, int32_t unused)) \
  BUILT(SetUpLoadRemoteDNS, (const char* name, int32_t port, int32_t option_bit6, int32_t use, int32_t name_only, const char* address1, const char* address2)) \
  BUILT(ReadRemoteIPorDNS, (int32_t* upload_on, char* address /* 1024 bytes */, int32_t* port, int32_t* option_bit6, int32_t* use, int32_t* dns_form, char* name /* 1024 bytes */, int32_t* name_only, char* address1 /* 1024 bytes */, char* address2 /* 1024 bytes */)) \
  BUILT(ReadClockApplicationMode, (int32_t* mode)) \
  BUILT(SetClockApplicationMode, (int32_t mode)) \
  /* 391 */ \
  BUILT(ReadConsumeStrategy, (int32_t selector, int32_t start, int32_t amount, int32_t* count, int32_t* value, char* text /* 10240 bytes */)) \
  BUILT(SetConsumeStrategy, (const char* text, int32_t* count, int32_t* value)) \
  BUILT(RealControlDevice, (int32_t count, const OutputControl* table /* up to 256 */)) \
  BUILT(ReadEMAPKey, (uint8_t* block /* 1024 bytes */, int32_t* length)) \
  BUILT(SetEMAPKey, (const uint8_t* block, int32_t length)) \
  BUILT(ChangeStrategyCHSorEn, (const char* text /* read up to 10240 bytes */, char* result /* 10240 bytes */, int32_t to_english)) \
  BUILT(ReadPhotoStorageInfo, (int32_t* record_max, int32_t* record_storage, int32_t* photo_last_index, int32_t* photo_type)) \
  BUILT(ReadPhotoInfo, (int32_t photo, int32_t* value)) \
  BUILT(ReadPhotoData, (int32_t first, int32_t second, int32_t third, uint8_t* photo /* 1024 bytes */)) \
  BUILT(ReadPhotoType, (int32_t* type)) \
  /* 401 */ \
  BUILT(SetPhotoType, (int32_t type)) \
  BUILT(ReadClockWIFI, (uint8_t* index /* in and out */, uint8_t* security, char* network /* 32 bytes */, char* key /* 32 bytes */)) \
  BUILT(SetClockWIFI, (int32_t index, int32_t security, const char* network, const char* key)) \
  BUILT(GetClockWIFIID, (uint8_t* id)) \
  BUILT(SetClockWIFIID, (int32_t id)) \
  BUILT(SetOnlineIP, (const char* address, int32_t port)) \
  BUILT(ReadWhiteCardControl, (int32_t* a, int32_t* b, int32_t* c)) \
  BUILT(SetWhiteCardControl, (int32_t a, int32_t b, int32_t c)) \
  BUILT(ReadDinnerParam, (DinnerEntry* table /* 4 */)) \
  BUILT(SetDinnerParam, (const DinnerEntry* table /* 4 */)) \
  /* 411 */ \
  BUILT(ReadReserveMode, (int32_t* a, int32_t* b, int32_t* c, int32_t* d)) \
  BUILT(WriteReserveMode, (int32_t a, int32_t b, int32_t c, int32_t d)) \
  BUILT(ReadVerifyMode, (int32_t* a, int32_t* b, int32_t* c)) \
  BUILT(WriteVerifyMode, (int32_t a, int32_t b, int32_t c)) \
  BUILT(SetLanIPAndMac2, (uint32_t ip, uint32_t mask, uint32_t gateway, const uint8_t* mac /* 6 bytes */, int32_t port1, int32_t port2, int32_t setting, int32_t device_number)) \
  /* end */

// Number of operations after QueryInterface, AddRef and Release.
#define QV_IQVPROTOCOL_OPERATION_COUNT 415
