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

/* ---- Upload server ---------------------------------------------------------------------------
 * Devices push logins, heartbeats and records to a server the host starts; the host learns about
 * them through three callbacks, all called on the server's own thread. Every pointer handed to a
 * callback is valid only during the call: copy what is kept. Serial texts are 16 lower-case hex
 * digits and a NUL in 17 bytes; the peer address is dotted IPv4 text in 17 bytes.
 *
 * Login: `replyValue` is 10 on entry; the value left (0-65,535; above becomes 10) is sent to the
 * device, a negative value sends no reply. State: -2 logged in, 1 online, 0 offline (60 s
 * silent); `recordsReceived` counts since the device first logged in while the server ran. Data:
 * the first `recordCount` records of the block are filled; set `*acknowledge` to 1 to have the
 * packet acknowledged (left 0, the device sends it again). */
typedef void (*TUpLoadLoginProc)(int32_t deviceNumber, const char* serial, const char* peerAddress, int32_t peerPort,
                                 int32_t* replyValue);
typedef void (*TUpLoadStateProc)(int32_t deviceNumber, const char* serial, int32_t state, int32_t recordsReceived);
typedef void (*TUpLoadDataProc)(int32_t deviceNumber, const char* serial, int32_t packetNumber, int32_t recordCount,
                                const TDeviceRecordBlock* records, uint8_t* acknowledge);

/* StartUpLoad creates the server (its thread starts at once) and its UDP listener on `port`; with
 * a server running it does nothing and answers 1. StartUpLoad_TCP creates the server when there
 * is none and starts its TCP listener unless one runs. A host that wants both calls StartUpLoad
 * first. 0 when the port cannot be bound (a server the call created is then gone again). */
QUORVANEX_API(QvBool) StartUpLoad(int32_t port);
QUORVANEX_API(QvBool) StartUpLoad_TCP(int32_t port);
/* Stores the callbacks (each may be null) on a running server; without one it does nothing. */
QUORVANEX_API(void) SetUpLoadProc(TUpLoadLoginProc loginProc, TUpLoadStateProc stateProc, TUpLoadDataProc dataProc);
/* Stops and frees the server, leaving none; without one it does nothing. Called from a callback,
 * the server stops when the callback has returned. */
QUORVANEX_API(void) StopUpLoad(void);
/* Stores a flag on a running server; it changes nothing else. */
QUORVANEX_API(void) SetUpLoadPhoto(int32_t flag);
/* Sends `count` (1-16) entries of `list` to the device with `serial` in its list format and
 * waits up to 5 s for its acknowledgement: 0 acknowledged; 9 none in time, or called from a
 * callback (at once); 12 no server, no such device, a bad count, an entry that cannot be sent
 * (list type other than 0-3, card number not a whole number) or a record too long for one frame,
 * or the device's list format is not known yet (it is then asked for it: try again). */
QUORVANEX_API(int32_t) DownLoadListCardbySerial(const char* serial, const TNameListEntry* list, int32_t count);

#endif /* QUORVANEX_DEVICEAPI_H */
