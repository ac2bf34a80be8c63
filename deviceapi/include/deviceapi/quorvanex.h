/* Quorvanex, the device API: the plain exported functions that host programs call.
 * Usable from C and C++. Texts are NUL-terminated GBK byte strings unless an export says
 * otherwise; every buffer an export writes has the size given with it here. */
#ifndef QUORVANEX_DEVICEAPI_H
#define QUORVANEX_DEVICEAPI_H

#include <stdint.h>

#include "deviceapi/device_records.h"

/* Exports are plain C functions with default visibility (stdcall on the devices' original
 * platform; Linux x86-64 has one calling convention). */
#ifdef __cplusplus
#define QUORVANEX_API(ret) extern "C" __attribute__((visibility("default"))) ret
#else
#define QUORVANEX_API(ret) __attribute__((visibility("default"))) ret
#endif

/* Boolean results: 32-bit, 1 true and 0 false (a host that reads only the low byte reads the
 * same). */
typedef int32_t QvBool;

/* ---- Links and sessions --------------------------------------------------------------------
 * A link handle is what an open returns: 0 means no link (a failed open returns 0). Every export
 * that takes a handle answers its unknown-handle value for 0, -1, a closed link's handle and any
 * number no open link holds, without touching a device.
 *
 * OpenCommPort opens COM port `comPort` (its device path comes from the settings, [Serial]
 * COM<n>); the result, also 0, becomes the default handle of the exports that take none, until
 * that link closes. OpenClientSocket opens a UDP link to `address` (dotted IPv4 text of at most
 * 15 characters; a longer text gives 0) and `port`; when the first three characters of the text
 * are "USB" in any case, it opens the USB device whose number is `port` instead. Opening a link
 * that is open returns its handle again and keeps the clock it has called. */
QUORVANEX_API(int32_t) OpenCommPort(int32_t comPort, int32_t baudRate);
QUORVANEX_API(int32_t) OpenClientSocket(const char* address, int32_t port);
/* Close a link. CloseCommPort: 0 for a port number of 0 or less, else what closing the port
 * answered. ClosePortHandle, CloseClientSocket and DisConnectClock: 1 done, 0 unknown handle.
 * A called device is uncalled before its link closes. */
QUORVANEX_API(int32_t) CloseCommPort(int32_t comPort);
QUORVANEX_API(int32_t) ClosePortHandle(int32_t handle);
QUORVANEX_API(int32_t) CloseClientSocket(int32_t handle);
/* Selects the device with `clockId` (0-65,535; others give 0) on the link: identifies it and
 * calls it. Until a device is identified on a link, its exports go to the old protocol. */
QUORVANEX_API(QvBool) CallClock(int32_t handle, int32_t clockId);
QUORVANEX_API(void) UnCallClock(int32_t handle);
/* OpenCommPort, then CallClock on the new handle; the handle is returned whatever the call did. */
QUORVANEX_API(int32_t) ConnectClock(int32_t comPort, int32_t baudRate, int32_t clockId);
/* UnCallClock, then ClosePortHandle. */
QUORVANEX_API(int32_t) DisConnectClock(int32_t handle);
/* 1 while the link is open. `unused` is not read. */
QUORVANEX_API(QvBool) CheckConnectClock(int32_t handle, int32_t unused);
/* The called device's serial text, NUL-terminated, into `buffer` (QV_SERIAL_TEXT_SIZE bytes);
 * the handle is the second argument. 0 for an unknown handle (the buffer is left alone). */
#define QV_SERIAL_TEXT_SIZE 1024
QUORVANEX_API(int32_t) ReadSerial(char* buffer, int32_t handle);
/* Sets the called device's serial number; `value` is pointer-sized: hosts pass the address of a
 * QV_SERIAL_TEXT_SIZE-byte buffer holding the serial text. Non-zero on success, 0 for an
 * unknown handle. */
QUORVANEX_API(int32_t) SetSerial(int32_t handle, intptr_t value);
/* Serial line settings of the link (byte values in the low 8 bits). InitCommPort: 1 for a known
 * handle. SetPortPara: 1 when the link took the settings, 0 when it refused them or for an
 * unknown handle. */
QUORVANEX_API(QvBool) InitCommPort(int32_t handle, int32_t portValue, int32_t option);
QUORVANEX_API(int32_t) SetPortPara(int32_t handle, int32_t value, int32_t byteSize, int32_t parity, int32_t stopBits,
                                   int32_t option);
/* Kept for hosts that call them: SetPortParity always answers 3 and changes nothing;
 * SelectCommStyle always answers 1. */
