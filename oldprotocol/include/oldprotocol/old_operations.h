// The operations of IOldQVProtocol, in interface order (after QueryInterface, AddRef, Release).
// The order is part of the binary interface between the libraries: never reorder, insert or
// remove an entry.
//
//   BUILT(Name, Result, (Parameters), (arguments), failure value)
//       the arguments are the parameters' names, which the boundary guard passes on to the
//       body; the failure value is what the operation returns when its body fails unexpectedly
//       (an exception inside it never leaves the library)
//
// Conventions of the parameters: `handle` is the link's descriptor (ICommClass::GetDevHandle);
// `const char*` texts are NUL-terminated GBK texts; `char*` outputs are caller buffers of the
// size the operation documents; Booleans are one byte.
#pragma once

// Lists each operation once as a call to a macro the includer passes in as BUILT, so whatever is
// generated from the list keeps the same names, signatures and order. The parentheses around
// parameters and arguments keep their commas inside one macro argument. A failure value must suit
// its operation's result: void() lets void operations share one return form, and ReadNewICCard's 3
// equals kNewCardInvalid, whereas false or 0 would read as kNewCardOk. Types such as OldHandle
// need declaring only before the list is expanded. Numbered markers give the next entry's
// position; they use block comments because a line comment would swallow the continued lines.
#define QV_OLD_PROTOCOL_OPERATIONS(BUILT)                                                                              \
  /* 1 */                                                                                                              \
  BUILT(SetCurrentClockID, void, (int32_t clock_id), (clock_id), void())                                               \
  BUILT(SetLinkCmdVerify, uint8_t, (OldHandle handle, uint8_t verify), (handle, verify), 0)                            \
  BUILT(GetAnsiCodePage, int32_t, (), (), 0)                                                                           \
  BUILT(GBTBIG5, bool, (const char* text, char* out), (text, out), false)                                              \
  BUILT(BIG5TGB, bool, (const char* text, char* out), (text, out), false)                                              \
  BUILT(SetCommClass, void, (ICommClass * comm, const TConnectParams& params), (comm, params), void())                 \
  BUILT(GetClockType, bool,                                                                                            \
    (OldHandle handle, int32_t* model, double* version, int32_t* reader_flag), (handle, model, version, reader_flag),  \
    false)                                                                                                             \
  BUILT(GetClockTypeEx, bool,                                                                                          \
    (OldHandle handle, int32_t* model, double* version, int32_t* reader_flag, uint8_t* reader_suffix,                  \
    int32_t* sub_kind), (handle, model, version, reader_flag, reader_suffix, sub_kind), false)                         \
  BUILT(SetClockType, bool,                                                                                            \
    (OldHandle handle, int32_t model, double version, int32_t reader_flag), (handle, model, version, reader_flag),     \
    false)                                                                                                             \
  BUILT(SetClockTypeEx, bool,                                                                                          \
    (OldHandle handle, int32_t model, double version, int32_t reader_flag, int32_t sub_kind),                          \
    (handle, model, version, reader_flag, sub_kind), false)                                                            \
  /* 11 */                                                                                                             \
  BUILT(SetPortRWCardTimeOut, bool, (OldHandle handle, int32_t timeout_ms), (handle, timeout_ms), false)               \
  BUILT(CheckReplyValid, bool, (OldHandle handle, int32_t slot, const char* reply), (handle, slot, reply), false)      \
  BUILT(SetCommandSupport, bool,                                                                                       \
    (OldHandle handle, int32_t feature, bool supported), (handle, feature, supported), false)                          \
  BUILT(GetInputCount, int32_t, (OldHandle handle), (handle), -1)                                                      \
  BUILT(IsCommandSupported, int32_t, (OldHandle handle, int32_t feature), (handle, feature), 1)                        \
  BUILT(NotifyAsyncEvent, intptr_t,                                                                                    \
    (int32_t slot, int32_t event, uintptr_t wparam, bool send), (slot, event, wparam, send), 0)                        \
  BUILT(GetRecentErrCode, int32_t, (), (), 0)                                                                          \
  BUILT(SetLastErrCode, bool, (int32_t code), (code), false)                                                           \
  BUILT(GetLastErrCode, int32_t, (), (), 0)                                                                            \
  BUILT(GetSlotErrCode, int32_t, (int32_t slot), (slot), 0)                                                            \
  /* 21 */                                                                                                             \
  BUILT(SetSlotErrCode, int32_t, (int32_t slot, int32_t status), (slot, status), 0)                                    \
  BUILT(SetConnectionType, bool, (int32_t type), (type), false)                                                        \
  BUILT(OpenPortSlot, OldHandle, (int32_t com_port, int32_t baud), (com_port, baud), 0)                                \
  BUILT(ClosePortSlot, bool, (int32_t slot), (slot), false)                                                            \
  BUILT(ClosePort, bool, (OldHandle handle), (handle), false)                                                          \
  BUILT(OpenSocket, OldHandle, (const char* address, int32_t port), (address, port), 0)                                \
  BUILT(CloseSocket, bool, (OldHandle handle), (handle), false)                                                        \
  BUILT(GetClockVersionOrd, int32_t, (OldHandle handle, bool cached_ok), (handle, cached_ok), 0)                       \
  BUILT(GetClockVersion, bool, (OldHandle handle, char* out), (handle, out), false)                                    \
  BUILT(GetClockModel, bool,                                                                                           \
    (OldHandle handle, int32_t* model, double* version, int32_t* reader), (handle, model, version, reader), false)     \
  /* 31 */                                                                                                             \
  BUILT(GetClockModelEx, bool,                                                                                         \
    (OldHandle handle, int32_t* model, double* version, int32_t* reader, uint8_t* reader_suffix, int32_t* sub_kind),   \
    (handle, model, version, reader, reader_suffix, sub_kind), false)                                                  \
  BUILT(CheckReplyOK, bool, (OldHandle handle, int32_t slot, const char* reply), (handle, slot, reply), false)         \
  BUILT(SendCommand, std::string,                                                                                      \
    (OldHandle handle, const char* command, int32_t timeout_ms), (handle, command, timeout_ms), std::string())         \
  BUILT(WriteText, bool, (OldHandle handle, const char* text, int32_t length), (handle, text, length), false)          \
  BUILT(WriteEcho, bool, (OldHandle handle, const char* bytes, int32_t length), (handle, bytes, length), false)        \
  BUILT(WaitOK, bool,                                                                                                  \
    (OldHandle handle, const char* command, int32_t timeout_ms), (handle, command, timeout_ms), false)                 \
  BUILT(ReadByte, bool, (OldHandle handle, uint8_t* buffer, int32_t count), (handle, buffer, count), false)            \
  BUILT(ReadReply, std::string, (OldHandle handle, int32_t timeout_ms), (handle, timeout_ms), std::string())           \
  BUILT(ReadText, bool,                                                                                                \
    (OldHandle handle, uint8_t* buffer, int32_t size, int32_t* count, int32_t timeout_ms),                             \
    (handle, buffer, size, count, timeout_ms), false)                                                                  \
  BUILT(SendReadBlock, bool,                                                                                           \
    (OldHandle handle, const char* command, uint8_t* buffer), (handle, command, buffer), false)                        \
  /* 41 */                                                                                                             \
  BUILT(ReadBlock, bool, (OldHandle handle, uint8_t* buffer), (handle, buffer), false)                                 \
  BUILT(WriteBack, bool, (OldHandle handle, const char* command, char* out), (handle, command, out), false)            \
  BUILT(ReadEcho, bool,                                                                                                \
    (OldHandle handle, uint8_t* buffer, int32_t count, int32_t timeout_ms), (handle, buffer, count, timeout_ms),       \
    false)                                                                                                             \
  BUILT(ReadBytes, bool,                                                                                               \
    (OldHandle handle, uint8_t* buffer, int32_t wanted, int32_t* count, int32_t timeout_ms),                           \
    (handle, buffer, wanted, count, timeout_ms), false)                                                                \
  BUILT(ReadWideReply, int32_t,                                                                                        \
    (OldHandle handle, int32_t units, char16_t* out, int32_t timeout_ms), (handle, units, out, timeout_ms), 3)         \
  BUILT(ReadCommDataString, int32_t, (OldHandle handle, char* out), (handle, out), 0)                                  \
  BUILT(RealBackData, bool, (OldHandle handle, int32_t kind, char* text), (handle, kind, text), false)                 \
  BUILT(DecodeCardNo, bool,                                                                                            \
    (int32_t slot, const uint8_t* field, char* card, char* prefix, int32_t* extra_a, int32_t* extra_b,                 \
    int32_t* format), (slot, field, card, prefix, extra_a, extra_b, format), false)                                    \
  BUILT(SetClockModel, bool,                                                                                           \
    (OldHandle handle, int32_t model, double version, int32_t reader), (handle, model, version, reader), false)        \
  BUILT(SetClockModelEx, bool,                                                                                         \
    (OldHandle handle, int32_t model, double version, int32_t reader, int32_t sub_kind),                               \
    (handle, model, version, reader, sub_kind), false)                                                                 \
  /* 51 */                                                                                                             \
  BUILT(GetModelClass, int32_t, (int32_t model), (model), 0)                                                           \
  BUILT(BatchReadRecord, int32_t,                                                                                      \
    (OldHandle handle, OldRecord* records, int32_t unused), (handle, records, unused), -1)                             \
  BUILT(ReadClientCode, bool, (OldHandle handle, int32_t* code), (handle, code), false)                                \
  BUILT(SetPortBaudRate, bool, (OldHandle handle, int32_t baud, int32_t parity), (handle, baud, parity), false)        \
  BUILT(SetClockIDLen, bool, (int32_t width), (width), false)                                                          \
  BUILT(ProbeCallClock, bool,                                                                                          \
    (OldHandle handle, int32_t address, int32_t timeout_ms), (handle, address, timeout_ms), false)                     \
  BUILT(ClockAutoModel, bool, (OldHandle handle), (handle), false)                                                     \
  BUILT(SetClockBaudRate, bool, (OldHandle handle, int32_t baud), (handle, baud), false)                               \
  BUILT(OpenAndCallClock, OldHandle, (int32_t com_port, int32_t baud, int32_t address), (com_port, baud, address), -1) \
  BUILT(ReleasePort, bool, (OldHandle handle), (handle), false)                                                        \
  /* 61 */                                                                                                             \
  BUILT(CallClockByAddr, bool, (OldHandle handle, int32_t address), (handle, address), false)                          \
  BUILT(EndCall, bool, (OldHandle handle), (handle), false)                                                            \
  BUILT(RecallClock, bool, (OldHandle handle, int32_t address), (handle, address), false)                              \
  BUILT(ProbeClockSupport, bool, (OldHandle handle, int32_t feature), (handle, feature), false)                        \
  BUILT(GetClockSupports, bool, (OldHandle handle, int32_t feature), (handle, feature), false)                         \
  BUILT(GetDriverVersion, double, (), (), 0.0)                                                                         \
  BUILT(SetClockVersion, bool, (OldHandle handle, const char* text), (handle, text), false)                            \
  BUILT(ReadClockSerialNo, bool, (OldHandle handle, char* out), (handle, out), false)                                  \
  BUILT(SetClockSerialNo, bool, (OldHandle handle, const char* text), (handle, text), false)                           \
  BUILT(SetClockID, bool, (OldHandle handle, int32_t address), (handle, address), false)                               \
  /* 71 */                                                                                                             \
  BUILT(GetClockID, int32_t, (int32_t com_port, int32_t baud), (com_port, baud), 0)                                    \
  BUILT(ReadClockMark, bool, (OldHandle handle, char* mark), (handle, mark), false)                                    \
  BUILT(SetClockMark, bool, (OldHandle handle, char mark), (handle, mark), false)                                      \
  BUILT(ReadCardLength, bool,                                                                                          \
    (OldHandle handle, int32_t* length1, int32_t* length2), (handle, length1, length2), false)                         \
  BUILT(SetCardLength, bool, (OldHandle handle, uint8_t length1, int32_t length2), (handle, length1, length2), false)  \
  BUILT(SetTimePeriod, bool, (OldHandle handle, const char* text), (handle, text), false)                              \
  BUILT(ReadTimePeriod, bool, (OldHandle handle, char* out), (handle, out), false)                                     \
  BUILT(SetTimePeriodEnable, bool, (OldHandle handle, const char* text), (handle, text), false)                        \
  BUILT(ReadTimePeriodEnable, bool, (OldHandle handle, char* out), (handle, out), false)                               \
  BUILT(SetTimePeriodExt, bool, (OldHandle handle, const char* text), (handle, text), false)                           \
  /* 81 */                                                                                                             \
  BUILT(ReadTimePeriodExt, bool, (OldHandle handle, const char* text, char* out), (handle, text, out), false)          \
  BUILT(ClearTimePeriodExt, bool, (OldHandle handle, const char* text), (handle, text), false)                         \
  BUILT(ReadManagerCard, bool, (OldHandle handle, char* card), (handle, card), false)                                  \
  BUILT(SetManagerCard, bool, (OldHandle handle, const char* card), (handle, card), false)                             \
  BUILT(ReadClockMode, bool,                                                                                           \
    (OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3), (handle, mode1, mode2, mode3), false)          \
  BUILT(SetClockMode, bool,                                                                                            \
    (OldHandle handle, uint8_t mode1, uint8_t mode2, int32_t unused), (handle, mode1, mode2, unused), false)           \
  BUILT(ReadClockModeEx, bool,                                                                                         \
    (OldHandle handle, int32_t* mode1, int32_t* mode2, int32_t* mode3, int32_t* mode4),                                \
    (handle, mode1, mode2, mode3, mode4), false)                                                                       \
  BUILT(SetClockModeEx, bool,                                                                                          \
    (OldHandle handle, uint8_t mode1, uint8_t mode2, uint8_t mode3, int32_t mode4),                                    \
    (handle, mode1, mode2, mode3, mode4), false)                                                                       \
  BUILT(ReadClockModeStr, bool, (OldHandle handle, char* out), (handle, out), false)                                   \
  BUILT(SetClockModeStr, bool, (OldHandle handle, const char* text), (handle, text), false)                            \
  /* 91 */                                                                                                             \
  BUILT(SetClockParamManagerCard, bool, (OldHandle handle, const char* text), (handle, text), false)                   \
  BUILT(RealReadLockState, bool, (OldHandle handle, int32_t address, int32_t* state), (handle, address, state), false) \
  BUILT(SetStartupShowClockModel, bool, (OldHandle handle, const char* text), (handle, text), false)                   \
  BUILT(ShowClockMessage, bool,                                                                                        \
    (OldHandle handle, const char* text, uint8_t flag, int32_t line, double seconds),                                  \
    (handle, text, flag, line, seconds), false)                                                                        \
  BUILT(ReadFirstWindowDispString, bool, (OldHandle handle, char* out), (handle, out), false)                          \
  BUILT(SetFirstWindowDispString, bool, (OldHandle handle, const char* text), (handle, text), false)                   \
  BUILT(SetClockNormalMessage, bool, (OldHandle handle, const char* text), (handle, text), false)                      \
  BUILT(ReadClockNormalMessage, bool, (OldHandle handle, char* out), (handle, out), false)                             \
  BUILT(SetClockWelcomeMessage, bool, (OldHandle handle, const char* text), (handle, text), false)                     \
  BUILT(ReadClockWelcomeMessage, bool, (OldHandle handle, char* out), (handle, out), false)                            \
  /* 101 */                                                                                                            \
  BUILT(ReadClockTime, bool, (OldHandle handle, double* time), (handle, time), false)                                  \
  BUILT(SetClockTime, bool, (OldHandle handle, double time), (handle, time), false)                                    \
  BUILT(ReadClockTimeString, bool, (OldHandle handle, char* out), (handle, out), false)                                \
  BUILT(SetClockTimeString, bool, (OldHandle handle, const char* text), (handle, text), false)                         \
  BUILT(SetPortAllClockTime, bool, (OldHandle handle, double time), (handle, time), false)                             \
  BUILT(SetNotification, bool,                                                                                         \
    (OldHandle handle, const char* text, int32_t value, bool wrap), (handle, text, value, wrap), false)                \
  BUILT(ResetClock, bool, (OldHandle handle, int32_t model), (handle, model), false)                                   \
  BUILT(ReadClockRecordTotal, bool, (OldHandle handle, int32_t* total), (handle, total), false)                        \
  BUILT(ReadMaxClockRecordTotal, bool, (OldHandle handle, int32_t* total), (handle, total), false)                     \
  BUILT(SetCardTimeInterval, bool, (OldHandle handle, double interval), (handle, interval), false)                     \
  /* 111 */                                                                                                            \
  BUILT(ReadCardTimeInterval, bool, (OldHandle handle, double* interval), (handle, interval), false)                   \
  BUILT(SetWholeTimeClock, bool, (OldHandle handle), (handle), false)                                                  \
  BUILT(ReadClockerTime, int32_t, (OldHandle handle, char* periods, int32_t unused), (handle, periods, unused), 0)     \
  BUILT(ReadClockerTimeEx, int32_t, (OldHandle handle, char* out), (handle, out), 0)                                   \
  BUILT(SetClockerTime, bool, (OldHandle handle, const char* start, const char* end), (handle, start, end), false)     \
  BUILT(SetClockerTimeFor2, bool,                                                                                      \
    (OldHandle handle, const char* start, const char* end, const char* third), (handle, start, end, third), false)     \
  BUILT(ReadClockerTimeFor2, bool, (OldHandle handle, const char** out), (handle, out), false)                         \
  BUILT(SetClockerTimeEx, bool, (OldHandle handle, const char* text), (handle, text), false)                           \
  BUILT(SetRepeatClockerTime, bool, (OldHandle handle, int32_t minutes), (handle, minutes), false)                     \
  BUILT(ReadRepeatClockerTime, bool, (OldHandle handle, int32_t* minutes), (handle, minutes), false)                   \
  /* 121 */                                                                                                            \
  BUILT(ClearRing, bool, (OldHandle handle), (handle), false)                                                          \
  BUILT(ReadRing, int32_t, (OldHandle handle, TOldBellEntry* entries, int32_t unused), (handle, entries, unused), -1)  \
  BUILT(SetRing, bool,                                                                                                 \
    (OldHandle handle, uint8_t value1, uint8_t value2, uint8_t value3, int32_t value4),                                \
    (handle, value1, value2, value3, value4), false)                                                                   \
  BUILT(ReadRecord, bool,                                                                                              \
    (OldHandle handle, char* card, char* time, char* flag, bool current), (handle, card, time, flag, current), false)  \
  BUILT(ReadStandardRecord, bool,                                                                                      \
    (OldHandle handle, char* card, char* time, char* flag, int32_t* kind, int32_t* out1, int32_t* out2),               \
    (handle, card, time, flag, kind, out1, out2), false)                                                               \
  BUILT(ReadClockData, bool,                                                                                           \
    (OldHandle handle, char* card, double* time, char* flag, bool current),                                            \
    (handle, card, time, flag, current), false)                                                                        \
  BUILT(ReadRecordText, int32_t, (OldHandle handle, char* out, bool current), (handle, out, current), -1)              \
  BUILT(BatchReadRecordEx, int32_t,                                                                                    \
    (OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count, char* out),                           \
    (handle, acknowledge, record_size, count, out), 1)                                                                 \
  BUILT(BatchReadRawRecord, int32_t,                                                                                   \
    (OldHandle handle, int32_t acknowledge, int32_t record_size, int32_t* count, char* out),                           \
    (handle, acknowledge, record_size, count, out), 1)                                                                 \
  BUILT(BatchReadPrevRecord, int32_t,                                                                                  \
    (OldHandle handle, OldRecord* records, int32_t unused), (handle, records, unused), -1)                             \
  /* 131 */                                                                                                            \
  BUILT(SendCJ, bool, (OldHandle handle), (handle), false)                                                             \
  BUILT(ReadAllRecord, int32_t,                                                                                        \
    (OldHandle handle, void* user, OldRecordCallback on_record, OldStartCallback on_start),                            \
    (handle, user, on_record, on_start), -2)                                                                           \
  BUILT(SDReadAllRecord, int32_t,                                                                                      \
    (OldHandle handle, void* user, OldRecordCallback on_record, OldStartCallback on_start),                            \
    (handle, user, on_record, on_start), -2)                                                                           \
  BUILT(SDReadAllRecordEx, int32_t,                                                                                    \
    (OldHandle handle, void* user, OldRecordCallback on_record, OldStartCallback on_start, int32_t address,            \
    int32_t count, int32_t estimate_ms), (handle, user, on_record, on_start, address, count, estimate_ms), -2)         \
  BUILT(ReadAllRecordAsFile, int32_t,                                                                                  \
    (OldHandle handle, int32_t clock_number, const char* file_name, IOldProgress* progress, bool show_progress,        \
    OldFileRecordCallback callback), (handle, clock_number, file_name, progress, show_progress, callback), -2)         \
  BUILT(ReadSavedAllowedClockerCardNumber, bool, (OldHandle handle, int32_t* count), (handle, count), false)           \
  BUILT(ReadSavedBlackCardNumber, bool, (OldHandle handle, int32_t* count), (handle, count), false)                    \
  BUILT(ReadSavedLockerPassCardNumber, bool, (OldHandle handle, int32_t* count), (handle, count), false)               \
  BUILT(SetAllowedCard, bool,                                                                                          \
    (OldHandle handle, const char* card, const char* prefix, const char* extra), (handle, card, prefix, extra), false) \
  BUILT(DeleteAllowedCard, bool, (OldHandle handle, const char* card), (handle, card), false)                          \
  /* 141 */                                                                                                            \
  BUILT(DeleteAllAllowedCard, bool, (OldHandle handle), (handle), false)                                               \
  BUILT(SetBlackCard, bool, (OldHandle handle, const char* card), (handle, card), false)                               \
  BUILT(DeleteBlackCard, bool, (OldHandle handle, const char* card), (handle, card), false)                            \
  BUILT(DeleteAllBlackCard, bool, (OldHandle handle), (handle), false)                                                 \
  BUILT(SetDoorPassCard, bool,                                                                                         \
    (OldHandle handle, const char* start, const char* end, const char* card, const char* prefix),                      \
    (handle, start, end, card, prefix), false)                                                                         \
  BUILT(DeleteDoorPassCard, bool, (OldHandle handle, const char* card), (handle, card), false)                         \
  BUILT(DeleteAllDoorPassCard, bool, (OldHandle handle), (handle), false)                                              \
  BUILT(BatchReadDoorPassCard, bool,                                                                                   \
    (OldHandle handle, void* records, int32_t unused, int32_t* count, OldProgressCallback progress),                   \
    (handle, records, unused, count, progress), false)                                                                 \
  BUILT(BatchReadAllowedCard, bool,                                                                                    \
    (OldHandle handle, void* records, int32_t unused, int32_t* count, OldProgressCallback progress),                   \
    (handle, records, unused, count, progress), false)                                                                 \
  BUILT(BatchReadBlackCard, bool,                                                                                      \
    (OldHandle handle, void* records, int32_t unused, int32_t* count, OldProgressCallback progress),                   \
    (handle, records, unused, count, progress), false)                                                                 \
  /* 151 */                                                                                                            \
  BUILT(SetSuperUserPwd, bool,                                                                                         \
    (OldHandle handle, int32_t number, const char* password, uint8_t value), (handle, number, password, value), false) \
  BUILT(SetDoorGuardPeriods, bool,                                                                                     \
    (OldHandle handle, uint8_t kind, const void* periods, int32_t last_index, int32_t count, uint8_t weekday),         \
    (handle, kind, periods, last_index, count, weekday), false)                                                        \
  BUILT(SetInOutRight, bool,                                                                                           \
    (OldHandle handle, uint8_t weekday, const void* periods, int32_t last_index, int32_t count),                       \
    (handle, weekday, periods, last_index, count), false)                                                              \
  BUILT(SetCipherSlice, bool,                                                                                          \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  BUILT(SetAlertSlice, bool,                                                                                           \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  BUILT(SetButtonSlice, bool,                                                                                          \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  BUILT(SetConstOpenSlice, bool,                                                                                       \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  BUILT(SetCOAlertSlice, bool,                                                                                         \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  BUILT(SetHolidaySlice, bool,                                                                                         \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  BUILT(SetSuperUserPwdSlice, bool,                                                                                    \
    (OldHandle handle, const void* periods, int32_t last_index, int32_t count),                                        \
    (handle, periods, last_index, count), false)                                                                       \
  /* 161 */                                                                                                            \
  BUILT(SetHoliday, bool, (OldHandle handle, const char* text), (handle, text), false)                                 \
  BUILT(SetDoorPassCardDE, bool,                                                                                       \
    (OldHandle handle, uint8_t format, const char* card, const char* door_text, uint8_t door_byte, const char* start,  \
    const char* end, const char* prefix),                                                                              \
    (handle, format, card, door_text, door_byte, start, end, prefix), false)                                           \
  BUILT(ReservedDoorPassCardDE, bool,                                                                                  \
    (OldHandle handle, uint8_t format, const char* card, const char* door_text, uint8_t door_byte, const char* start,  \
    const char* end, const char* prefix),                                                                              \
    (handle, format, card, door_text, door_byte, start, end, prefix), false)                                           \
  BUILT(SetAllowedCardDE, bool,                                                                                        \
    (OldHandle handle, uint8_t format, const char* card, const char* prefix, const char* extra),                       \
    (handle, format, card, prefix, extra), false)                                                                      \
  BUILT(ReservedAllowedCardDE, bool,                                                                                   \
    (OldHandle handle, uint8_t format, const char* card, const char* prefix, const char* extra),                       \
    (handle, format, card, prefix, extra), false)                                                                      \
  BUILT(DeleteAllowedCardDE, bool, (OldHandle handle, uint8_t format, const char* card), (handle, format, card), false)\
  BUILT(SetBlackCardDE, bool, (OldHandle handle, uint8_t format, const char* card), (handle, format, card), false)     \
  BUILT(CheckCardExistsByType, bool, (OldHandle handle, uint8_t type, const char* card), (handle, type, card), false)  \
  BUILT(DeleteBlackCardDE, bool, (OldHandle handle, uint8_t format, const char* card), (handle, format, card), false)  \
  BUILT(DeleteDoorPassCardDE, bool,                                                                                    \
    (OldHandle handle, uint8_t format, const char* card), (handle, format, card), false)                               \
  /* 171 */                                                                                                            \
  BUILT(ReadClockMoneySum, bool, (OldHandle handle, int32_t* sum), (handle, sum), false)                               \
  BUILT(ClearClockMoneySum, bool, (OldHandle handle), (handle), false)                                                 \
  BUILT(SetPriceList, bool, (OldHandle handle, int32_t index, int32_t price), (handle, index, price), false)           \
  BUILT(ReadPriceList, bool, (OldHandle handle, int32_t index, int32_t* price), (handle, index, price), false)         \
  BUILT(SetFixPrice, bool, (OldHandle handle, int32_t price), (handle, price), false)                                  \
  BUILT(ReadFixPrice, bool, (OldHandle handle, int32_t* price), (handle, price), false)                                \
  BUILT(SetDayMaxExpenditure, bool, (OldHandle handle, int32_t amount), (handle, amount), false)                       \
  BUILT(ReadDayMaxExpenditure, bool, (OldHandle handle, int32_t* amount), (handle, amount), false)                     \
  BUILT(SetDayMaxConsumeTimes, bool, (OldHandle handle, int32_t times), (handle, times), false)                        \
  BUILT(ReadDayMaxConsumeTimes, bool, (OldHandle handle, int32_t* times), (handle, times), false)                      \
  /* 181 */                                                                                                            \
  BUILT(SetCardForegift, bool, (OldHandle handle, int32_t deposit), (handle, deposit), false)                          \
  BUILT(ReadCardForegift, bool, (OldHandle handle, int32_t* deposit), (handle, deposit), false)                        \
  BUILT(SetAllowCharge, bool,                                                                                          \
    (OldHandle handle, uint8_t format, const char* entry, int32_t amount), (handle, format, entry, amount), false)     \
  BUILT(QVAsyncSelect, bool,                                                                                           \
    (OldHandle handle, IOldEventSink * window, uint32_t message, int32_t event), (handle, window, message, event),     \
    false)                                                                                                             \
  BUILT(ReadLastCard, bool, (OldHandle handle, char* card), (handle, card), false)                                     \
  BUILT(ReadKeyboardPressKey, bool, (OldHandle handle, uint8_t* key), (handle, key), false)                            \
  BUILT(ReadDoorState, bool, (OldHandle handle, uint8_t* state), (handle, state), false)                               \
  BUILT(SetDoorOpen, bool, (OldHandle handle), (handle), false)                                                        \
  BUILT(SetClockState, bool, (OldHandle handle, int32_t state), (handle, state), false)                                \
  BUILT(SetAlarm, bool, (OldHandle handle, bool on), (handle, on), false)                                              \
  /* 191 */                                                                                                            \
  BUILT(GetCardOnReader, bool, (OldHandle handle, int32_t address, uint8_t* buffer), (handle, address, buffer), false) \
  BUILT(RealReadCard, bool, (OldHandle handle, int32_t address, uint8_t* buffer), (handle, address, buffer), false)    \
  BUILT(RealReadRecord, bool,                                                                                          \
    (OldHandle handle, int32_t address, TOldRealRecord* record), (handle, address, record), false)                     \
  BUILT(RealReadRecordBack, bool, (OldHandle handle, int32_t address), (handle, address), false)                       \
  BUILT(RealFeedback, bool,                                                                                            \
    (OldHandle handle, int32_t address, int32_t value, int32_t error, int32_t unused),                                 \
    (handle, address, value, error, unused), false)                                                                    \
  BUILT(ReadDoorStateDE, bool, (OldHandle handle, int32_t address, char* out), (handle, address, out), false)          \
  BUILT(SetDoorOpenDE, bool, (OldHandle handle, int32_t address, const char* text), (handle, address, text), false)    \
  BUILT(ReadCI7Value, bool, (OldHandle handle, int32_t* value), (handle, value), false)                                \
  BUILT(SetLockOpenTimeLen, bool, (OldHandle handle, int32_t time), (handle, time), false)                             \
  BUILT(ReadLockOpenTimeLen, bool, (OldHandle handle, int32_t* time), (handle, time), false)                           \
  /* 201 */                                                                                                            \
  BUILT(ReadDoorOpenState, bool, (OldHandle handle, int32_t* state), (handle, state), false)                           \
  BUILT(SetDoorOpenTimeoutAlarmState, bool, (OldHandle handle, int32_t state), (handle, state), false)                 \
  BUILT(ControlOpenDoor, bool, (OldHandle handle), (handle), false)                                                    \
  BUILT(SetSecurityCode, bool,                                                                                         \
    (OldHandle handle, const char* first, const char* second), (handle, first, second), false)                         \
  BUILT(SetClientCode, bool, (OldHandle handle, int32_t code), (handle, code), false)                                  \
  BUILT(ReadICCard, bool, (OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b,               \
    int32_t* format), (handle, card, name, extra_a, extra_b, format), false)                                           \
  BUILT(ReadAllICCard, bool, (OldHandle handle, char* card, char* name, int32_t* extra_a, int32_t* extra_b,            \
    int32_t* position, int32_t* byte_value, int32_t* format), (handle, card, name, extra_a, extra_b, position,         \
    byte_value, format), false)                                                                                        \
  BUILT(WriteICCard, bool, (OldHandle handle, const char* card, const char* name, int32_t extra_a, int32_t extra_b,    \
    int32_t format), (handle, card, name, extra_a, extra_b, format), false)                                            \
  BUILT(WriteAllICCard, bool, (OldHandle handle, const char* card, const char* name, int32_t extra_a,                  \
    int32_t extra_b, int32_t position, int32_t byte_value, int32_t format, bool match), (handle, card, name, extra_a,  \
    extra_b, position, byte_value, format, match), false)                                                              \
  BUILT(WriteMatchICCard, bool, (OldHandle handle, const char* card, const char* name, int32_t extra_a,                \
    int32_t extra_b, int32_t format, bool blank_only), (handle, card, name, extra_a, extra_b, format, blank_only),     \
    false)                                                                                                             \
  /* 211 */                                                                                                            \
  BUILT(ReadICCardEx, bool, (OldHandle handle, char* card, char* name, char* number, int32_t* extra_a,                 \
    int32_t* extra_b, int32_t* c, int32_t* d, int32_t* e, int32_t* f, int32_t* g, int32_t* position,                   \
    int32_t* byte_value, int32_t* format), (handle, card, name, number, extra_a, extra_b, c, d, e, f, g, position,     \
    byte_value, format), false)                                                                                        \
  BUILT(WriteICCardEx, bool, (OldHandle handle, const char* card, const char* name, const char* number,                \
    int32_t extra_a, int32_t extra_b, uint16_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t g, int32_t position,        \
    int32_t byte_value, int32_t format, bool match), (handle, card, name, number, extra_a, extra_b, c, d, e, f, g,     \
    position, byte_value, format, match), false)                                                                       \
  BUILT(WriteMatchICCardEx, bool, (OldHandle handle, const char* card, const char* name, const char* number,           \
    int32_t extra_a, int32_t extra_b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g, int32_t format,           \
    bool blank_only), (handle, card, name, number, extra_a, extra_b, c, d, e, f, g, format, blank_only), false)        \
  BUILT(ClearICCard, bool, (OldHandle handle, int32_t block), (handle, block), false)                                  \
  BUILT(ReadCardMessage, bool, (OldHandle handle, uint8_t* buffer, int32_t block), (handle, buffer, block), false)     \
  BUILT(ReadCardMessageString, bool, (OldHandle handle, char* out, int32_t block), (handle, out, block), false)        \
  BUILT(WriteCardMessage, bool, (OldHandle handle, const uint8_t* buffer, int32_t block), (handle, buffer, block),     \
    false)                                                                                                             \
  BUILT(WriteCardMessageString, bool, (OldHandle handle, const char* text, int32_t block), (handle, text, block),      \
    false)                                                                                                             \
  BUILT(ReadICCardPassWord, bool, (OldHandle handle, char* out, int32_t block), (handle, out, block), false)           \
  BUILT(WriteICCardPassWord, bool, (OldHandle handle, const char* text, int32_t block), (handle, text, block), false)  \
  /* 221 */                                                                                                            \
  BUILT(ReadICCardSerialNo, bool, (OldHandle handle, uint8_t* out, bool long_form), (handle, out, long_form), false)   \
  BUILT(WriteNewICCard, int32_t, (OldHandle handle, int32_t f1, int32_t f2, const char* f3, const char* f4,            \
    const char* f5, int32_t f6, int32_t f7, const char* f8, const char* f9, const char* f10, int32_t f11,              \
    int32_t f12, int32_t f13, int32_t f14, const char* f15, int32_t f16, int32_t f17, int32_t f18, int32_t f19,        \
    int32_t f20, const char* f21, int32_t f22), (handle, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14,  \
    f15, f16, f17, f18, f19, f20, f21, f22), 3)                                                                        \
  BUILT(ReadNewICCard, int32_t, (OldHandle handle, int32_t sector, int32_t* f2, char* f3, char* f4, char* f5,          \
    int32_t* f6, int32_t* f7, char* f8, char* f9, char* f10, int32_t* f11, int32_t* f12, int32_t* f13, int32_t* f14,   \
    char* f15, int32_t* f16, int32_t* f17, int32_t* f18, int32_t* f19, int32_t* f20, char* f21, int32_t* f22),         \
    (handle, sector, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,       \
    f22), 3)                                                                                                           \
  BUILT(GetParamK44, bool, (OldHandle handle, int32_t* value, int32_t type), (handle, value, type), false)             \
  BUILT(SetParamK44, bool, (OldHandle handle, int32_t value, int32_t type), (handle, value, type), false)              \
  BUILT(WriteGroupByteStation, bool, (OldHandle handle, int32_t station), (handle, station), false)                    \
  BUILT(ReadGroupByteStation, bool, (OldHandle handle, int32_t* station), (handle, station), false)                    \
  BUILT(WriteGroupByteChecks, bool, (OldHandle handle, const char* groups), (handle, groups), false)                   \
  BUILT(ReadGroupByteChecks, bool, (OldHandle handle, char* out), (handle, out), false)                                \
  BUILT(ReadCardManyGroupChecks, bool, (OldHandle handle, char* out, int32_t unused, int32_t block), (handle, out,     \
    unused, block), false)                                                                                             \
  /* 231 */                                                                                                            \
  BUILT(WriteCardManyGroupChecks, bool, (OldHandle handle, const char* groups, int32_t block), (handle, groups,        \
    block), false)                                                                                                     \
  BUILT(BroadCastAllCard, bool,                                                                                        \
    (OldHandle handle, IOldEventSink * window, int32_t list_type, int32_t action, const char* card,                    \
    const char* prefix, const char* extra, const char* periods, int32_t* count, int32_t delay_ms),                     \
    (handle, window, list_type, action, card, prefix, extra, periods, count, delay_ms), false)                         \
  BUILT(SetStateLampTime, bool, (OldHandle handle, int32_t lamp, int32_t time), (handle, lamp, time), false)           \
  BUILT(ReadStateLampTime, bool, (OldHandle handle, int32_t lamp, int32_t* time), (handle, lamp, time), false)         \
  BUILT(InitK20, bool, (OldHandle handle, int32_t kind), (handle, kind), false)                                        \
  BUILT(SetProcessCardStyle, bool, (OldHandle handle, const char* text), (handle, text), false)                        \
  BUILT(ReadProcessCardStyle, bool, (OldHandle handle, char* out), (handle, out), false)                               \
  BUILT(ReservedTerminalCommand, bool,                                                                                 \
    (int32_t value1, int32_t value2, int32_t value3, int32_t value4, int32_t value5),                                  \
    (value1, value2, value3, value4, value5), false)                                                                   \
  BUILT(PosRateTime, int32_t,                                                                                          \
    (OldHandle handle, int32_t* value, int32_t index, int32_t kind), (handle, value, index, kind), 1)                  \
  BUILT(RealReadState, bool,                                                                                           \
    (OldHandle handle, int32_t address, int32_t* value_a, int32_t* value_b, char* text1, char* text2),                 \
    (handle, address, value_a, value_b, text1, text2), false)                                                          \
  /* 241 */                                                                                                            \
  BUILT(RealAddMoney, bool,                                                                                            \
    (OldHandle handle, int32_t address, int32_t amount, const char* text, int32_t kind, int32_t value),                \
    (handle, address, amount, text, kind, value), false)                                                               \
  BUILT(RealAnswerLossInfo, bool,                                                                                      \
    (OldHandle handle, int32_t address, int32_t answer), (handle, address, answer), false)                             \
  BUILT(CheckCRC16, bool, (const char* hex), (hex), false)                                                             \
  BUILT(ReadAllStringRecord, int32_t,                                                                                  \
    (OldHandle handle, int32_t first, int32_t count, char* out), (handle, first, count, out), 8)                       \
  BUILT(RealReadStringRecord, bool, (OldHandle handle, int32_t address, char* out), (handle, address, out), false)     \
  BUILT(RealReadStrRecord, bool, (OldHandle handle, int32_t address, char* out), (handle, address, out), false)        \
  BUILT(ReadFixMoneyOfZone, bool, (OldHandle handle, char* out), (handle, out), false)                                 \
  BUILT(SetFixMoneyOfZone, bool, (OldHandle handle, const char* text), (handle, text), false)                          \
  BUILT(ReadSystemCheck, bool, (OldHandle handle, int32_t* value), (handle, value), false)                             \
  BUILT(SetSystemCheck, bool, (OldHandle handle, int32_t value), (handle, value), false)                               \
  /* 251 */                                                                                                            \
  BUILT(ReadSystemMode, bool, (OldHandle handle, int32_t* value), (handle, value), false)                              \
  BUILT(SetSystemMode, bool, (OldHandle handle, int32_t value), (handle, value), false)                                \
  BUILT(ReadSystemCardRange, bool, (OldHandle handle, char* first, char* last), (handle, first, last), false)          \
  BUILT(SetSystemCardRange, bool,                                                                                      \
    (OldHandle handle, const char* first, const char* last), (handle, first, last), false)                             \
  BUILT(GetCardListVer, bool, (OldHandle handle, int32_t kind, char* out), (handle, kind, out), false)                 \
  BUILT(SetCardListVer, bool, (OldHandle handle, int32_t kind, const char* version), (handle, kind, version), false)   \
  BUILT(SetAllowedCardX, bool,                                                                                         \
    (OldHandle handle, const char* card, const char* prefix, const char* extra, const char* version),                  \
    (handle, card, prefix, extra, version), false)                                                                     \
  BUILT(SetBlackCardX, bool, (OldHandle handle, const char* card, const char* version), (handle, card, version), false)\
  BUILT(WatchDogTest, bool, (OldHandle handle), (handle), false)                                                       \
  BUILT(ReadRAMData, bool, (OldHandle handle, int32_t address, uint8_t* buffer), (handle, address, buffer), false)     \
  /* 261 */                                                                                                            \
  BUILT(WriteRAMByte, bool, (OldHandle handle, int32_t address, uint8_t value), (handle, address, value), false)       \
  BUILT(ReadEEPROMData, bool, (OldHandle handle, int32_t address, uint8_t* buffer), (handle, address, buffer), false)  \
  BUILT(WriteEEPROMByte, bool, (OldHandle handle, int32_t address, uint8_t value), (handle, address, value), false)    \
  BUILT(WriteEEPROMData, bool,                                                                                         \
    (OldHandle handle, int32_t address, const uint8_t* buffer), (handle, address, buffer), false)                      \
  BUILT(ReadFlashPageData, bool, (OldHandle handle, int32_t page, uint8_t* buffer), (handle, page, buffer), false)     \
  BUILT(ReadFlashData, bool, (OldHandle handle, int32_t address, uint8_t* buffer), (handle, address, buffer), false)   \
  BUILT(WriteFlashPageData, bool,                                                                                      \
    (OldHandle handle, int32_t page, const uint8_t* buffer), (handle, page, buffer), false)                            \
  BUILT(SwitchDataPage, int32_t, (OldHandle handle, bool up), (handle, up), 5)                                         \
  BUILT(EnterTestMode, bool, (OldHandle handle, int32_t address, bool restore), (handle, address, restore), false)     \
  BUILT(SearchClockOnPort, int32_t, (int32_t com_port, int32_t baud, char* out), (com_port, baud, out), 0)             \
  /* 271 */                                                                                                            \
  BUILT(GetAutoTranslateCardNo, bool, (), (), false)                                                                   \
  BUILT(SetAutoTranslateCardNo, bool, (bool translate), (translate), false)                                            \
  BUILT(GetReplyBuffer, uint8_t*, (), (), nullptr)                                                                     \
  BUILT(GetCommandBuffer, uint8_t*, (), (), nullptr)                                                                   \
  BUILT(GetNowText, bool, (char* out), (out), false)                                                                   \
  BUILT(ReadClockModelName, bool, (OldHandle handle, char* out), (handle, out), false)                                 \
  BUILT(GetCardNoFormat, int32_t, (), (), 0)                                                                           \
  BUILT(SetCardNoFormat, bool, (int32_t format), (format), false)                                                      \
  BUILT(FormatCardNo, bool, (char* card, int32_t extra_b), (card, extra_b), false)                                     \
  BUILT(EncodeListCard, bool,                                                                                          \
    (uint8_t * field, const char* card, const char* prefix, int32_t extra_a, int32_t extra_b, int32_t position,        \
    int32_t byte_value, int32_t format), (field, card, prefix, extra_a, extra_b, position, byte_value, format), false) \
  /* 281 */                                                                                                            \
  BUILT(EncodeListCardName, bool,                                                                                      \
    (uint8_t * out, const char* card, const char* name, int32_t extra_a, int32_t extra_b, int32_t position,            \
    int32_t byte_value, int32_t format), (out, card, name, extra_a, extra_b, position, byte_value, format), false)     \
  BUILT(DecodeListCard, bool,                                                                                          \
    (const uint8_t* field, char* card, char* prefix, int32_t* extra_a, int32_t* extra_b, int32_t position,             \
    int32_t* byte_value, int32_t* format), (field, card, prefix, extra_a, extra_b, position, byte_value, format),      \
    false)                                                                                                             \
  BUILT(DecodeListCardName, bool,                                                                                      \
    (const uint8_t* bytes, char* card, char* name, int32_t* extra_a, int32_t* extra_b, int32_t position,               \
    int32_t* byte_value, int32_t* format), (bytes, card, name, extra_a, extra_b, position, byte_value, format), false) \
  BUILT(DecodeShortRecord, bool,                                                                                       \
    (const uint8_t* record, char* card, int32_t* value1, int32_t* value2, int32_t* word),                              \
    (record, card, value1, value2, word), false)                                                                       \
  BUILT(DecodeBcdCard, bool,                                                                                           \
    (const uint8_t* record, char* card, int32_t* value1, int32_t* value2, int32_t* value3),                            \
    (record, card, value1, value2, value3), false)                                                                     \
  BUILT(FormatListCardField, void, (const char* card, const char* prefix, char* out), (card, prefix, out), void())     \
  BUILT(FormatListCardFieldEF, void, (const char* card, char* out), (card, out), void())                               \
  BUILT(GetOutputCount, int32_t, (OldHandle handle), (handle), -1)                                                     \
  BUILT(WaitForInput, bool, (OldHandle handle, int32_t count, int32_t timeout_ms), (handle, count, timeout_ms), false) \
  BUILT(IsValidHandle, bool, (OldHandle handle), (handle), false)                                                      \
  /* 291 */                                                                                                            \
  BUILT(WriteTestLog, void, (const char* text), (text), void())                                                        \
  BUILT(RegisiterCardList, int32_t, (OldHandle handle, int32_t kind, const char* text), (handle, kind, text), 1)       \
  BUILT(DelRegisiterCardList, int32_t, (OldHandle handle, int32_t kind, const char* text), (handle, kind, text), 1)    \
  BUILT(ReadRegisiterCardList, int32_t,                                                                                \
    (OldHandle handle, int32_t kind, const char* text, char* out), (handle, kind, text, out), 1)                       \
  BUILT(SetTimerAndRight, int32_t, (OldHandle handle, int32_t kind, const char* text), (handle, kind, text), 1)        \
  BUILT(ReadTimerAndRight, int32_t,                                                                                    \
    (OldHandle handle, int32_t kind, const char* text, char* out), (handle, kind, text, out), 1)                       \
  BUILT(DelTimerAndRight, int32_t, (OldHandle handle, int32_t kind, const char* text), (handle, kind, text), 1)        \
  BUILT(RealReadRecordEx, int32_t,                                                                                     \
    (OldHandle handle, int32_t mode, int32_t index, char* out), (handle, mode, index, out), 0)                         \
  BUILT(RealReadClockState, int32_t, (OldHandle handle, int32_t index, char* out), (handle, index, out), 0)            \
  BUILT(RealSetClockState, int32_t,                                                                                    \
    (OldHandle handle, int32_t index, int32_t mode, const char* numbers), (handle, index, mode, numbers), 1)           \
  /* 301 */                                                                                                            \
  BUILT(ClockConfig, bool,                                                                                             \
    (OldHandle handle, int32_t kind, const char* input, char* out), (handle, kind, input, out), false)                 \
  BUILT(CheckCardExists, bool,                                                                                         \
    (OldHandle handle, int32_t kind, const char* card, char* out), (handle, kind, card, out), false)                   \
  BUILT(ReadCardParseStyle, bool, (OldHandle handle, char* out), (handle, out), false)                                 \
  BUILT(SetCardParseStyle, bool, (OldHandle handle, const char* text), (handle, text), false)                          \
  BUILT(ReadOEMMachineModel, bool, (OldHandle handle, char* out), (handle, out), false)                                \
  BUILT(SetOEMMachineModel, bool, (OldHandle handle, const char* text), (handle, text), false)                         \
  BUILT(ModifyICAccessPassword, bool,                                                                                  \
    (OldHandle handle, int32_t number, const char* old_key, const char* new_key),                                      \
    (handle, number, old_key, new_key), false)                                                                         \
  BUILT(ReadICSectorParameter, bool, (OldHandle handle, int32_t number, char* out), (handle, number, out), false)      \
  BUILT(SetICSectorParameter, bool,                                                                                    \
    (OldHandle handle, int32_t number, const char* text), (handle, number, text), false)                               \
  BUILT(ReadICCardStyle, int32_t, (OldHandle handle, int32_t sector), (handle, sector), 0)                             \
  /* 311 */                                                                                                            \
  BUILT(ReadICCardInfo, bool, (OldHandle handle, int32_t type, char* out, int32_t sector), (handle, type, out,         \
    sector), false)                                                                                                    \
  BUILT(WriteICCardInfo, bool, (OldHandle handle, int32_t type, const char* text, int32_t sector), (handle, type,      \
    text, sector), false)                                                                                              \
  BUILT(FormatRecordByType, bool, (int32_t kind, const char* hex, char* out), (kind, hex, out), false)                 \
  BUILT(ReadCardManyGroupChecksK31, bool,                                                                              \
    (OldHandle handle, char* out, int32_t unused, int32_t block), (handle, out, unused, block), false)                 \
  BUILT(WriteCardManyGroupChecksK31, bool,                                                                             \
    (OldHandle handle, const char* groups, int32_t block), (handle, groups, block), false)                             \
  BUILT(WriteCardMessageK31, bool,                                                                                     \
    (OldHandle handle, const uint8_t* buffer, int32_t block), (handle, buffer, block), false)                          \
  BUILT(SetDinClockModel, bool, (OldHandle handle, int32_t value), (handle, value), false)                             \
  BUILT(SetDinClockdModel, bool, (OldHandle handle, int32_t value), (handle, value), false)                            \
  BUILT(SetDinClockTimes, bool, (OldHandle handle, int32_t value), (handle, value), false)                             \
  BUILT(SetDinClockInfos, bool, (OldHandle handle, const char* text), (handle, text), false)                           \
  /* 321 */                                                                                                            \
  BUILT(SetDinInfoDown, bool,                                                                                          \
    (OldHandle handle, const char* text1, const char* text2, const char* text3, const char* text4),                    \
    (handle, text1, text2, text3, text4), false)                                                                       \
  BUILT(ReadDinClockkModel, bool, (OldHandle handle, int32_t* value), (handle, value), false)                          \
  BUILT(ReadDinClockInfo, bool,                                                                                        \
    (OldHandle handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6, int32_t* v7,      \
    int32_t* v8, int32_t* v9, int32_t* v10, int32_t* v11, int32_t* v12, int32_t* v13, int32_t* v14, int32_t* v15,      \
    int32_t* v16, int32_t* v17, int32_t* v18, int32_t* v19),                                                           \
    (handle, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15, v16, v17, v18, v19), false)             \
  BUILT(ReadDinClockdModel, bool, (OldHandle handle, int32_t* value), (handle, value), false)                          \
  BUILT(ReadDinClockDinLev, bool, (OldHandle handle, int32_t* value), (handle, value), false)                          \
  BUILT(ReadDinStartEntTimeAndPrice, bool, (OldHandle handle, char* out), (handle, out), false)                        \
  BUILT(SendComCmd, bool,                                                                                              \
    (OldHandle handle, const uint8_t* bytes, int32_t count, uint8_t* out, int32_t* size, int32_t timeout_ms),          \
    (handle, bytes, count, out, size, timeout_ms), false)                                                              \
  BUILT(SetGroupAID, bool, (OldHandle handle, const char* text), (handle, text), false)                                \
  BUILT(SetProvinceAID, bool, (OldHandle handle, const char* text), (handle, text), false)                             \
  BUILT(SetEnterpriseAID, bool, (OldHandle handle, const char* text), (handle, text), false)                           \
  /* 331 */                                                                                                            \
  BUILT(SetConsumeKey, bool, (OldHandle handle, const char* key, bool fixed), (handle, key, fixed), false)             \
  BUILT(SetChargeKey, bool, (OldHandle handle, const char* key, bool fixed), (handle, key, fixed), false)              \
  BUILT(SetTACKey, bool, (OldHandle handle, const char* key, bool fixed), (handle, key, fixed), false)                 \
  BUILT(SetAreaCode, bool, (OldHandle handle, const char* text), (handle, text), false)                                \
  BUILT(RestoreFactorySetting, bool, (OldHandle handle), (handle), false)                                              \
  BUILT(GetAllowanceLimitMoney, bool, (OldHandle handle, int32_t* value), (handle, value), false)                      \
  BUILT(SetAllowanceLimitMoney, bool, (OldHandle handle, int32_t value), (handle, value), false)                       \
  BUILT(GetAllowanceLimitTimes, bool, (OldHandle handle, int32_t* value), (handle, value), false)                      \
  BUILT(SetAllowanceLimitTimes, bool, (OldHandle handle, int32_t value), (handle, value), false)                       \
  BUILT(SetPortParity, uint8_t, (OldHandle handle, uint8_t parity), (handle, parity), 255)                             \
  /* 341 */                                                                                                            \
  BUILT(SetPortParamsEx, int32_t,                                                                                      \
    (OldHandle handle, int32_t baud, uint8_t byte_size, uint8_t parity, uint8_t stop_bits, uint8_t unused),            \
    (handle, baud, byte_size, parity, stop_bits, unused), -1)                                                          \
  BUILT(USBSetDevicePWD, int32_t, (const char* password), (password), -1)                                              \
  BUILT(USBGetDevicePWDState, int32_t, (), (), -1)                                                                     \
  BUILT(USBSetDevicePWDType, int32_t, (int32_t type), (type), -1)                                                      \
  BUILT(USBSetDeviceState, int32_t, (int32_t state), (state), -1)                                                      \
  BUILT(USBReadStatus, int32_t, (int32_t unused), (unused), -1)                                                        \
  BUILT(USBGetVersion, int32_t, (char* out), (out), -1)                                                                \
  BUILT(USBReadSerialNo, int32_t, (char* out), (out), -1)                                                              \
  BUILT(USBReadBlock, int32_t, (int32_t block, char* out), (block, out), -1)                                           \
  BUILT(USBWriteBlock, int32_t, (int32_t block, const char* hex), (block, hex), -1)                                    \
  /* 351 */                                                                                                            \
  BUILT(USBSetSectorKeys, int32_t, (int32_t sector, const char* key_a, const char* key_b), (sector, key_a, key_b),     \
    -1)                                                                                                                \
  BUILT(USBReadSerialNoEx, int32_t, (char* out), (out), -1)                                                            \
  BUILT(USBReadBlockEx, int32_t, (int32_t block, char* out), (block, out), -1)                                         \
  BUILT(USBWriteBlockEx, int32_t, (int32_t block, const char* hex), (block, hex), -1)                                  \
  BUILT(USBIncrementValue, int32_t, (int32_t block, int32_t amount), (block, amount), -1)                              \
  BUILT(USBDecrementValue, int32_t, (int32_t block, int32_t amount), (block, amount), -1)                              \
  BUILT(USBTestStatus, bool, (), (), false)                                                                            \
  BUILT(USBSetSectorKeysEx, int32_t, (int32_t sector, const char* key_a, const char* key_b), (sector, key_a,           \
    key_b), -1)                                                                                                        \
  BUILT(USBGetSerialNo, int32_t, (char* out, int32_t* kind), (out, kind), -1)                                          \
  BUILT(USBGetBlockData, int32_t, (int32_t block, char* out, int32_t kind), (block, out, kind), -1)                    \
  /* 361 */                                                                                                            \
  BUILT(USBSetBlockData, int32_t, (int32_t block, const char* hex, int32_t kind), (block, hex, kind), -1)              \
  BUILT(USBGetAccount, int32_t, (int32_t sector, char* name, char* card, double* balance, int32_t* count,              \
    char* account, int32_t kind), (sector, name, card, balance, count, account, kind), -1)                             \
  BUILT(USBSetAccount, int32_t, (int32_t sector, const char* name, const char* card, double balance, int32_t count,    \
    const char* account, int32_t kind), (sector, name, card, balance, count, account, kind), -1)                       \
  BUILT(USBClearAccount, int32_t, (int32_t sector, int32_t kind), (sector, kind), -1)                                  \
  BUILT(USBSetCardPWD, int32_t, (int32_t sector, const char* key, int32_t kind), (sector, key, kind), -1)              \
  BUILT(USBSetCardPWDAB, int32_t, (int32_t sector, const char* key_a, const char* key_b, int32_t kind), (sector,       \
    key_a, key_b, kind), -1)                                                                                           \
  BUILT(MakeSimCommand, std::string, (const char* hex), (hex), std::string())                                          \
  BUILT(GetUSBDevList, int32_t, (char* out), (out), 0)                                                                 \
  BUILT(SendSimpleCmd, std::string, (int32_t port, const std::string& command, int32_t timeout_ms), (port, command,    \
    timeout_ms), std::string())                                                                                        \
  BUILT(SendComUsbCmd, bool, (int32_t port, const std::string& command, char* out, int32_t code, int32_t unused),      \
    (port, command, out, code, unused), false)                                                                         \
  /* 371 */                                                                                                            \
  BUILT(SendNewProtocolCmd, int32_t, (uint16_t command, const uint8_t* data, int32_t length, uint8_t* buffer),         \
    (command, data, length, buffer), -1)                                                                               \
  BUILT(GetSimCardSn, bool, (char* out), (out), false)                                                                 \
  BUILT(SimRequest, bool, (int32_t port, char* out), (port, out), false)                                               \
  BUILT(SimHalt, bool, (int32_t port), (port), false)                                                                  \
  BUILT(SimAuthentication, bool, (int32_t port, int32_t p1, int32_t p2, int32_t p3, const char* key), (port, p1,       \
    p2, p3, key), false)                                                                                               \
  BUILT(SimGetBlockData, bool, (int32_t port, int32_t block, char* out), (port, block, out), false)                    \
  BUILT(SimSetBlockData, bool, (int32_t port, int32_t block, const char* hex), (port, block, hex), false)              \
  BUILT(SimSetAccount, bool, (int32_t port, int32_t sector, const char* key, const char* name, const char* card,       \
    double balance, int32_t count, const char* account), (port, sector, key, name, card, balance, count, account),     \
    false)                                                                                                             \
  BUILT(SimClearAccount, bool, (int32_t port, int32_t sector, const char* key), (port, sector, key), false)            \
  BUILT(SimGetAccount, bool, (int32_t port, int32_t sector, const char* key, char* name, char* card,                   \
    double* balance, int32_t* count, char* account), (port, sector, key, name, card, balance, count, account),         \
    false)                                                                                                             \
  /* 381 */                                                                                                            \
  BUILT(SimIncrement, bool, (int32_t port, int32_t block, int32_t amount), (port, block, amount), false)               \
  BUILT(SimDecrement, bool, (int32_t port, int32_t block, int32_t amount), (port, block, amount), false)               \
  BUILT(SimTransfer, bool, (int32_t port, int32_t block), (port, block), false)                                        \
  BUILT(SimSetSectorKeys, bool, (int32_t port, int32_t block, const char* key_a, const char* key_b), (port, block,     \
    key_a, key_b), false)                                                                                              \
  BUILT(SimSetCardAB, bool, (int32_t port, int32_t sector, const char* new_key, const char* old_key), (port,           \
    sector, new_key, old_key), false)                                                                                  \
  BUILT(USBSetPWDSECTOR, int32_t, (int32_t sector, const char* hex, int32_t kind), (sector, hex, kind), -1)            \
  BUILT(USBChargeICCard, int32_t, (int32_t block, double amount), (block, amount), -1)                                 \
  BUILT(USBUnChargeICCard, int32_t, (int32_t block, double amount), (block, amount), -1)                               \
  BUILT(SendUsbNewCmd, bool, (int32_t command, const std::string& data, uint8_t* buffer, int32_t timeout_ms),          \
    (command, data, buffer, timeout_ms), false)                                                                        \
  BUILT(SimRequestSN, bool, (int32_t port, uint8_t* out), (port, out), false)                                          \
  /* 391 */                                                                                                            \
  BUILT(USBBlockCopyICCard, int32_t, (uint8_t first, int32_t second), (first, second), -1)                             \
  BUILT(QVDRealReadRecord, bool, (OldHandle handle, uint8_t address, TQVDRealRecord* record),                          \
    (handle, address, record), false)                                                                                  \
  BUILT(QVDRealReadStringRecord, bool, (OldHandle handle, uint8_t address, char* out), (handle, address, out),         \
    false)                                                                                                             \
  BUILT(QVDRealFeedback, bool, (OldHandle handle, int32_t unused, int32_t value, int32_t mode), (handle, unused,       \
    value, mode), false)                                                                                               \
  BUILT(QVDRealFeedbackExt, bool, (OldHandle handle, int32_t unused, int32_t value1, int32_t value2, int32_t mode),    \
    (handle, unused, value1, value2, mode), false)                                                                     \
  BUILT(QVDClearAllRecord, int32_t, (OldHandle handle), (handle), 6)                                                   \
  BUILT(QVDReadManyRecord, int32_t, (OldHandle handle, int32_t count, int32_t* n, char* out), (handle, count, n,       \
    out), 6)                                                                                                           \
  BUILT(QVDReadPageCount, int32_t, (OldHandle handle, int32_t* count), (handle, count), 6)                             \
  BUILT(QVDReadPageRecord, int32_t, (OldHandle handle, int32_t page, int32_t* n, char* out), (handle, page, n,         \
    out), 6)                                                                                                           \
  BUILT(QVDDelManyRecord, int32_t, (OldHandle handle, int32_t count), (handle, count), 6)                              \
  /* 401 */                                                                                                            \
  BUILT(QVDReadRecordCount, int32_t, (OldHandle handle, int32_t* count), (handle, count), 6)                           \
  BUILT(QVDClearWhiteCard, int32_t, (OldHandle handle), (handle), 6)                                                   \
  BUILT(QVDAddWhiteCard, int32_t, (OldHandle handle, const char* card, const char* code, int32_t two_digit,            \
    int32_t three_digit, int32_t seven_digit), (handle, card, code, two_digit, three_digit, seven_digit), 6)           \
  BUILT(QVDEditWhiteCard, int32_t, (OldHandle handle, const char* card, const char* code, int32_t two_digit,           \
    int32_t three_digit, int32_t seven_digit, int32_t flag), (handle, card, code, two_digit, three_digit,              \
    seven_digit, flag), 6)                                                                                             \
  BUILT(QVDDelWhiteCard, int32_t, (OldHandle handle, const char* card), (handle, card), 6)                             \
  BUILT(QVDReadWhiteCard, int32_t, (OldHandle handle, const char* card, char* code, int32_t* two_digit,                \
    int32_t* three_digit, int32_t* seven_digit, int32_t* extra, int32_t* flag), (handle, card, code, two_digit,        \
    three_digit, seven_digit, extra, flag), 6)                                                                         \
  BUILT(QVDInitServer, int32_t, (OldHandle handle), (handle), 6)                                                       \
  BUILT(QVDGetServerVersion, int32_t, (OldHandle handle, char* out), (handle, out), 6)                                 \
  BUILT(QVDReadClientParamter, int32_t, (OldHandle handle, int32_t index, char* text, int32_t* two_digit,              \
    int32_t* digit, int32_t* word1, int32_t* word2, int32_t* word3), (handle, index, text, two_digit, digit, word1,    \
    word2, word3), 6)                                                                                                  \
  BUILT(QVDSetClientParamter, int32_t, (OldHandle handle, int32_t index, const char* text, int32_t two_digit,          \
    int32_t digit, int32_t word1, int32_t word2, int32_t word3), (handle, index, text, two_digit, digit, word1,        \
    word2, word3), 6)                                                                                                  \
  /* 411 */                                                                                                            \
  BUILT(QVDReadServerDateTime, int32_t, (OldHandle handle, char* out), (handle, out), 6)                               \
  BUILT(QVDSetServerDateTime, int32_t, (OldHandle handle, const char* text), (handle, text), 6)                        \
  BUILT(QVDReadServerPriceNo, int32_t, (OldHandle handle, int32_t number, int32_t* price), (handle, number, price),    \
    6)                                                                                                                 \
  BUILT(QVDSetServerPriceNo, int32_t, (OldHandle handle, int32_t number, int32_t price), (handle, number, price),      \
    6)                                                                                                                 \
  BUILT(QVDSetManagerCard, bool, (OldHandle handle, const char* card), (handle, card), false)                          \
  BUILT(QVDSetManagerPassword, bool, (OldHandle handle, const char* password), (handle, password), false)              \
  BUILT(QVDServerMoneyUnit, int32_t, (OldHandle handle, int32_t mode, char* text), (handle, mode, text), 6)            \
  BUILT(QVDVerifyRecord, bool, (const char* hex), (hex), false)                                                        \
  BUILT(QVDSetOffLineAlarm, int32_t, (OldHandle handle, const char* text), (handle, text), 6)                          \
  BUILT(QVDReadOffLineAlarm, int32_t, (OldHandle handle, char* out), (handle, out), 6)                                 \
  /* 421 */                                                                                                            \
  BUILT(QVDReadServerCardLength, int32_t, (OldHandle handle, int32_t* length), (handle, length), 6)                    \
  BUILT(QVDSetServerCardLength, int32_t, (OldHandle handle, int32_t length), (handle, length), 6)                      \
  BUILT(QVDCardLockStatu, int32_t, (OldHandle handle, const char* text), (handle, text), 6)                            \
  BUILT(QVDCallServer, int32_t, (OldHandle handle, int32_t address), (handle, address), 6)                             \
  BUILT(QVDSetServerID, int32_t, (OldHandle handle, int32_t value1, int32_t value2), (handle, value1, value2), 6)      \
  BUILT(QVDSetTimeParam, bool, (int32_t value1, int32_t value2, int32_t value3, int32_t value4), (value1, value2,      \
    value3, value4), false)                                                                                            \
  BUILT(QVDReadWhiteCardCount, int32_t, (OldHandle handle, int32_t* count), (handle, count), 6)                        \
  BUILT(QVDInitClientMoneyUnit, int32_t, (OldHandle handle, const char* data, char* out), (handle, data, out), 6)      \
  BUILT(SetHolidaytable, bool, (OldHandle handle, const char* text), (handle, text), false)                            \
  BUILT(Readholidaytabale, bool, (OldHandle handle, const char** out), (handle, out), false)                           \
  /* 431 */                                                                                                            \
  BUILT(SetClockTimePeriodsK09, bool,                                                                                  \
    (OldHandle handle, const char* start, const char* end), (handle, start, end), false)                               \
  BUILT(ClearClockTimePeriodsK09, bool, (OldHandle handle), (handle), false)                                           \
  BUILT(ReadClockTimePeriodsK09, bool, (OldHandle handle, char* out1, char* out2), (handle, out1, out2), false)        \
  BUILT(SetAllowChargeUpperLimitK09, bool,                                                                             \
    (OldHandle handle, int32_t index, int32_t value16, int32_t value24), (handle, index, value16, value24), false)     \
  BUILT(ReadAllowChargeUpperLimitK09, bool,                                                                            \
    (OldHandle handle, int32_t index, int32_t* value16, int32_t* value24), (handle, index, value16, value24), false)   \
  BUILT(SetAllowChargeMoneyK09, bool,                                                                                  \
    (OldHandle handle, int32_t value1, int32_t value2, int32_t value3), (handle, value1, value2, value3), false)       \
  BUILT(ReadAllowChargeMoneyK09, bool,                                                                                 \
    (OldHandle handle, int32_t* value1, int32_t* value2, int32_t* value3), (handle, value1, value2, value3), false)    \
  BUILT(SetAllowChargePeriodsK09, bool,                                                                                \
    (OldHandle handle, const char* text1, const char* text2, const char* text3), (handle, text1, text2, text3), false) \
  BUILT(ReadAllowChargePeriodsK09, bool,                                                                               \
    (OldHandle handle, char* out1, char* out2, char* out3), (handle, out1, out2, out3), false)                         \
  BUILT(ClearAllowChargePeriodsK09, bool, (OldHandle handle), (handle), false)                                         \
  /* 441 */                                                                                                            \
  BUILT(SetClockTimePeriodsK09Ex, bool, (OldHandle handle, const char* lines), (handle, lines), false)                 \
  BUILT(ReadClockTimePeriodsK09Ex, bool, (OldHandle handle, char* out), (handle, out), false)
