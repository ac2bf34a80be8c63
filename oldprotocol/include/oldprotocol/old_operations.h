// The operations of IOldQVProtocol, in interface order (after QueryInterface, AddRef, Release).
// The order is part of the binary interface between the libraries: never reorder, insert or
// remove an entry. Each entry is X(Name, Result, (Parameters), failure value); the failure value
// is what an operation returns while it is not implemented in this library.
//
// Conventions of the parameters: `handle` is the link's descriptor (ICommClass::GetDevHandle);
// `const char*` texts are NUL-terminated GBK texts; `char*` outputs are caller buffers of the
// size the operation documents; Booleans are one byte.
#pragma once

#define QV_OLD_PROTOCOL_OPERATIONS(X)                                                                                  \
  /* 1 */                                                                                                             \
  X(SetCurrentClockID, void, (int32_t clock_id), void())                                                              \
  X(SetLinkCmdVerify, uint8_t, (OldHandle handle, uint8_t verify), 0)                                                 \
  X(GetAnsiCodePage, int32_t, (), 0)                                                                                  \
  X(GBTBIG5, bool, (const char* text, char* out), false)                                                              \
  X(BIG5TGB, bool, (const char* text, char* out), false)                                                              \
  X(SetCommClass, void, (ICommClass * comm, const TConnectParams& params), void())                                    \
  X(GetClockType, bool, (OldHandle handle, int32_t* model, double* version, int32_t* reader_flag), false)             \
  X(GetClockTypeEx, bool,                                                                                             \
    (OldHandle handle, int32_t* model, double* version, int32_t* reader_flag, uint8_t* reader_suffix,                 \
     int32_t* sub_kind),                                                                                              \
    false)                                                                                                            \
  X(SetClockType, bool, (OldHandle handle, int32_t model, double version, int32_t reader_flag), false)                \
  X(SetClockTypeEx, bool, (OldHandle handle, int32_t model, double version, int32_t reader_flag, int32_t sub_kind),   \
    false)                                                                                                            \
  /* 11 */                                                                                                            \
  X(SetPortRWCardTimeOut, bool, (OldHandle handle, int32_t timeout_ms), false)                                        \
  X(CheckReplyValid, bool, (OldHandle handle, int32_t slot, const char* reply), false)                                \
  X(SetCommandSupport, bool, (OldHandle handle, int32_t feature, bool supported), false)                              \
  X(GetInputCount, int32_t, (OldHandle handle), -1)                                                                   \
  X(IsCommandSupported, int32_t, (OldHandle handle, int32_t feature), 1)                                              \
  X(NotifyAsyncEvent, intptr_t, (int32_t slot, int32_t event, uintptr_t wparam, bool send), 0)                        \
  X(GetRecentErrCode, int32_t, (), 0)                                                                                 \
  X(SetLastErrCode, bool, (int32_t code), false)                                                                      \
  X(GetLastErrCode, int32_t, (), 0)                                                                                   \
  X(GetSlotErrCode, int32_t, (int32_t slot), 0)                                                                       \
  /* 21 */                                                                                                            \
  X(SetSlotErrCode, int32_t, (int32_t slot, int32_t status), 0)                                                       \
  X(SetConnectionType, bool, (int32_t type), false)                                                                   \
  X(OpenPortSlot, OldHandle, (int32_t com_port, int32_t baud), 0)                                                     \
  X(ClosePortSlot, bool, (int32_t slot), false)                                                                       \
  X(ClosePort, bool, (OldHandle handle), false)                                                                       \
  X(OpenSocket, OldHandle, (const char* address, int32_t port), 0)                                                    \
  X(CloseSocket, bool, (OldHandle handle), false)                                                                     \
  X(GetClockVersionOrd, int32_t, (OldHandle handle, bool cached_ok), 0)                                               \
  X(GetClockVersion, bool, (OldHandle handle, char* out), false)                                                      \
  X(GetClockModel, bool, (OldHandle handle, int32_t* model, double* version, int32_t* reader), false)                 \
  /* 31 */                                                                                                            \
  X(GetClockModelEx, bool,                                                                                            \
    (OldHandle handle, int32_t* model, double* version, int32_t* reader, uint8_t* reader_suffix, int32_t* sub_kind),  \
    false)                                                                                                            \
  X(CheckReplyOK, bool, (OldHandle handle, int32_t slot, const char* reply), false)                                   \
  X(SendCommand, std::string, (OldHandle handle, const char* command, int32_t timeout_ms), std::string())             \
  X(WriteText, bool, (OldHandle handle, const char* text, int32_t length), false)                                     \
  X(WriteEcho, bool, (OldHandle handle, const char* bytes, int32_t length), false)                                    \
  X(WaitOK, bool, (OldHandle handle, const char* command, int32_t timeout_ms), false)                                 \
  X(ReadByte, bool, (OldHandle handle, uint8_t* buffer, int32_t count), false)                                        \
  X(ReadReply, std::string, (OldHandle handle, int32_t timeout_ms), std::string())                                    \
  X(ReadText, bool, (OldHandle handle, uint8_t* buffer, int32_t size, int32_t* count, int32_t timeout_ms), false)     \
  X(SendReadBlock, bool, (OldHandle handle, const char* command, uint8_t* buffer), false)                             \
  /* 41 */                                                                                                            \
  X(ReadBlock, bool, (OldHandle handle, uint8_t* buffer), false)                                                      \
  X(WriteBack, bool, (OldHandle handle, const char* command, char* out), false)                                       \
  X(ReadEcho, bool, (OldHandle handle, uint8_t* buffer, int32_t count, int32_t timeout_ms), false)                    \
  X(ReadBytes, bool, (OldHandle handle, uint8_t* buffer, int32_t wanted, int32_t* count, int32_t timeout_ms), false)  \
  X(ReadWideReply, int32_t, (OldHandle handle, int32_t units, char16_t* out, int32_t timeout_ms), 3)                  \
  X(ReadCommDataString, int32_t, (OldHandle handle, char* out), 0)                                                    \
  X(RealBackData, bool, (OldHandle handle, int32_t kind, char* text), false)                                          \
  X(DecodeCardNo, bool,                                                                                               \
    (int32_t slot, const uint8_t* field, char* card, char* prefix, int32_t* extra_a, int32_t* extra_b,                \
     int32_t* format),                                                                                                \
    false)                                                                                                            \
  X(SetClockModel, bool, (OldHandle handle, int32_t model, double version, int32_t reader), false)                    \
  X(SetClockModelEx, bool, (OldHandle handle, int32_t model, double version, int32_t reader, int32_t sub_kind),       \
    false)                                                                                                            \
  /* 51 */                                                                                                            \
  X(GetModelClass, int32_t, (int32_t model), 0)                                                                       \
  X(BatchReadRecord, int32_t, (OldHandle handle, OldRecord* records, int32_t unused), -1)                             \
  X(ReadClientCode, bool, (OldHandle handle, int32_t* code), false)                                                   \
  X(SetPortBaudRate, bool, (OldHandle handle, int32_t baud, int32_t parity), false)                                   \
  X(SetClockIDLen, bool, (int32_t width), false)                                                                      \
  X(ProbeCallClock, bool, (OldHandle handle, int32_t address, int32_t timeout_ms), false)                             \
  X(ClockAutoModel, bool, (OldHandle handle), false)                                                                  \
  X(SetClockBaudRate, bool, (OldHandle handle, int32_t baud), false)                                                  \
  X(OpenAndCallClock, OldHandle, (int32_t com_port, int32_t baud, int32_t address), -1)                               \
  X(ReleasePort, bool, (OldHandle handle), false)                                                                     \
  /* 61 */                                                                                                            \
  X(CallClockByAddr, bool, (OldHandle handle, int32_t address), false)                                                \
  X(EndCall, bool, (OldHandle handle), false)                                                                         \
  X(RecallClock, bool, (OldHandle handle, int32_t address), false)                                                    \
  X(ProbeClockSupport, bool, (OldHandle handle, int32_t feature), false)                                              \
  X(GetClockSupports, bool, (OldHandle handle, int32_t feature), false)                                               \
  X(GetDriverVersion, double, (), 0.0)                                                                                \
  X(SetClockVersion, bool, (OldHandle handle, const char* text), false)                                               \
  X(ReadClockSerialNo, bool, (OldHandle handle, char* out), false)                                                    \
  X(SetClockSerialNo, bool, (OldHandle handle, const char* text), false)                                              \
  X(SetClockID, bool, (OldHandle handle, int32_t address), false)                                                     \
  /* 71 */                                                                                                            \
  X(GetClockID, int32_t, (int32_t com_port, int32_t baud), 0)                                                         \
  X(ReadClockMark, bool, (OldHandle handle, char* mark), false)                                                       \
  X(SetClockMark, bool, (OldHandle handle, char mark), false)                                                         \
  X(ReadCardLength, bool, (OldHandle handle, int32_t* length1, int32_t* length2), false)                              \
  X(SetCardLength, bool, (OldHandle handle, uint8_t length1, int32_t length2), false)                                 \
  X(SetTimePeriod, bool, (OldHandle handle, const char* text), false)                                                 \
  X(ReadTimePeriod, bool, (OldHandle handle, char* out), false)                                                       \
  X(SetTimePeriodEnable, bool, (OldHandle handle, const char* text), false)                                           \
  X(ReadTimePeriodEnable, bool, (OldHandle handle, char* out), false)                                                 \
  X(SetTimePeriodExt, bool, (OldHandle handle, const char* text), false)                                              \
  /* 81 */                                                                                                            \
  X(ReadTimePeriodExt, bool, (OldHandle handle, const char* text, char* out), false)                                  \
  X(ClearTimePeriodExt, bool, (OldHandle handle, const char* text), false)                                            \
  X(ReadManagerCard, bool, (OldHandle handle, char* card), false)                                                     \
  X(SetManagerCard, bool, (OldHandle handle, const char* card), false)                                                \
  X(ReadClockMode, bool, (OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3), false)                   \
  X(SetClockMode, bool, (OldHandle handle, uint8_t mode1, uint8_t mode2, int32_t unused), false)                      \
  X(ReadClockModeEx, bool, (OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3, int32_t* mode4), false) \
  X(SetClockModeEx, bool, (OldHandle handle, uint8_t mode1, uint8_t mode2, uint8_t mode3, int32_t mode4), false)      \
  X(ReadClockModeStr, bool, (OldHandle handle, char* out), false)                                                     \
  X(SetClockModeStr, bool, (OldHandle handle, const char* text), false)                                               \
  /* 91 */                                                                                                            \
  X(SetClockParamManagerCard, bool, (OldHandle handle, const char* text), false)                                      \
  X(RealReadLockState, bool, (OldHandle handle, int32_t address, int32_t* state), false)                              \
  X(SetStartupShowClockModel, bool, (OldHandle handle, const char* text), false)                                      \
  X(ShowClockMessage, bool, (OldHandle handle, const char* text, uint8_t flag, int32_t line, double seconds), false)  \
  X(ReadFirstWindowDispString, bool, (OldHandle handle, char* out), false)                                            \
  X(SetFirstWindowDispString, bool, (OldHandle handle, const char* text), false)                                      \
  X(SetClockNormalMessage, bool, (OldHandle handle, const char* text), false)                                         \
  X(ReadClockNormalMessage, bool, (OldHandle handle, char* out), false)                                               \
  X(SetClockWelcomeMessage, bool, (OldHandle handle, const char* text), false)                                        \
  X(ReadClockWelcomeMessage, bool, (OldHandle handle, char* out), false)                                              \
  /* 101 */                                                                                                           \
  X(ReadClockTime, bool, (OldHandle handle, double* time), false)                                                     \
  X(SetClockTime, bool, (OldHandle handle, double time), false)                                                       \
  X(ReadClockTimeString, bool, (OldHandle handle, char* out), false)                                                  \
  X(SetClockTimeString, bool, (OldHandle handle, const char* text), false)                                            \
  X(SetPortAllClockTime, bool, (OldHandle handle, double time), false)                                                \
  X(SetNotification, bool, (OldHandle handle, const char* text, int32_t value, bool wrap), false)                     \
  X(ResetClock, bool, (OldHandle handle, int32_t model), false)                                                       \
  X(ReadClockRecordTotal, bool, (OldHandle handle, int32_t* total), false)                                            \
  X(ReadMaxClockRecordTotal, bool, (OldHandle handle, int32_t* total), false)                                         \
  X(SetCardTimeInterval, bool, (OldHandle handle, double interval), false)                                            \
  /* 111 */                                                                                                           \
  X(ReadCardTimeInterval, bool, (OldHandle handle, double* interval), false)                                          \
  X(SetWholeTimeClock, bool, (OldHandle handle), false)                                                               \
  X(ReadClockerTime, int32_t, (OldHandle handle, char* periods, int32_t unused), 0)                                   \
  X(ReadClockerTimeEx, int32_t, (OldHandle handle, char* out), 0)                                                     \
  X(SetClockerTime, bool, (OldHandle handle, const char* start, const char* end), false)                              \
  X(SetClockerTimeFor2, bool, (OldHandle handle, const char* start, const char* end, const char* third), false)       \
  X(ReadClockerTimeFor2, bool, (OldHandle handle, const char** out), false)                                           \
  X(SetClockerTimeEx, bool, (OldHandle handle, const char* text), false)                                              \
  X(SetRepeatClockerTime, bool, (OldHandle handle, int32_t minutes), false)                                           \
  X(ReadRepeatClockerTime, bool, (OldHandle handle, int32_t* minutes), false)                                         \
  /* 121 */                                                                                                           \
  X(ClearRing, bool, (OldHandle handle), false)                                                                       \
  X(ReadRing, int32_t, (OldHandle handle, TOldBellEntry* entries, int32_t unused), -1)                                \
  X(SetRing, bool, (OldHandle handle, uint8_t value1, uint8_t value2, uint8_t value3, int32_t value4), false)         \
  X(ReadRecord, bool, (OldHandle handle, char* card, char* time, char* flag, bool current), false)                    \
  X(ReadStandardRecord, bool,                                                                                         \
    (OldHandle handle, char* card, char* time, char* flag, int32_t* kind, int32_t* out1, int32_t* out2), false)       \
  X(ReadClockData, bool, (OldHandle handle, char* card, double* time, char* flag, bool current), false)               \
  X(ReadRecordText, int32_t, (OldHandle handle, char* out, bool current), -1)                                         \
  X(BatchReadRecordEx, int32_t,                                                                                       \
    (OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count, char* out), 1)                       \
  X(BatchReadRawRecord, int32_t,                                                                                      \
    (OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count, char* out), 1)                       \
  X(BatchReadPrevRecord, int32_t, (OldHandle handle, OldRecord* records, int32_t unused), -1)                         \
  /* 131 */                                                                                                           \
  X(SendCJ, bool, (OldHandle handle), false)                                                                          \
  X(ReadAllRecord, int32_t,                                                                                           \
    (OldHandle handle, void* user, OldRecordCallback on_record, OldStartCallback on_start), -2)                       \
  X(SDReadAllRecord, int32_t,                                                                                         \
    (OldHandle handle, void* user, OldRecordCallback on_record, OldStartCallback on_start), -2)                       \
  X(SDReadAllRecordEx, int32_t,                                                                                       \
    (OldHandle handle, void* user, OldRecordCallback on_record, OldStartCallback on_start, int32_t address,           \
     int32_t count, int32_t estimate_ms),                                                                             \
    -2)                                                                                                               \
  X(ReadAllRecordAsFile, int32_t,                                                                                     \
    (OldHandle handle, int32_t clock_number, const char* file_name, void* parent_window, bool show_progress,           \
     OldFileRecordCallback callback),                                                                                 \
    -2)                                                                                                               \
  X(ReadSavedAllowedClockerCardNumber, bool, (OldHandle handle, int32_t* count), false)                               \
  X(ReadSavedBlackCardNumber, bool, (OldHandle handle, int32_t* count), false)                                        \
  X(ReadSavedLockerPassCardNumber, bool, (OldHandle handle, int32_t* count), false)                                   \
  X(SetAllowedCard, bool, (OldHandle handle, const char* card, const char* prefix, const char* extra), false)         \
  X(DeleteAllowedCard, bool, (OldHandle handle, const char* card), false)                                             \
  /* 141 */                                                                                                           \
  X(DeleteAllAllowedCard, bool, (OldHandle handle), false)                                                            \
  X(SetBlackCard, bool, (OldHandle handle, const char* card), false)                                                  \
  X(DeleteBlackCard, bool, (OldHandle handle, const char* card), false)                                               \
  X(DeleteAllBlackCard, bool, (OldHandle handle), false)                                                              \
  X(SetDoorPassCard, bool, (OldHandle handle, const char* start, const char* end, const char* card, const char* prefix), \
    false)                                                                                                            \
  X(DeleteDoorPassCard, bool, (OldHandle handle, const char* card), false)                                            \
  X(DeleteAllDoorPassCard, bool, (OldHandle handle), false)                                                           \
  X(BatchReadDoorPassCard, bool,                                                                                      \
    (OldHandle handle, void* records, int32_t unused, int32_t* count, OldProgressCallback progress), false)           \
  X(BatchReadAllowedCard, bool,                                                                                       \
    (OldHandle handle, void* records, int32_t unused, int32_t* count, OldProgressCallback progress), false)           \
  X(BatchReadBlackCard, bool,                                                                                         \
    (OldHandle handle, void* records, int32_t unused, int32_t* count, OldProgressCallback progress), false)           \
  /* 151 */                                                                                                           \
  X(SetSuperUserPwd, bool, (OldHandle handle, int32_t number, const char* password, uint8_t value), false)            \
  X(SetDoorGuardPeriods, bool,                                                                                        \
    (OldHandle handle, uint8_t kind, const void* periods, int32_t last_index, int32_t count, uint8_t weekday), false) \
  X(SetInOutRight, bool, (OldHandle handle, uint8_t weekday, const void* periods, int32_t last_index, int32_t count),  \
    false)                                                                                                            \
  X(SetCipherSlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)          \
  X(SetAlertSlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)           \
  X(SetButtonSlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)          \
  X(SetConstOpenSlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)       \
  X(SetCOAlertSlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)         \
  X(SetHolidaySlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)         \
  X(SetSuperUserPwdSlice, bool, (OldHandle handle, const void* periods, int32_t last_index, int32_t count), false)    \
  /* 161 */                                                                                                           \
  X(SetHoliday, bool, (OldHandle handle, const char* text), false)                                                    \
  X(SetDoorPassCardDE, bool,                                                                                          \
    (OldHandle handle, uint8_t format, const char* card, const char* door_text, uint8_t door_byte, const char* start, \
     const char* end, const char* prefix),                                                                            \
    false)                                                                                                            \
  X(ReservedDoorPassCardDE, bool,                                                                                     \
    (OldHandle handle, uint8_t format, const char* card, const char* door_text, uint8_t door_byte, const char* start, \
     const char* end, const char* prefix),                                                                            \
    false)                                                                                                            \
  X(SetAllowedCardDE, bool,                                                                                           \
    (OldHandle handle, uint8_t format, const char* card, const char* prefix, const char* extra), false)               \
  X(ReservedAllowedCardDE, bool,                                                                                      \
    (OldHandle handle, uint8_t format, const char* card, const char* prefix, const char* extra), false)               \
  X(DeleteAllowedCardDE, bool, (OldHandle handle, uint8_t format, const char* card), false)                           \
  X(SetBlackCardDE, bool, (OldHandle handle, uint8_t format, const char* card), false)                                \
  X(CheckCardExistsByType, bool, (OldHandle handle, uint8_t type, const char* card), false)                           \
  X(DeleteBlackCardDE, bool, (OldHandle handle, uint8_t format, const char* card), false)                             \
  X(DeleteDoorPassCardDE, bool, (OldHandle handle, uint8_t format, const char* card), false)                          \
  /* 171 */                                                                                                           \
  X(ReadClockMoneySum, bool, (OldHandle handle, int32_t* sum), false)                                                 \
  X(ClearClockMoneySum, bool, (OldHandle handle), false)                                                              \
  X(SetPriceList, bool, (OldHandle handle, int32_t index, int32_t price), false)                                      \
  X(ReadPriceList, bool, (OldHandle handle, int32_t index, int32_t* price), false)                                    \
  X(SetFixPrice, bool, (OldHandle handle, int32_t price), false)                                                      \
  X(ReadFixPrice, bool, (OldHandle handle, int32_t* price), false)                                                    \
  X(SetDayMaxExpenditure, bool, (OldHandle handle, int32_t amount), false)                                            \
  X(ReadDayMaxExpenditure, bool, (OldHandle handle, int32_t* amount), false)                                          \
  X(SetDayMaxConsumeTimes, bool, (OldHandle handle, int32_t times), false)                                            \
  X(ReadDayMaxConsumeTimes, bool, (OldHandle handle, int32_t* times), false)                                          \
  /* 181 */                                                                                                           \
  X(SetCardForegift, bool, (OldHandle handle, int32_t deposit), false)                                                \
  X(ReadCardForegift, bool, (OldHandle handle, int32_t* deposit), false)                                              \
  X(SetAllowCharge, bool, (OldHandle handle, uint8_t format, const char* entry, int32_t amount), false)               \
  X(QVAsyncSelect, bool, (OldHandle handle, IOldEventSink * window, uint32_t message, int32_t event), false)          \
  X(ReadLastCard, bool, (OldHandle handle, char* card), false)                                                        \
  X(ReadKeyboardPressKey, bool, (OldHandle handle, uint8_t* key), false)                                              \
  X(ReadDoorState, bool, (OldHandle handle, uint8_t* state), false)                                                   \
  X(SetDoorOpen, bool, (OldHandle handle), false)                                                                     \
  X(SetClockState, bool, (OldHandle handle, int32_t state), false)                                                    \
  X(SetAlarm, bool, (OldHandle handle, bool on), false)                                                               \
  /* 191 */                                                                                                           \
  X(GetCardOnReader, bool, (OldHandle handle, int32_t address, uint8_t* buffer), false)                               \
  X(RealReadCard, bool, (OldHandle handle, int32_t address, uint8_t* buffer), false)                                  \
  X(RealReadRecord, bool, (OldHandle handle, int32_t address, TOldRealRecord* record), false)                         \
  X(RealReadRecordBack, bool, (OldHandle handle, int32_t address), false)                                             \
  X(RealFeedback, bool, (OldHandle handle, int32_t address, int32_t value, int32_t error, int32_t unused), false)     \
  X(ReadDoorStateDE, bool, (OldHandle handle, int32_t address, char* out), false)                                     \
  X(SetDoorOpenDE, bool, (OldHandle handle, int32_t address, const char* text), false)                                \
  X(ReadCI7Value, bool, (OldHandle handle, int32_t* value), false)                                                    \
  X(SetLockOpenTimeLen, bool, (OldHandle handle, int32_t time), false)                                                \
  X(ReadLockOpenTimeLen, bool, (OldHandle handle, int32_t* time), false)                                              \
  /* 201 */                                                                                                           \
  X(ReadDoorOpenState, bool, (OldHandle handle, int32_t* state), false)                                               \
  X(SetDoorOpenTimeoutAlarmState, bool, (OldHandle handle, int32_t state), false)                                     \
  X(ControlOpenDoor, bool, (OldHandle handle), false)                                                                 \
  X(SetSecurityCode, bool, (OldHandle handle, const char* first, const char* second), false)                          \
  X(SetClientCode, bool, (OldHandle handle, int32_t code), false)                                                     \
  X(ReadICCard, bool, (OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b, int32_t* format), \
    false)                                                                                                            \
  X(ReadAllICCard, bool,                                                                                              \
    (OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b, int32_t* position,                 \
     int32_t* byte_value, int32_t* format),                                                                           \
    false)                                                                                                            \
  X(WriteICCard, bool,                                                                                                \
    (OldHandle handle, const char* card, const char* name, int32_t extra_a, int32_t extra_b, int32_t format), false)  \
  X(WriteAllICCard, bool,                                                                                             \
    (OldHandle handle, const char* card, const char* name, int32_t extra_a, int32_t extra_b, int32_t position,        \
     int32_t byte_value, int32_t format, bool match),                                                                 \
    false)                                                                                                            \
  X(WriteMatchICCard, bool,                                                                                           \
    (OldHandle handle, const char* card, const char* name, int32_t extra_a, int32_t extra_b, int32_t format,          \
     bool blank_only),                                                                                                \
    false)                                                                                                            \
  /* 211 */                                                                                                           \
  X(ReadICCardEx, bool,                                                                                               \
    (OldHandle handle, char* card, char* name, char* number, int32_t* extra_a, int32_t* extra_b, int32_t* c,          \
     int32_t* d, int32_t* e, int32_t* f, int32_t* g, int32_t* position, int32_t* byte_value, int32_t* format),        \
    false)                                                                                                            \
  X(WriteICCardEx, bool,                                                                                              \
    (OldHandle handle, const char* card, const char* name, const char* number, int32_t extra_a, int32_t extra_b,      \
     uint16_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t g, int32_t position, int32_t byte_value, int32_t format,    \
     bool match),                                                                                                     \
    false)                                                                                                            \
  X(WriteMatchICCardEx, bool,                                                                                         \
    (OldHandle handle, const char* card, const char* name, const char* number, int32_t extra_a, int32_t extra_b,      \
     int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t format, bool blank_only),                         \
    false)                                                                                                            \
  X(ClearICCard, bool, (OldHandle handle, int32_t block), false)                                                      \
  X(ReadCardMessage, bool, (OldHandle handle, uint8_t* buffer, int32_t block), false)                                 \
  X(ReadCardMessageString, bool, (OldHandle handle, char* out, int32_t block), false)                                 \
  X(WriteCardMessage, bool, (OldHandle handle, const uint8_t* buffer, int32_t block), false)                          \
  X(WriteCardMessageString, bool, (OldHandle handle, const char* text, int32_t block), false)                         \
  X(ReadICCardPassWord, bool, (OldHandle handle, char* out, int32_t block), false)                                    \
  X(WriteICCardPassWord, bool, (OldHandle handle, const char* text, int32_t block), false)                            \
  /* 221 */                                                                                                           \
  X(ReadICCardSerialNo, bool, (OldHandle handle, uint8_t* out, bool long_form), false)                                \
  X(WriteNewICCard, int32_t,                                                                                          \
    (OldHandle handle, int32_t f1, int32_t f2, const char* f3, const char* f4, const char* f5, int32_t f6,            \
     int32_t f7, const char* f8, const char* f9, const char* f10, int32_t f11, int32_t f12, int32_t f13, int32_t f14, \
     const char* f15, int32_t f16, int32_t f17, int32_t f18, int32_t f19, int32_t f20, const char* f21, int32_t f22), \
    3)                                                                                                                \
  X(ReadNewICCard, int32_t,                                                                                           \
    (OldHandle handle, int32_t sector, int32_t* f2, char* f3, char* f4, char* f5, int32_t* f6, int32_t* f7, char* f8, \
     char* f9, char* f10, int32_t* f11, int32_t* f12, int32_t* f13, int32_t* f14, char* f15, int32_t* f16,            \
     int32_t* f17, int32_t* f18, int32_t* f19, int32_t* f20, char* f21, int32_t* f22),                                \
    3)                                                                                                                \
  X(GetParamK44, bool, (OldHandle handle, int32_t* value, int32_t type), false)                                       \
  X(SetParamK44, bool, (OldHandle handle, int32_t value, int32_t type), false)                                        \
  X(WriteGroupByteStation, bool, (OldHandle handle, int32_t station), false)                                          \
  X(ReadGroupByteStation, bool, (OldHandle handle, int32_t* station), false)                                          \
  X(WriteGroupByteChecks, bool, (OldHandle handle, const char* groups), false)                                        \
  X(ReadGroupByteChecks, bool, (OldHandle handle, char* out), false)                                                  \
  X(ReadCardManyGroupChecks, bool, (OldHandle handle, char* out, int32_t unused, int32_t block), false)               \
  /* 231 */                                                                                                           \
  X(WriteCardManyGroupChecks, bool, (OldHandle handle, const char* groups, int32_t block), false)                     \
  X(BroadCastAllCard, bool,                                                                                           \
    (OldHandle handle, IOldEventSink * window, int32_t list_type, int32_t action, const char* card,                   \
     const char* prefix, const char* extra, const char* periods, int32_t* count, int32_t delay_ms),                   \
    false)                                                                                                            \
  X(SetStateLampTime, bool, (OldHandle handle, int32_t lamp, int32_t time), false)                                    \
  X(ReadStateLampTime, bool, (OldHandle handle, int32_t lamp, int32_t* time), false)                                  \
  X(InitK20, bool, (OldHandle handle, int32_t kind), false)                                                           \
  X(SetProcessCardStyle, bool, (OldHandle handle, const char* text), false)                                           \
  X(ReadProcessCardStyle, bool, (OldHandle handle, char* out), false)                                                 \
  X(ReservedTerminalCommand, bool, (int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5),  \
    false)                                                                                                            \
  X(PosRateTime, int32_t, (OldHandle handle, int32_t* value, int32_t index, int32_t kind), 1)                         \
  X(RealReadState, bool,                                                                                              \
    (OldHandle handle, int32_t address, int32_t* value_a, int32_t* value_b, char* text1, char* text2), false)         \
  /* 241 */                                                                                                           \
  X(RealAddMoney, bool,                                                                                               \
    (OldHandle handle, int32_t address, int32_t amount, const char* text, int32_t kind, int32_t value), false)        \
  X(RealAnswerLossInfo, bool, (OldHandle handle, int32_t address, int32_t answer), false)                             \
  X(CheckCRC16, bool, (const char* hex), false)                                                                       \
  X(ReadAllStringRecord, int32_t, (OldHandle handle, int32_t first, int32_t count, char* out), 6)                     \
  X(RealReadStringRecord, bool, (OldHandle handle, int32_t address, char* out), false)                                \
  X(RealReadStrRecord, bool, (OldHandle handle, int32_t address, char* out), false)                                   \
  X(ReadFixMoneyOfZone, bool, (OldHandle handle, char* out), false)                                                   \
  X(SetFixMoneyOfZone, bool, (OldHandle handle, const char* text), false)                                             \
  X(ReadSystemCheck, bool, (OldHandle handle, int32_t* value), false)                                                 \
  X(SetSystemCheck, bool, (OldHandle handle, int32_t value), false)                                                   \
  /* 251 */                                                                                                           \
  X(ReadSystemMode, bool, (OldHandle handle, int32_t* value), false)                                                  \
  X(SetSystemMode, bool, (OldHandle handle, int32_t value), false)                                                    \
  X(ReadSystemCardRange, bool, (OldHandle handle, char* first, char* last), false)                                    \
  X(SetSystemCardRange, bool, (OldHandle handle, const char* first, const char* last), false)                         \
  X(GetCardListVer, bool, (OldHandle handle, int32_t kind, char* out), false)                                         \
  X(SetCardListVer, bool, (OldHandle handle, int32_t kind, const char* version), false)                               \
  X(SetAllowedCardX, bool,                                                                                            \
    (OldHandle handle, const char* card, const char* prefix, const char* extra, const char* version), false)          \
  X(SetBlackCardX, bool, (OldHandle handle, const char* card, const char* version), false)                            \
  X(WatchDogTest, bool, (OldHandle handle), false)                                                                    \
  X(ReadRAMData, bool, (OldHandle handle, int32_t address, uint8_t* buffer), false)                                   \
  /* 261 */                                                                                                           \
  X(WriteRAMByte, bool, (OldHandle handle, int32_t address, uint8_t value), false)                                    \
  X(ReadEEPROMData, bool, (OldHandle handle, int32_t address, uint8_t* buffer), false)                                \
  X(WriteEEPROMByte, bool, (OldHandle handle, int32_t address, uint8_t value), false)                                 \
  X(WriteEEPROMData, bool, (OldHandle handle, int32_t address, const uint8_t* buffer), false)                         \
  X(ReadFlashPageData, bool, (OldHandle handle, int32_t page, uint8_t* buffer), false)                                \
  X(ReadFlashData, bool, (OldHandle handle, int32_t address, uint8_t* buffer), false)                                 \
  X(WriteFlashPageData, bool, (OldHandle handle, int32_t page, const uint8_t* buffer), false)                         \
  X(SwitchDataPage, int32_t, (OldHandle handle, bool up), 5)                                                          \
  X(EnterTestMode, bool, (OldHandle handle, int32_t address, bool restore), false)                                    \
  X(SearchClockOnPort, int32_t, (int32_t com_port, int32_t baud, char* out), 0)                                       \
  /* 271 */                                                                                                           \
  X(GetAutoTranslateCardNo, bool, (), false)                                                                          \
  X(SetAutoTranslateCardNo, bool, (bool translate), false)                                                            \
  X(GetReplyBuffer, uint8_t*, (), nullptr)                                                                            \
  X(GetCommandBuffer, uint8_t*, (), nullptr)                                                                          \
  X(GetNowText, bool, (char* out), false)                                                                             \
  X(ReadClockModelName, bool, (OldHandle handle, char* out), false)                                                   \
  X(GetCardNoFormat, int32_t, (), 0)                                                                                  \
  X(SetCardNoFormat, bool, (int32_t format), false)                                                                   \
  X(FormatCardNo, bool, (char* card, int32_t extra_b), false)                                                         \
  X(EncodeListCard, bool,                                                                                             \
    (uint8_t * field, const char* card, const char* prefix, int32_t extra_a, int32_t extra_b, int32_t position,       \
     int32_t byte_value, int32_t format),                                                                             \
    false)                                                                                                            \
  /* 281 */                                                                                                           \
  X(EncodeListCardName, bool,                                                                                         \
    (uint8_t * out, const char* card, const char* name, int32_t extra_a, int32_t extra_b, int32_t position,           \
     int32_t byte_value, int32_t format),                                                                             \
    false)                                                                                                            \
  X(DecodeListCard, bool,                                                                                             \
    (const uint8_t* field, char* card, char* prefix, int32_t* extra_a, int32_t* extra_b, int32_t position,            \
     int32_t* byte_value, int32_t* format),                                                                           \
    false)                                                                                                            \
  X(DecodeListCardName, bool,                                                                                         \
    (const uint8_t* bytes, char* card, char* name, int32_t* extra_a, int32_t* extra_b, int32_t position,              \
     int32_t* byte_value, int32_t* format),                                                                           \
    false)                                                                                                            \
  X(DecodeShortRecord, bool, (const uint8_t* record, char* card, int32_t* value1, int32_t* value2, int32_t* word),    \
    false)                                                                                                            \
  X(DecodeBcdCard, bool, (const uint8_t* record, char* card, int32_t* value1, int32_t* value2, int32_t* value3),      \
    false)                                                                                                            \
  X(FormatListCardField, void, (const char* card, const char* prefix, char* out), void())                             \
  X(FormatListCardFieldEF, void, (const char* card, char* out), void())                                               \
  X(GetOutputCount, int32_t, (OldHandle handle), -1)                                                                  \
  X(WaitForInput, bool, (OldHandle handle, int32_t count, int32_t timeout_ms), false)                                 \
  X(IsValidHandle, bool, (OldHandle handle), false)                                                                   \
  /* 291 */                                                                                                           \
  X(WriteTestLog, void, (const char* text), void())                                                                   \
  X(RegisiterCardList, int32_t, (OldHandle handle, int32_t kind, const char* text), 1)                                \
  X(DelRegisiterCardList, int32_t, (OldHandle handle, int32_t kind, const char* text), 1)                             \
  X(ReadRegisiterCardList, int32_t, (OldHandle handle, int32_t kind, const char* text, char* out), 1)                 \
  X(SetTimerAndRight, int32_t, (OldHandle handle, int32_t kind, const char* text), 1)                                 \
  X(ReadTimerAndRight, int32_t, (OldHandle handle, int32_t kind, const char* text, char* out), 1)                     \
  X(DelTimerAndRight, int32_t, (OldHandle handle, int32_t kind, const char* text), 1)                                 \
  X(RealReadRecordEx, int32_t, (OldHandle handle, int32_t mode, int32_t index, char* out), 0)                         \
  X(RealReadClockState, int32_t, (OldHandle handle, int32_t index, char* out), 0)                                     \
  X(RealSetClockState, int32_t, (OldHandle handle, int32_t index, int32_t mode, const char* numbers), 1)              \
  /* 301 */                                                                                                           \
  X(ClockConfig, bool, (OldHandle handle, int32_t kind, const char* input, char* out), false)                         \
  X(CheckCardExists, bool, (OldHandle handle, int32_t kind, const char* card, char* out), false)                      \
  X(ReadCardParseStyle, bool, (OldHandle handle, char* out), false)                                                   \
  X(SetCardParseStyle, bool, (OldHandle handle, const char* text), false)                                             \
  X(ReadOEMMachineModel, bool, (OldHandle handle, char* out), false)                                                  \
  X(SetOEMMachineModel, bool, (OldHandle handle, const char* text), false)                                            \
  X(ModifyICAccessPassword, bool, (OldHandle handle, int32_t number, const char* old_key, const char* new_key),       \
    false)                                                                                                            \
  X(ReadICSectorParameter, bool, (OldHandle handle, int32_t number, char* out), false)                                \
  X(SetICSectorParameter, bool, (OldHandle handle, int32_t number, const char* text), false)                          \
  X(ReadICCardStyle, int32_t, (OldHandle handle, int32_t sector), 0)                                                  \
  /* 311 */                                                                                                           \
  X(ReadICCardInfo, bool, (OldHandle handle, int32_t type, char* out, int32_t sector), false)                         \
  X(WriteICCardInfo, bool, (OldHandle handle, int32_t type, const char* text, int32_t sector), false)                 \
  X(FormatRecordByType, bool, (int32_t kind, const char* hex, char* out), false)                                      \
  X(ReadCardManyGroupChecksK31, bool, (OldHandle handle, char* out, int32_t unused, int32_t block), false)            \
  X(WriteCardManyGroupChecksK31, bool, (OldHandle handle, const char* groups, int32_t block), false)                  \
  X(WriteCardMessageK31, bool, (OldHandle handle, const uint8_t* buffer, int32_t block), false)                       \
  X(SetDinClockModel, bool, (OldHandle handle, int32_t value), false)                                                 \
  X(SetDinClockdModel, bool, (OldHandle handle, int32_t value), false)                                                \
  X(SetDinClockTimes, bool, (OldHandle handle, int32_t value), false)                                                 \
  X(SetDinClockInfos, bool, (OldHandle handle, const char* text), false)                                              \
  /* 321 */                                                                                                           \
  X(SetDinInfoDown, bool, (OldHandle handle, const char* text1, const char* text2, const char* text3,                 \
                           const char* text4),                                                                        \
    false)                                                                                                            \
  X(ReadDinClockkModel, bool, (OldHandle handle, int32_t* value), false)                                              \
  X(ReadDinClockInfo, bool,                                                                                           \
    (OldHandle handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6, int32_t* v7,     \
     int32_t* v8, int32_t* v9, int32_t* v10, int32_t* v11, int32_t* v12, int32_t* v13, int32_t* v14, int32_t* v15,    \
     int32_t* v16, int32_t* v17, int32_t* v18, int32_t* v19),                                                         \
    false)                                                                                                            \
  X(ReadDinClockdModel, bool, (OldHandle handle, int32_t* value), false)                                              \
  X(ReadDinClockDinLev, bool, (OldHandle handle, int32_t* value), false)                                              \
  X(ReadDinStartEntTimeAndPrice, bool, (OldHandle handle, char* out), false)                                          \
  X(SendComCmd, bool,                                                                                                 \
    (OldHandle handle, const uint8_t* bytes, int32_t count, uint8_t* out, int32_t* size, int32_t timeout_ms), false)  \
  X(SetGroupAID, bool, (OldHandle handle, const char* text), false)                                                   \
  X(SetProvinceAID, bool, (OldHandle handle, const char* text), false)                                                \
  X(SetEnterpriseAID, bool, (OldHandle handle, const char* text), false)                                              \
  /* 331 */                                                                                                           \
  X(SetConsumeKey, bool, (OldHandle handle, const char* key, bool fixed), false)                                      \
  X(SetChargeKey, bool, (OldHandle handle, const char* key, bool fixed), false)                                       \
  X(SetTACKey, bool, (OldHandle handle, const char* key, bool fixed), false)                                          \
  X(SetAreaCode, bool, (OldHandle handle, const char* text), false)                                                   \
  X(RestoreFactorySetting, bool, (OldHandle handle), false)                                                           \
  X(GetAllowanceLimitMoney, bool, (OldHandle handle, int32_t* value), false)                                          \
  X(SetAllowanceLimitMoney, bool, (OldHandle handle, int32_t value), false)                                           \
  X(GetAllowanceLimitTimes, bool, (OldHandle handle, int32_t* value), false)                                          \
  X(SetAllowanceLimitTimes, bool, (OldHandle handle, int32_t value), false)                                           \
  X(SetPortParity, uint8_t, (OldHandle handle, uint8_t parity), 255)                                                  \
  /* 341 */                                                                                                           \
  X(SetPortParamsEx, int32_t,                                                                                         \
    (OldHandle handle, int32_t baud, uint8_t byte_size, uint8_t parity, uint8_t stop_bits, uint8_t unused), -1)       \
  X(USBSetDevicePWD, int32_t, (const char* password), -1)                                                             \
  X(USBGetDevicePWDState, int32_t, (), -1)                                                                            \
  X(USBSetDevicePWDType, int32_t, (int32_t type), -1)                                                                 \
  X(USBSetDeviceState, int32_t, (int32_t state), -1)                                                                  \
  X(USBReadStatus, int32_t, (int32_t unused), -1)                                                                     \
  X(USBGetVersion, int32_t, (char* out), -1)                                                                          \
  X(USBReadSerialNo, int32_t, (char* out), -1)                                                                        \
  X(USBReadBlock, int32_t, (int32_t block, char* out), -1)                                                            \
  X(USBWriteBlock, int32_t, (int32_t block, const char* hex), -1)                                                     \
  /* 351 */                                                                                                           \
  X(USBSetSectorKeys, int32_t, (int32_t sector, const char* key_a, const char* key_b), -1)                            \
  X(USBReadSerialNoEx, int32_t, (char* out), -1)                                                                      \
  X(USBReadBlockEx, int32_t, (int32_t block, char* out), -1)                                                          \
  X(USBWriteBlockEx, int32_t, (int32_t block, const char* hex), -1)                                                   \
  X(USBIncrementValue, int32_t, (int32_t block, int32_t amount), -1)                                                  \
  X(USBDecrementValue, int32_t, (int32_t block, int32_t amount), -1)                                                  \
  X(USBTestStatus, bool, (), false)                                                                                   \
  X(USBSetSectorKeysEx, int32_t, (int32_t sector, const char* key_a, const char* key_b), -1)                          \
  X(USBGetSerialNo, int32_t, (char* out, int32_t* kind), -1)                                                          \
  X(USBGetBlockData, int32_t, (int32_t block, char* out, int32_t kind), -1)                                           \
  /* 361 */                                                                                                           \
  X(USBSetBlockData, int32_t, (int32_t block, const char* hex, int32_t kind), -1)                                     \
  X(USBGetAccount, int32_t,                                                                                           \
    (int32_t sector, char* name, char* card, double* balance, int32_t* count, char* account, int32_t kind), -1)       \
  X(USBSetAccount, int32_t,                                                                                           \
    (int32_t sector, const char* name, const char* card, double balance, int32_t count, const char* account,          \
     int32_t kind),                                                                                                   \
    -1)                                                                                                               \
  X(USBClearAccount, int32_t, (int32_t sector, int32_t kind), -1)                                                     \
  X(USBSetCardPWD, int32_t, (int32_t sector, const char* key, int32_t kind), -1)                                      \
  X(USBSetCardPWDAB, int32_t, (int32_t sector, const char* key_a, const char* key_b, int32_t kind), -1)               \
  X(MakeSimCommand, std::string, (const char* hex), std::string())                                                    \
  X(GetUSBDevList, int32_t, (char* out), 0)                                                                           \
  X(SendSimpleCmd, std::string, (int32_t port, const std::string& command, int32_t timeout_ms), std::string())        \
  X(SendComUsbCmd, bool, (int32_t port, const std::string& command, char* out, int32_t code, int32_t unused), false)  \
  /* 371 */                                                                                                           \
  X(SendNewProtocolCmd, int32_t, (uint16_t command, const uint8_t* data, int32_t length, uint8_t* buffer), -1)        \
  X(GetSimCardSn, bool, (char* out), false)                                                                           \
  X(SimRequest, bool, (int32_t port, char* out), false)                                                               \
  X(SimHalt, bool, (int32_t port), false)                                                                             \
  X(SimAuthentication, bool, (int32_t port, int32_t p1, int32_t p2, int32_t p3, const char* key), false)              \
  X(SimGetBlockData, bool, (int32_t port, int32_t block, char* out), false)                                           \
  X(SimSetBlockData, bool, (int32_t port, int32_t block, const char* hex), false)                                     \
  X(SimSetAccount, bool,                                                                                              \
    (int32_t port, int32_t sector, const char* key, const char* name, const char* card, double balance,               \
     int32_t count, const char* account),                                                                             \
    false)                                                                                                            \
  X(SimClearAccount, bool, (int32_t port, int32_t sector, const char* key), false)                                    \
  X(SimGetAccount, bool,                                                                                              \
    (int32_t port, int32_t sector, const char* key, char* name, char* card, double* balance, int32_t* count,          \
     char* account),                                                                                                  \
    false)                                                                                                            \
  /* 381 */                                                                                                           \
  X(SimIncrement, bool, (int32_t port, int32_t block, int32_t amount), false)                                         \
  X(SimDecrement, bool, (int32_t port, int32_t block, int32_t amount), false)                                         \
  X(SimTransfer, bool, (int32_t port, int32_t block), false)                                                          \
  X(SimSetSectorKeys, bool, (int32_t port, int32_t block, const char* key_a, const char* key_b), false)               \
  X(SimSetCardAB, bool, (int32_t port, int32_t sector, const char* new_key, const char* unused), false)               \
  X(USBSetPWDSECTOR, int32_t, (int32_t sector, const char* hex, int32_t kind), -1)                                    \
  X(USBChargeICCard, int32_t, (int32_t block, double amount), -1)                                                     \
  X(USBUnChargeICCard, int32_t, (int32_t block, double amount), -1)                                                   \
  X(SendUsbNewCmd, bool, (int32_t command, const std::string& data, uint8_t* buffer, int32_t timeout_ms), false)      \
  X(SimRequestSN, bool, (int32_t port, uint8_t* out), false)                                                          \
  /* 391 */                                                                                                           \
  X(USBBlockCopyICCard, int32_t, (uint8_t first, int32_t second), -1)                                                 \
  X(QVDRealReadRecord, bool, (OldHandle handle, uint8_t address, TQVDRealRecord* record), false)                     \
  X(QVDRealReadStringRecord, bool, (OldHandle handle, uint8_t address, char* out), false)                             \
  X(QVDRealFeedback, bool, (OldHandle handle, int32_t unused, int32_t value, int32_t mode), false)                    \
  X(QVDRealFeedbackExt, bool, (OldHandle handle, int32_t unused, int32_t value1, int32_t value2, int32_t mode),       \
    false)                                                                                                            \
  X(QVDClearAllRecord, int32_t, (OldHandle handle), 6)                                                                \
  X(QVDReadManyRecord, int32_t, (OldHandle handle, int32_t count, int32_t* n, char* out), 6)                          \
  X(QVDReadPageCount, int32_t, (OldHandle handle, int32_t* count), 6)                                                 \
  X(QVDReadPageRecord, int32_t, (OldHandle handle, int32_t page, int32_t* n, char* out), 6)                           \
  X(QVDDelManyRecord, int32_t, (OldHandle handle, int32_t count), 6)                                                  \
  /* 401 */                                                                                                           \
  X(QVDReadRecordCount, int32_t, (OldHandle handle, int32_t* count), 6)                                               \
  X(QVDClearWhiteCard, int32_t, (OldHandle handle), 6)                                                                \
  X(QVDAddWhiteCard, int32_t,                                                                                         \
    (OldHandle handle, const char* card, const char* code, int32_t two_digit, int32_t three_digit,                    \
     int32_t seven_digit),                                                                                            \
    6)                                                                                                                \
  X(QVDEditWhiteCard, int32_t,                                                                                        \
    (OldHandle handle, const char* card, const char* code, int32_t two_digit, int32_t three_digit,                    \
     int32_t seven_digit, int32_t flag),                                                                              \
    6)                                                                                                                \
  X(QVDDelWhiteCard, int32_t, (OldHandle handle, const char* card), 6)                                                \
  X(QVDReadWhiteCard, int32_t,                                                                                        \
    (OldHandle handle, const char* card, char* code, int32_t* two_digit, int32_t* three_digit, int32_t* seven_digit,  \
     int32_t* extra, int32_t* flag),                                                                                  \
    6)                                                                                                                \
  X(QVDInitServer, int32_t, (OldHandle handle), 6)                                                                    \
  X(QVDGetServerVersion, int32_t, (OldHandle handle, char* out), 6)                                                   \
  X(QVDReadClientParamter, int32_t,                                                                                   \
    (OldHandle handle, int32_t index, char* text, int32_t* two_digit, int32_t* digit, int32_t* word1, int32_t* word2, \
     int32_t* word3),                                                                                                 \
    6)                                                                                                                \
  X(QVDSetClientParamter, int32_t,                                                                                    \
    (OldHandle handle, int32_t index, const char* text, int32_t two_digit, int32_t digit, int32_t word1,              \
     int32_t word2, int32_t word3),                                                                                   \
    6)                                                                                                                \
  /* 411 */                                                                                                           \
  X(QVDReadServerDateTime, int32_t, (OldHandle handle, char* out), 6)                                                 \
  X(QVDSetServerDateTime, int32_t, (OldHandle handle, const char* text), 6)                                           \
  X(QVDReadServerPriceNo, int32_t, (OldHandle handle, int32_t number, int32_t* price), 6)                             \
  X(QVDSetServerPriceNo, int32_t, (OldHandle handle, int32_t number, int32_t price), 6)                               \
  X(QVDSetManagerCard, bool, (OldHandle handle, const char* card), false)                                             \
  X(QVDSetManagerPassword, bool, (OldHandle handle, const char* password), false)                                     \
  X(QVDServerMoneyUnit, int32_t, (OldHandle handle, int32_t mode, char* text), 6)                                     \
  X(QVDVerifyRecord, bool, (const char* hex), false)                                                                  \
  X(QVDSetOffLineAlarm, int32_t, (OldHandle handle, const char* text), 6)                                             \
  X(QVDReadOffLineAlarm, int32_t, (OldHandle handle, char* out), 6)                                                   \
  /* 421 */                                                                                                           \
  X(QVDReadServerCardLength, int32_t, (OldHandle handle, int32_t* length), 6)                                         \
  X(QVDSetServerCardLength, int32_t, (OldHandle handle, int32_t length), 6)                                           \
  X(QVDCardLockStatu, int32_t, (OldHandle handle, const char* text), 6)                                               \
  X(QVDCallServer, int32_t, (OldHandle handle, int32_t address), 6)                                                   \
  X(QVDSetServerID, int32_t, (OldHandle handle, int32_t value1, int32_t value2), 6)                                   \
  X(QVDSetTimeParam, bool, (int32_t value1, int32_t value2, int32_t value3, int32_t value4), false)                   \
  X(QVDReadWhiteCardCount, int32_t, (OldHandle handle, int32_t* count), 6)                                            \
  X(QVDInitClientMoneyUnit, int32_t, (OldHandle handle, const char* data, char* out), 6)                              \
  X(SetHolidaytable, bool, (OldHandle handle, const char* text), false)                                               \
  X(Readholidaytabale, bool, (OldHandle handle, const char** out), false)                                             \
  /* 431 */                                                                                                           \
  X(SetClockTimePeriodsK09, bool, (OldHandle handle, const char* start, const char* end), false)                      \
  X(ClearClockTimePeriodsK09, bool, (OldHandle handle), false)                                                        \
  X(ReadClockTimePeriodsK09, bool, (OldHandle handle, char* out1, char* out2), false)                                 \
  X(SetAllowChargeUpperLimitK09, bool, (OldHandle handle, int32_t index, int32_t value16, int32_t value24), false)    \
  X(ReadAllowChargeUpperLimitK09, bool, (OldHandle handle, int32_t index, int32_t* value16, int32_t* value24), false) \
  X(SetAllowChargeMoneyK09, bool, (OldHandle handle, int32_t value1, int32_t value2, int32_t value3), false)          \
  X(ReadAllowChargeMoneyK09, bool, (OldHandle handle, int32_t* value1, int32_t* value2, int32_t* value3), false)      \
  X(SetAllowChargePeriodsK09, bool, (OldHandle handle, const char* text1, const char* text2, const char* text3),      \
    false)                                                                                                            \
  X(ReadAllowChargePeriodsK09, bool, (OldHandle handle, char* out1, char* out2, char* out3), false)                   \
  X(ClearAllowChargePeriodsK09, bool, (OldHandle handle), false)                                                      \
  /* 441 */                                                                                                           \
  X(SetClockTimePeriodsK09Ex, bool, (OldHandle handle, const char* lines), false)                                     \
  X(ReadClockTimePeriodsK09Ex, bool, (OldHandle handle, char* out), false)
