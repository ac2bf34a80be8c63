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

#endif /* QUORVANEX_DEVICEAPI_H */