QUORVANEX_API(int32_t) SetPortParity(int32_t handle, int32_t parity);
QUORVANEX_API(QvBool) SelectCommStyle(int32_t unused);

/* ---- Device clock ---------------------------------------------------------------------------
 * Date-times count days since 1899-12-30 (the time of day is the fraction). 1 success, 0
 * failure or unknown handle. */
QUORVANEX_API(QvBool) ReadClockTime(int32_t handle, double* dateTime);
QUORVANEX_API(QvBool) SetClockTime(int32_t handle, double dateTime);

/* ---- First generation: door, time periods, bells and lamps, consumption --------------------
 * Each export works on the device called on the link. An old-protocol device gets the driver
 * operation of the same name with the arguments unchanged (byte values pass their low 8 bits);
 * its result is returned as it came. A current-protocol device is served by the bell, lamp,
 * lock-time, card-interval and door-opening exports below; every other export answers a fixed
 * value for it without device traffic. Results: 1 success, 0 failure, unless stated; the
 * unknown-handle value is 0, or -1 where stated.
 *
 * The single-output SetAlarm of this family is not exported: the name SetAlarm belongs to the
 * current-device family, and a shared library has one symbol per name. */

/* Bell entries of ReadRing: four values as SetRing takes them. Buffers hold QV_RING_ENTRIES. */
#define QV_RING_ENTRIES 32
typedef struct QvRingEntry {
  int32_t hour;
  int32_t minute;
  int32_t third;       /* the entry's third value */
  int32_t ringLength;
} QvRingEntry;

/* A period of the door tables (the slice exports, SetDoorGuardPeriods, SetInOutRight). */
typedef struct QvDoorPeriod {
  int32_t startHour;
  int32_t startMinute;
  int32_t endHour;
  int32_t endMinute;
  int32_t flags;       /* its low byte is sent */
} QvDoorPeriod;

/* Sizes of the text buffers these exports fill (the NUL included). */
#define QV_DOOR_TEXT_SIZE 256          /* ReadTimePeriod, ReadTimePeriodExt, ReadFixMoneyOfZone,
                                        * ReadTimerAndRight, RealReadClockState, RealBackData (kind 4) */
#define QV_TIME_PERIOD_ENABLE_SIZE 2   /* ReadTimePeriodEnable: "1" or "0" */
#define QV_DOOR_STATE_TEXT_SIZE 5      /* ReadDoorStateDE */
#define QV_PURSE_TEXT_SIZE 16          /* RealReadState, each text */
#define QV_CLOCKER_PERIODS_SIZE 48     /* ReadClockerTime: four periods of 12 bytes ("hhmm" NUL
                                        * padded to 6, twice) */
#define QV_CLOCKER_TEXT_SIZE 33        /* ReadClockerTimeEx */

/* Bells. Current-protocol device: the device keeps up to QV_RING_ENTRIES entries. ReadRing
 * answers the number of entries (0 when the read fails) and fills one QvRingEntry each;
 * SetRing appends an entry (0 when the list is full: nothing is written); ClearRing empties the
 * list. Unknown handle: ReadRing -1. */
QUORVANEX_API(int32_t) ReadRing(int32_t handle, QvRingEntry* ring, int32_t unused);
QUORVANEX_API(QvBool) SetRing(int32_t handle, int32_t hour, int32_t minute, int32_t third, int32_t ringLength);
QUORVANEX_API(QvBool) ClearRing(int32_t handle);
/* State lamps 1 and 2 and (current-protocol device) the lock time as lamp 3. Current-protocol
 * device: SetStateLampTime reads both lamp times first and writes lamp 1 or 2 (0..65,535; a
 * time outside that is refused before anything is sent); lamp type 3 or any other writes
 * nothing and answers 1 once the read succeeded. ReadStateLampTime of another type answers 0. */
QUORVANEX_API(QvBool) ReadStateLampTime(int32_t handle, int32_t lampType, int32_t* time);
QUORVANEX_API(QvBool) SetStateLampTime(int32_t handle, int32_t lampType, int32_t time);
/* The lock open time. Current-protocol device: ReadLockOpenTimeLen sets *time to 0 and answers
 * 0 without device traffic; SetLockOpenTimeLen (0..255, else refused without traffic) keeps the
 * second lock value the device holds. */
