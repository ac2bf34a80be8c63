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

/* ---- Name lists ------------------------------------------------------------------------------
 * Blocks of QV_NAME_LIST_ENTRIES_PER_BLOCK TNameListEntry records (device_records.h).
 *
 * DownLoadNameList sends the first `count` (1-16; another count gives 12) entries of `block`. A
 * current-protocol device takes them in the layout of its own name-list format; the result is
 * 0 or the device's or link's code (12: an entry that does not pack, or more bytes than one
 * block of 1,024). An old-protocol device takes them one card command each by list type (0
 * black, 1 allowed, 2 door pass, 12 allow charge); the result is 0 minus the number of entries
 * that failed, other list types counting as failed. -1 for an unknown handle.
 * DownLoadOneNameList sends one entry passed by value the same way. */
QUORVANEX_API(int32_t) DownLoadNameList(int32_t handle, int32_t count, const TNameListEntry* block);
QUORVANEX_API(int32_t) DownLoadOneNameList(int32_t handle, TNameListEntry entry);
/* Deletes the card `cardNo` (allFlag 0) or every entry (allFlag non-zero) of list type 0
 * black, 1 allowed, 2 door pass or 12 allow charge: 1 done, 0 failed or unknown handle, 12 for
 * another list type (nothing sent). Door-pass cards of a current-protocol device are
 * allowed-list entries. */
QUORVANEX_API(int32_t) DeleteNameList(int32_t handle, int32_t listType, int32_t allFlag, const char* cardNo);

/* One entry of the batch name-list download, laid out on the device by the format text the host
 * passes: pointers to NUL-terminated texts (the card number in decimal digits) and to the 7
 * bytes of the time field; a field the format does not name may be null. */
typedef struct TNameListItem {
  const char* CardNo;
  int32_t Allowance;       /* field 240: bytes 0-3 */
  int32_t AllowanceTime;   /* field 240: bytes 4-7 */
  int32_t AllowanceType;   /* field 240: byte 8 (low byte) */
  int32_t BlackTimes;      /* field 241 (low byte) */
  const char* EmpNo;
  const char* EmpName;
  const char* CustomInfo[4];
  const uint8_t* TimeField; /* field 17: time group and 6 bitmap bytes */
} TNameListItem;
/* Sends `count` items of `items[0..highestIndex]` as entries of totalLength / count bytes,
 * field 16 of each holding `listValue`. 0 done, 11 for an old-protocol device, 12 for a count
 * below 1 or above highestIndex + 1, a missing format or items, or entries that cannot be laid
 * out; -1 for an unknown handle. */
QUORVANEX_API(int32_t) NameListDownLoad(int32_t handle, int32_t count, int32_t totalLength, int32_t listValue,
                                        const char* format, const TNameListItem* items, int32_t highestIndex);

#endif /* QUORVANEX_DEVICEAPI_H */