QUORVANEX_API(QvBool) ReadLockOpenTimeLen(int32_t handle, int32_t* time);
QUORVANEX_API(QvBool) SetLockOpenTimeLen(int32_t handle, int32_t time);
/* The card interval (seconds) and the repeat-punch interval (minutes). A current-protocol
 * device keeps both in one setting, the card interval in milliseconds and the repeat-punch
 * interval in seconds, each 0..65,535: a setter reads the pair, changes its own value and writes
 * both. Seconds are truncated to whole milliseconds (1.9999 s is 1,999 ms); a value that does
 * not fit (70 s, 1,093 minutes, a negative value or not a number) answers 0 and sends nothing. */
QUORVANEX_API(QvBool) ReadCardTimeInterval(int32_t handle, double* seconds);
QUORVANEX_API(QvBool) SetCardTimeInterval(int32_t handle, double seconds);
QUORVANEX_API(QvBool) ReadRepeatClockerTime(int32_t handle, int32_t* minutes);
QUORVANEX_API(QvBool) SetRepeatClockerTime(int32_t handle, int32_t minutes);
/* Door state and opening. ReadDoorStateDE on a current-protocol device writes four equal
 * characters and a NUL: "0000" when the door state's bit 16 is set, else "1111". SetDoorOpenDE on
 * a current-protocol device opens the door (door control 3) whatever its arguments.
 * SetDoorOpenTimeoutAlarmState on a current-protocol device rewrites the door machine mode:
 * state 1 keeps only its bit 0, any other state sets every other bit. */
QUORVANEX_API(QvBool) ReadDoorStateDE(int32_t handle, int32_t address, char* text);
QUORVANEX_API(QvBool) SetDoorOpenDE(int32_t handle, int32_t address, const char* text);
QUORVANEX_API(QvBool) SetDoorOpenTimeoutAlarmState(int32_t handle, int32_t state);
/* Old-protocol devices only (a current-protocol device answers 0). */
QUORVANEX_API(QvBool) ReadDoorState(int32_t handle, uint8_t* state);
QUORVANEX_API(QvBool) ReadDoorOpenState(int32_t handle, int32_t* state);
QUORVANEX_API(QvBool) SetDoorOpen(int32_t handle);
QUORVANEX_API(QvBool) ControlOpenDoor(int32_t handle);
QUORVANEX_API(QvBool) RealReadLockState(int32_t handle, int32_t address, int32_t* state);
QUORVANEX_API(QvBool) SetDoorGuardPeriods(int32_t handle, int32_t kind, const QvDoorPeriod* periods, int32_t lastIndex,
                                          int32_t count, int32_t weekday);
QUORVANEX_API(QvBool) SetInOutRight(int32_t handle, int32_t weekday, const QvDoorPeriod* periods, int32_t lastIndex,
                                    int32_t count);
QUORVANEX_API(QvBool) SetCipherSlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count);
QUORVANEX_API(QvBool) SetAlertSlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count);
QUORVANEX_API(QvBool) SetButtonSlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count);
QUORVANEX_API(QvBool) SetConstOpenSlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count);
QUORVANEX_API(QvBool) SetCOAlertSlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count);
QUORVANEX_API(QvBool) SetHolidaySlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex, int32_t count);
QUORVANEX_API(QvBool) SetSuperUserPwdSlice(int32_t handle, const QvDoorPeriod* periods, int32_t lastIndex,
                                           int32_t count);
QUORVANEX_API(QvBool) SetHoliday(int32_t handle, const char* text);
QUORVANEX_API(QvBool) SetSuperUserPwd(int32_t handle, int32_t number, const char* password, int32_t value);
QUORVANEX_API(QvBool) SetNotification(int32_t handle, const char* text, int32_t value, int32_t wrap);
/* Time periods and clocking periods (old-protocol devices only). */
QUORVANEX_API(QvBool) SetTimePeriod(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadTimePeriod(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetTimePeriodEnable(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadTimePeriodEnable(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetTimePeriodExt(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadTimePeriodExt(int32_t handle, const char* text, char* out);
QUORVANEX_API(QvBool) ClearTimePeriodExt(int32_t handle, const char* text);
QUORVANEX_API(QvBool) SetClockerTime(int32_t handle, const char* start, const char* end);
QUORVANEX_API(QvBool) SetClockerTimeEx(int32_t handle, const char* text);
/* Old-protocol devices only; these answer -1 for an unknown handle and a current-protocol
 * device, else the driver's number (ReadClockerTime and ReadClockerTimeEx: the periods read, 0
 * on failure). */
QUORVANEX_API(int32_t) ReadClockerTime(int32_t handle, char* periods, int32_t unused);
QUORVANEX_API(int32_t) ReadClockerTimeEx(int32_t handle, char* text);
QUORVANEX_API(int32_t) SetTimerAndRight(int32_t handle, int32_t kind, const char* text);
QUORVANEX_API(int32_t) ReadTimerAndRight(int32_t handle, int32_t kind, const char* text, char* out);
QUORVANEX_API(int32_t) DelTimerAndRight(int32_t handle, int32_t kind, const char* text);
QUORVANEX_API(int32_t) RealReadClockState(int32_t handle, int32_t index, char* out);
QUORVANEX_API(int32_t) RealSetClockState(int32_t handle, int32_t index, int32_t mode, const char* numbers);
/* PosRateTime answers a rate-time status (0 done, 1 bad argument, 2 refused, 3 no number). */
QUORVANEX_API(int32_t) PosRateTime(int32_t handle, int32_t* value, int32_t index, int32_t kind);
/* Consumption terminals (old-protocol devices only; a current-protocol device answers 0).
 * Money is in cents. */
QUORVANEX_API(QvBool) ReadClockMoneySum(int32_t handle, int32_t* sum);
QUORVANEX_API(QvBool) ClearClockMoneySum(int32_t handle);
QUORVANEX_API(QvBool) SetPriceList(int32_t handle, int32_t index, int32_t price);
QUORVANEX_API(QvBool) ReadPriceList(int32_t handle, int32_t index, int32_t* price);
QUORVANEX_API(QvBool) SetFixPrice(int32_t handle, int32_t price);
QUORVANEX_API(QvBool) ReadFixPrice(int32_t handle, int32_t* price);
QUORVANEX_API(QvBool) SetDayMaxExpenditure(int32_t handle, int32_t amount);
QUORVANEX_API(QvBool) ReadDayMaxExpenditure(int32_t handle, int32_t* amount);
QUORVANEX_API(QvBool) SetDayMaxConsumeTimes(int32_t handle, int32_t times);
QUORVANEX_API(QvBool) ReadDayMaxConsumeTimes(int32_t handle, int32_t* times);
QUORVANEX_API(QvBool) SetCardForegift(int32_t handle, int32_t deposit);
QUORVANEX_API(QvBool) ReadCardForegift(int32_t handle, int32_t* deposit);
QUORVANEX_API(QvBool) SetAllowCharge(int32_t handle, int32_t format, const char* entry, int32_t amount);
QUORVANEX_API(QvBool) SetFixMoneyOfZone(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadFixMoneyOfZone(int32_t handle, char* text);
QUORVANEX_API(QvBool) RealReadState(int32_t handle, int32_t address, int32_t* valueA, int32_t* valueB, char* text1,
                                    char* text2);
QUORVANEX_API(QvBool) RealAddMoney(int32_t handle, int32_t address, int32_t amount, const char* text, int32_t kind,
                                   int32_t value);
QUORVANEX_API(QvBool) RealAnswerLossInfo(int32_t handle, int32_t address, int32_t answer);
/* Kind 4 reads a text into `text` (QV_DOOR_TEXT_SIZE); other kinds send `text` (a number, then
 * optional fields) or, without a text, the kind alone. */
QUORVANEX_API(QvBool) RealBackData(int32_t handle, int32_t kind, char* text);
QUORVANEX_API(QvBool) RealFeedback(int32_t handle, int32_t address, int32_t value, int32_t error, int32_t unused);

/* ---- Code pages ---------------------------------------------------------------------------
 * Code kinds: 0 = GBK text with simplified characters, 1 = GBK text with traditional
 * characters, 2 = Big5 text. The output buffer holds QV_CODE_PAGE_TEXT_SIZE bytes; it is zeroed
 * first and receives at most 1,023 bytes of text (a longer result is cut before the first
 * character that does not fit) and a NUL. Equal kinds copy the text; a pair with a kind outside
 * 0-2 leaves the output empty. Source and output may be the same buffer. A null output is left
 * alone; a null source gives an empty output. */
#define QV_CODE_GBK_SIMPLIFIED 0
#define QV_CODE_GBK_TRADITIONAL 1
#define QV_CODE_BIG5 2
#define QV_CODE_PAGE_TEXT_SIZE 1024

QUORVANEX_API(void) TransformCodePage(int32_t fromKind, int32_t toKind, const char* source, char* output);
/* From Big5 (kind 2) to `toKind`. */
QUORVANEX_API(void) TransformGB(int32_t toKind, const char* source, char* output);
/* From `fromKind` to Big5 (kind 2). The name is the one hosts link against. */
QUORVANEX_API(void) TarnsformBig5(int32_t fromKind, const char* source, char* output);

#endif /* QUORVANEX_DEVICEAPI_H */
