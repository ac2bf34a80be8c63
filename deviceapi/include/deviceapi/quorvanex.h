/* Quorvanex, the device API: the plain exported functions that host programs call.
 * Usable from C and C++. Texts are NUL-terminated GBK byte strings unless an export says
 * otherwise; every buffer an export writes has the size given with it here. */
#ifndef QUORVANEX_DEVICEAPI_H
#define QUORVANEX_DEVICEAPI_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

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
 * Threads: the exports may be called from any thread. Calls on one handle are serialised by the
 * library: a call waits until the call running on that link has returned, so each call gets its
 * own device reply (a link carries one exchange at a time). Calls on different handles run in
 * parallel. Closing a link waits for the call running on it; calls made after the close answer
 * their unknown-handle value.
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

/* ---- First-generation clock and device exports -----------------------------------------------
 * Each takes the link handle first and works on the device called on that link. An old-protocol
 * device gets the driver operation of the same name with the export's arguments unchanged (byte
 * values: only the low 8 bits go on); a current-protocol device gets the conversion written here
 * or a fixed value. Results: 1 success, 0 failure, also for an unknown handle, unless a line says
 * otherwise. Text buffers the exports fill hold at least 256 bytes.
 *
 * Notes kept for hosts that rely on them:
 * - SetWholeTimeClock answers 1 for an unknown handle and for a current-protocol device without
 *   sending anything; so do ClockAutoModel, GetClockSupports, SetClockModel, SetClockModelEx,
 *   SetClockModeStr, SetClockNormalMessage, SetClockParamManagerCard and SetClockState on a
 *   current-protocol device. SetPortParity (above) always answers 3.
 * - The exports without a handle (BIG5TGB, GBTBIG5, Get/SetAutoTranslateCardNo, SetClockIDLen)
 *   act on the default link (the last OpenCommPort, until it closes) whatever its device speaks,
 *   and answer 0 without one.
 *
 * Clock time. Date-times count days since 1899-12-30 (the time of day is the fraction).
 * ReadClockTimeString writes "yyMMddhhnnss"; SetClockTimeString reads "yyyyMMddhhnnss" (at least
 * 14 characters; an impossible date or time gives 0 and sends nothing). */
QUORVANEX_API(QvBool) ReadClockTime(int32_t handle, double* dateTime);
QUORVANEX_API(QvBool) SetClockTime(int32_t handle, double dateTime);
QUORVANEX_API(QvBool) ReadClockTimeString(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetClockTimeString(int32_t handle, const char* text);
QUORVANEX_API(QvBool) SetPortAllClockTime(int32_t handle, double dateTime);
QUORVANEX_API(QvBool) SetWholeTimeClock(int32_t handle);
/* Mode values 1-3 of the old clocks. A current-protocol device keeps them as bits of its 8-byte
 * work-mode block; SetClockMode keeps the device's extra interface, ring control and consumption
 * modes as they were read (nothing is written when the read fails), SetClockModeEx writes the
 * defaults there (0, 0x8F, 0). Bits the block does not carry read back as 0, and some read back
 * with others (value 2 bit 1 also sets value 3 bit 1); the fourth value of ReadClockModeEx is 0. */
QUORVANEX_API(QvBool) ReadClockMode(int32_t handle, int32_t* mode1, int32_t* mode2, int32_t* mode3);
QUORVANEX_API(QvBool) ReadClockModeEx(int32_t handle, int32_t* mode1, int32_t* mode2, int32_t* mode3, int32_t* mode4);
QUORVANEX_API(QvBool) SetClockMode(int32_t handle, int32_t mode1, int32_t mode2, int32_t mode3);
QUORVANEX_API(QvBool) SetClockModeEx(int32_t handle, int32_t mode1, int32_t mode2, int32_t mode3, int32_t mode4);
QUORVANEX_API(QvBool) ReadClockModeStr(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetClockModeStr(int32_t handle, const char* text);
/* Model and identity. With IsChangClockId on, models 63 and 21 are reported as 20 and 92 and 93 as
 * 68. GetClockModelEx on a current-protocol device sets `readerSuffix` and `subKind` to 1.
 * GetClockVersionOrd: -1 for an unknown handle, the protocol kind (4) of a current-protocol
 * device. ReadClockMark writes the mark as a one-character text. */
QUORVANEX_API(QvBool) GetClockModel(int32_t handle, int32_t* model, double* version, int32_t* value);
QUORVANEX_API(QvBool) GetClockModelEx(int32_t handle, int32_t* model, double* version, int32_t* value, uint8_t* readerSuffix, int32_t* subKind);
QUORVANEX_API(QvBool) SetClockModel(int32_t handle, int32_t model, double version, int32_t reader);
QUORVANEX_API(QvBool) SetClockModelEx(int32_t handle, int32_t model, double version, int32_t reader, int32_t subKind);
QUORVANEX_API(QvBool) ClockAutoModel(int32_t handle);
QUORVANEX_API(QvBool) GetClockSupports(int32_t handle, int32_t feature);
QUORVANEX_API(QvBool) GetClockVersion(int32_t handle, char* text);
QUORVANEX_API(int32_t) GetClockVersionOrd(int32_t handle, int32_t cachedOk);
QUORVANEX_API(QvBool) ReadClockSerialNo(int32_t handle, char* text);
QUORVANEX_API(QvBool) ReadClockMark(int32_t handle, char* mark);
QUORVANEX_API(QvBool) SetClockMark(int32_t handle, int32_t mark);
/* Clock id and line speed. SetClockID changes the called device's address and makes the new id
 * the called one; what was known of the device (identity, formats) moves with it, so a
 * current-protocol device stays on the current protocol. With IsChangClockId on, a current-protocol
 * device gets the id's two hex digits read as a decimal number (an id with a hex letter gives 0).
 * TestCallClock calls the clock as CallClock does without the compatibility probe. GetClockID
 * asks the clock on COM port `comPort` for its address (0 when none answers). */
QUORVANEX_API(QvBool) SetClockID(int32_t handle, int32_t clockId);
QUORVANEX_API(QvBool) TestCallClock(int32_t handle, int32_t clockId, int32_t);
QUORVANEX_API(QvBool) SetClockBaudRate(int32_t handle, int32_t baudRate);
QUORVANEX_API(int32_t) GetClockID(int32_t comPort, int32_t baudRate);
QUORVANEX_API(QvBool) SetClockIDLen(int32_t width);
/* Display texts, settings, raw exchanges, memory and service commands: old-protocol devices only
 * (0 for a current-protocol device unless the notes above say 1). ReadCommDataString: -1 for an
 * unknown handle. QVAsyncSelect's `window` is the driver's event sink. ResetClock passes the model
 * only. */
QUORVANEX_API(QvBool) ReadClockNormalMessage(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetClockNormalMessage(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadClockWelcomeMessage(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetClockWelcomeMessage(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadFirstWindowDispString(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetFirstWindowDispString(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadOEMMachineModel(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetOEMMachineModel(int32_t handle, const char* text);
QUORVANEX_API(QvBool) SetStartupShowClockModel(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ShowClockMessage(int32_t handle, const char* text, int32_t flag, int32_t line, double seconds);
QUORVANEX_API(QvBool) ClockConfig(int32_t handle, int32_t kind, const char* input, char* out);
QUORVANEX_API(QvBool) SetClockParamManagerCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) SetClockState(int32_t handle, int32_t state);
QUORVANEX_API(QvBool) GetParamK44(int32_t handle, int32_t* value, int32_t type);
QUORVANEX_API(QvBool) SetParamK44(int32_t handle, int32_t value, int32_t type);
QUORVANEX_API(QvBool) InitK20(int32_t handle, int32_t kind);
QUORVANEX_API(QvBool) SetPortRWCardTimeOut(int32_t handle, int32_t timeoutMs);
QUORVANEX_API(QvBool) ReadSystemCheck(int32_t handle, int32_t* value);
QUORVANEX_API(QvBool) SetSystemCheck(int32_t handle, int32_t value);
QUORVANEX_API(QvBool) ReadSystemMode(int32_t handle, int32_t* value);
QUORVANEX_API(QvBool) SetSystemMode(int32_t handle, int32_t value);
QUORVANEX_API(QvBool) ReadKeyboardPressKey(int32_t handle, uint8_t* key);
QUORVANEX_API(QvBool) QVAsyncSelect(int32_t handle, void* window, uint32_t message, int32_t event);
QUORVANEX_API(QvBool) ReadClockData(int32_t handle, char* card, double* dateTime, char* flag, int32_t current);
QUORVANEX_API(QvBool) WriteText(int32_t handle, const char* text, int32_t length);
QUORVANEX_API(QvBool) ReadText(int32_t handle, uint8_t* buffer, int32_t size, int32_t* count, int32_t timeoutMs);
QUORVANEX_API(QvBool) WriteEcho(int32_t handle, const char* bytes, int32_t length);
QUORVANEX_API(QvBool) ReadEcho(int32_t handle, uint8_t* buffer, int32_t count, int32_t timeoutMs);
QUORVANEX_API(QvBool) WaitOK(int32_t handle, const char* command, int32_t timeoutMs);
QUORVANEX_API(int32_t) ReadCommDataString(int32_t handle, char* text);
QUORVANEX_API(QvBool) ReadRAMData(int32_t handle, int32_t address, uint8_t* buffer);
QUORVANEX_API(QvBool) WriteRAMByte(int32_t handle, int32_t address, int32_t value);
QUORVANEX_API(QvBool) ReadEEPROMData(int32_t handle, int32_t address, uint8_t* buffer);
QUORVANEX_API(QvBool) WriteEEPROMData(int32_t handle, int32_t address, const uint8_t* buffer);
QUORVANEX_API(QvBool) ReadFlashData(int32_t handle, int32_t address, uint8_t* buffer);
QUORVANEX_API(QvBool) ReadFlashPageData(int32_t handle, int32_t page, uint8_t* buffer);
QUORVANEX_API(QvBool) WriteFlashPageData(int32_t handle, int32_t page, const uint8_t* buffer);
QUORVANEX_API(QvBool) EnterTestMode(int32_t handle, int32_t address, int32_t restore);
QUORVANEX_API(QvBool) WatchDogTest(int32_t handle);
QUORVANEX_API(QvBool) ResetClock(int32_t handle, int32_t model, int32_t);
/* On the default link. */
QUORVANEX_API(QvBool) BIG5TGB(const char* text, char* out);
QUORVANEX_API(QvBool) GBTBIG5(const char* text, char* out);
QUORVANEX_API(QvBool) GetAutoTranslateCardNo(void);
QUORVANEX_API(QvBool) SetAutoTranslateCardNo(int32_t translate);
/* Fixed answers: GetDLLVersion 5.010039, GetEndChar 33 ('!'), GetSystemLangID 936,
 * GetRecentErrCode and GetPortTimeOut 0, GetCmdVerify, SetCmdVerify and SetCardStyle 1;
 * ClearSocketBuff, GetCardStyle, ClockVerOrd and DataToRecord 0; SetPortTimeOut and SetEndChar do
 * nothing. CheckCRC16 is the card-reader library's hex-text CRC check (below). */
QUORVANEX_API(double) GetDLLVersion(void);
QUORVANEX_API(int32_t) GetEndChar(void);
QUORVANEX_API(int32_t) GetSystemLangID(void);
QUORVANEX_API(int32_t) GetRecentErrCode(void);
QUORVANEX_API(int32_t) GetPortTimeOut(int32_t);
QUORVANEX_API(void) SetPortTimeOut(int32_t);
QUORVANEX_API(void) SetEndChar(int32_t);
QUORVANEX_API(QvBool) GetCmdVerify(void);
QUORVANEX_API(QvBool) SetCmdVerify(int32_t);
QUORVANEX_API(QvBool) SetCardStyle(int32_t);
QUORVANEX_API(int32_t) GetCardStyle(void);
QUORVANEX_API(int32_t) ClockVerOrd(int32_t);
QUORVANEX_API(int32_t) DataToRecord(int32_t, int32_t, int32_t);
QUORVANEX_API(QvBool) ClearSocketBuff(int32_t, int32_t);

/* ---- Card reader, SIM and USB ------------------------------------------------------------------
 * The desktop USB card reader's functions, passed to the card-reader library's functions of the
 * same names with the same arguments and results (no link needed): texts and buffers as that
 * library documents (version 256 bytes, serial 64, block 33; the device list 12,804 bytes;
 * SendUsbNewCmd's reply 256). A counted text carries its length, so it may hold any byte.
 * OpenUSBDevice, CloseUSBDevice, SendUsbNewCmd and CheckCRC16 answer 32-bit QvBool 0/1 as every
 * other Boolean export. */
typedef struct QvCountedText {
  const uint8_t* bytes;
  int32_t length;
} QvCountedText;

QUORVANEX_API(QvBool) OpenUSBDevice(const char* path);
QUORVANEX_API(QvBool) CloseUSBDevice(void);
QUORVANEX_API(void) GetUSBDevInfoList(void* list, bool keepAll);
QUORVANEX_API(QvBool) SendUsbNewCmd(int32_t command, const QvCountedText* data, char* reply, int32_t timeoutMs);
QUORVANEX_API(int32_t) USBGetVersion(char* version);
QUORVANEX_API(int32_t) USBGetSerialNo(char* serial, int32_t* kind);
QUORVANEX_API(int32_t) USBGetBlockData(int32_t block, char* hex, int32_t kind);
QUORVANEX_API(int32_t) USBSetBlockData(int32_t block, const char* hex, int32_t kind);
QUORVANEX_API(int32_t) USBGetAccount(int32_t sector, char* name, char* cardNumber, double* balance, int32_t* count,
                                     char* account, int32_t kind);
QUORVANEX_API(int32_t) USBSetAccount(int32_t sector, const char* name, const char* cardNumber, double balance,
                                     int32_t count, const char* account, int32_t kind);
QUORVANEX_API(int32_t) USBClearAccount(int32_t sector, int32_t kind);
QUORVANEX_API(int32_t) USBSetCardPWD(int32_t sector, const char* key, int32_t kind);
QUORVANEX_API(int32_t) USBSetDevicePWD(const char* password);
QUORVANEX_API(int32_t) USBSetDevicePWDType(int32_t type);
QUORVANEX_API(int32_t) USBSetPWDSECTOR(int32_t sector, const char* hex, int32_t kind);
QUORVANEX_API(int32_t) USBBlockCopyICCard(uint8_t source, int32_t destination);
QUORVANEX_API(int32_t) USBChargeICCard(int32_t block, double amount);
QUORVANEX_API(int32_t) USBUnChargeICCard(int32_t block, double amount);
QUORVANEX_API(QvBool) CheckCRC16(const char* hex);

/* RF-SIM cards and reader commands on a link: the link's old-protocol driver with the handle as
 * the reader's port. 0 (SDReadAllRecord: -1) for an unknown handle or a current-protocol device,
 * without traffic. SimIncrement and SimDecrement take whole money units (an amount with a
 * fraction gives 0 and sends nothing). SendComCmd waits 1,000 ms for the reply; its last argument
 * is not read. SDReadAllRecord hands each record to `onRecord` (false stops). */
typedef bool (*QvRecordCallback)(void* user, const void* record);
typedef void (*QvStartCallback)(void* user, int32_t estimateMs);
QUORVANEX_API(QvBool) SimRequest(int32_t handle, char* cardId);
QUORVANEX_API(QvBool) SimRequestSN(int32_t handle, uint8_t* serial);
QUORVANEX_API(QvBool) SimAuthentication(int32_t handle, int32_t p1, int32_t p2, int32_t p3, const char* key);
QUORVANEX_API(QvBool) SimGetBlockData(int32_t handle, int32_t block, char* hex);
QUORVANEX_API(QvBool) SimSetBlockData(int32_t handle, int32_t block, const char* hex);
QUORVANEX_API(QvBool) SimGetAccount(int32_t handle, int32_t sector, const char* key, char* name, char* cardNumber, double* balance, int32_t* count, char* account);
QUORVANEX_API(QvBool) SimSetAccount(int32_t handle, int32_t sector, const char* key, const char* name, const char* cardNumber, double balance, int32_t count, const char* account);
QUORVANEX_API(QvBool) SimClearAccount(int32_t handle, int32_t sector, const char* key);
QUORVANEX_API(QvBool) SimIncrement(int32_t handle, int32_t block, double amount);
QUORVANEX_API(QvBool) SimDecrement(int32_t handle, int32_t block, double amount);
QUORVANEX_API(QvBool) SimTransfer(int32_t handle, int32_t block);
QUORVANEX_API(QvBool) SimSetCardAB(int32_t handle, int32_t sector, const char* newKey, const char* oldKey);
QUORVANEX_API(int32_t) SDReadAllRecord(int32_t handle, void* user, QvRecordCallback onRecord, QvStartCallback onStart);
QUORVANEX_API(QvBool) SendComUsbCmd(int32_t handle, const QvCountedText* command, char* replyHex, int32_t code, int32_t value);
QUORVANEX_API(QvBool) SendComCmd(int32_t handle, const uint8_t* bytes, int32_t count, uint8_t* reply, int32_t* replyCount, int32_t);
/* Reader names of other reader families, kept for hosts that link them: each answers 0. */
QUORVANEX_API(int32_t) MFOpenReader(int32_t, int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFCloseReader(int32_t);
QUORVANEX_API(int32_t) MFSetReaderKey(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFSeekCard(int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFCloseCard(int32_t, int32_t);
QUORVANEX_API(int32_t) MFICAuthentication(int32_t, int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFICReadBlock(int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFICWriteBlock(int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFICIncrement(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFICDecrement(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) MFICDuplicate(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CMGetReaderVer(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CMGetSimCardConnectState(int32_t, int32_t);
QUORVANEX_API(int32_t) CMSeekSimCard(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CMDisConnectSimCard(int32_t);
QUORVANEX_API(int32_t) CMGetChallenge(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CMSelectOneCardApp(int32_t, int32_t);
QUORVANEX_API(int32_t) CMGetSubAppState(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CMGetBalance(int32_t, int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CMAPDU(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CTGetReaderAID(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CTSetReaderAID(int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) CTReaderControl(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

/* ---- Consumption server (QVD) ------------------------------------------------------------------
 * Old-protocol consumption-server terminals. QVDOpenCommPortEx opens COM port `comPort` like
 * OpenCommPort but leaves the default link alone, then sets the line (byte size, parity and stop
 * bits as SetPortPara takes them) when the open gave a valid handle; it returns the handle, 0
 * when the port could not be opened. QVDCloseCommPort: 1 done, 0 unknown handle.
 * QVDSelectCommStyle answers 1; QVDSetTimeParam changes nothing (the driver keeps its own command
 * timing). Every other export routes to the driver operation of the same name and returns its
 * result (the terminal's own codes); an unknown handle or a current-protocol device gets -1 (0 for
 * the Boolean ones and QVDSetManagerCard/Password) without traffic. QVDRealReadRecord pauses
 * 200 ms before its poll. QVDVerifyRecord checks a record text read from the terminal (its XOR
 * check pair) without traffic. */
#pragma pack(push, 1)
typedef struct QvdRealRecord {
  int32_t Size; /* set by the caller; not 0: the fields behind it are cleared first */
  char CardNo[18];
  char TimeText[16]; /* yyyyMMddhhnnss of the host's clock at the read */
  uint8_t Valid;
  uint8_t NoRecord;
  int32_t Reserved1;
  int32_t Kind; /* 0 'a', 1 'b', 2 'd', 3 'e' */
  int32_t Reserved2[2];
  int32_t Reserved3;
  int32_t Value;
  double ReadTime;
  char Text[10];
} QvdRealRecord; /* 82 bytes */
#pragma pack(pop)

QUORVANEX_API(int32_t) QVDOpenCommPortEx(int32_t comPort, int32_t baudRate, int32_t byteSize, int32_t parity, int32_t stopBits);
QUORVANEX_API(int32_t) QVDCloseCommPort(int32_t handle);
QUORVANEX_API(QvBool) QVDSelectCommStyle(int32_t);
QUORVANEX_API(void) QVDSetTimeParam(int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) QVDClearAllRecord(int32_t handle);
QUORVANEX_API(int32_t) QVDDelManyRecord(int32_t handle, int32_t count);
QUORVANEX_API(int32_t) QVDReadManyRecord(int32_t handle, int32_t count, int32_t* read, char* out);
QUORVANEX_API(int32_t) QVDReadPageCount(int32_t handle, int32_t* count);
QUORVANEX_API(int32_t) QVDReadPageRecord(int32_t handle, int32_t page, int32_t* read, char* out);
QUORVANEX_API(int32_t) QVDReadRecordCount(int32_t handle, int32_t* count);
QUORVANEX_API(QvBool) QVDVerifyRecord(int32_t handle, const char* recordHex);
QUORVANEX_API(QvBool) QVDRealReadRecord(int32_t handle, int32_t address, QvdRealRecord* record);
QUORVANEX_API(QvBool) QVDRealReadStringRecord(int32_t handle, int32_t address, char* out);
QUORVANEX_API(QvBool) QVDRealFeedback(int32_t handle, int32_t unused, int32_t value, int32_t mode, int32_t);
QUORVANEX_API(QvBool) QVDRealFeedbackExt(int32_t handle, int32_t unused, int32_t value1, int32_t value2, int32_t mode, int32_t);
QUORVANEX_API(int32_t) QVDAddWhiteCard(int32_t handle, const char* card, const char* code, int32_t twoDigit, int32_t threeDigit, int32_t sevenDigit);
QUORVANEX_API(int32_t) QVDEditWhiteCard(int32_t handle, const char* card, const char* code, int32_t twoDigit, int32_t threeDigit, int32_t sevenDigit, int32_t flag);
QUORVANEX_API(int32_t) QVDDelWhiteCard(int32_t handle, const char* card);
QUORVANEX_API(int32_t) QVDClearWhiteCard(int32_t handle);
QUORVANEX_API(int32_t) QVDReadWhiteCard(int32_t handle, const char* card, char* code, int32_t* twoDigit, int32_t* threeDigit, int32_t* sevenDigit, int32_t* extra, int32_t* flag);
QUORVANEX_API(int32_t) QVDReadWhiteCardCount(int32_t handle, int32_t* count);
QUORVANEX_API(int32_t) QVDCardLockStatu(int32_t handle, const char* text);
QUORVANEX_API(int32_t) QVDCallServer(int32_t handle, int32_t address);
QUORVANEX_API(int32_t) QVDInitServer(int32_t handle);
QUORVANEX_API(int32_t) QVDGetServerVersion(int32_t handle, char* out);
QUORVANEX_API(int32_t) QVDSetServerID(int32_t handle, int32_t value1, int32_t value2);
QUORVANEX_API(int32_t) QVDReadServerDateTime(int32_t handle, char* out);
QUORVANEX_API(int32_t) QVDSetServerDateTime(int32_t handle, const char* text);
QUORVANEX_API(int32_t) QVDReadServerCardLength(int32_t handle, int32_t* length);
QUORVANEX_API(int32_t) QVDSetServerCardLength(int32_t handle, int32_t length);
QUORVANEX_API(int32_t) QVDReadServerPriceNo(int32_t handle, int32_t number, int32_t* price);
QUORVANEX_API(int32_t) QVDSetServerPriceNo(int32_t handle, int32_t number, int32_t price);
QUORVANEX_API(int32_t) QVDServerMoneyUnit(int32_t handle, int32_t mode, char* text);
QUORVANEX_API(int32_t) QVDInitClientMoneyUnit(int32_t handle, const char* data, char* out);
QUORVANEX_API(int32_t) QVDReadOffLineAlarm(int32_t handle, char* out);
QUORVANEX_API(int32_t) QVDSetOffLineAlarm(int32_t handle, const char* text);
QUORVANEX_API(QvBool) QVDSetManagerCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) QVDSetManagerPassword(int32_t handle, const char* password);
QUORVANEX_API(int32_t) QVDReadClientParamter(int32_t handle, int32_t index, char* text, int32_t* twoDigit, int32_t* digit, int32_t* word1, int32_t* word2, int32_t* word3);
QUORVANEX_API(int32_t) QVDSetClientParamter(int32_t handle, int32_t index, const char* text, int32_t twoDigit, int32_t digit, int32_t word1, int32_t word2, int32_t word3);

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

/* ---- First generation: cards, lists and records --------------------------------------------
 * Each export works on the device called on the link. An old-protocol device gets the driver
 * operation of the same name with the arguments unchanged (byte and flag values pass their low 8
 * bits); its result is returned as it came. A current-protocol device is served by the exports
 * below that say so; every other export answers its fixed value for it without device traffic:
 * 0, or -1 for those returning int32_t other than the record reads. Results: 1 success, 0
 * failure, unless stated; the unknown-handle value is the same fixed value (ReadAllRecord,
 * ReadAllRecordAsFile and BatchReadRecordEx: -1; BatchReadRecord, BatchReadPrevRecord: 0). */

/* Buffer sizes of these exports (the NUL included). */
#define QV_BATCH_RECORD_BUFFER_SIZE 3696 /* BatchReadRecord, BatchReadPrevRecord: 16 TOldBatchRecord,
                                          * whatever the maximum count (16 are always written) */
#define QV_RECORD_LINES_SIZE 1024        /* BatchReadRecordEx on a current-protocol device (an
                                          * old-protocol one: 3 x 255 x record size + 1) */
#define QV_CARD_TEXT_SIZE 20             /* ReadManagerCard, ReadLastCard */
#define QV_OLD_REAL_RECORD_SIZE 907      /* RealReadRecord's record; its first field, the size, is
                                          * set by the caller */
#define QV_GROUP_LIST_TEXT_SIZE 512      /* ReadGroupByteChecks (a longer text is not handed out) */

/* The progress of the old-protocol list reads: 0, the page read and the percentage done. */
typedef void (*QvListProgressCallback)(int32_t zero, int32_t page, int32_t percent);
/* A record of the record text file: the records written so far, the records stored, the record
 * (a TAllRecord; on an old-protocol device the driver's downloaded record), 0. */
typedef void (*QvFileRecordCallback)(int32_t written, int32_t total, const void* record, int32_t zero);

/* Allowed, black and door-pass cards. On a current-protocol device SetAllowedCard and
 * SetBlackCard send one name-list entry (list type 1 with the three texts, or list type 0 with
 * the card; a text longer than its field of TNameListEntry answers 0 and sends nothing);
 * SetDoorPassCard reads the device's name-list format and sends the card under it for every time
 * group; the deletions delete from the device's lists, door-pass cards from the allowed list. On
 * an old-protocol device SetAllowedCard uses the plain allowed-card command on model K68 and the
 * DE form (format 0) on every other model. */
QUORVANEX_API(QvBool) SetAllowedCard(int32_t handle, const char* card, const char* empNo, const char* empName);
QUORVANEX_API(QvBool) SetBlackCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) SetDoorPassCard(int32_t handle, const char* start, const char* end, const char* card,
                                      const char* empNo);
QUORVANEX_API(QvBool) DeleteAllowedCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) DeleteBlackCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) DeleteDoorPassCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) DeleteAllAllowedCard(int32_t handle);
QUORVANEX_API(QvBool) DeleteAllBlackCard(int32_t handle);
QUORVANEX_API(QvBool) DeleteAllDoorPassCard(int32_t handle);
/* Old-protocol devices only. */
QUORVANEX_API(QvBool) SetAllowedCardDE(int32_t handle, int32_t format, const char* card, const char* prefix,
                                       const char* extra);
QUORVANEX_API(QvBool) SetAllowedCardX(int32_t handle, const char* card, const char* prefix, const char* extra,
                                      const char* version);
QUORVANEX_API(QvBool) SetBlackCardDE(int32_t handle, int32_t format, const char* card);
QUORVANEX_API(QvBool) SetBlackCardX(int32_t handle, const char* card, const char* version);
QUORVANEX_API(QvBool) SetDoorPassCardDE(int32_t handle, int32_t format, const char* card, const char* doorText,
                                        int32_t doorByte, const char* start, const char* end, const char* prefix);
QUORVANEX_API(QvBool) DeleteAllowedCardDE(int32_t handle, int32_t format, const char* card);
QUORVANEX_API(QvBool) DeleteBlackCardDE(int32_t handle, int32_t format, const char* card);
QUORVANEX_API(QvBool) DeleteDoorPassCardDE(int32_t handle, int32_t format, const char* card);
/* The list reads fill *count records of 39 bytes (card text 16, prefix text 11, 12 data bytes);
 * *count is the room on entry and the number written on return. */
QUORVANEX_API(QvBool) BatchReadAllowedCard(int32_t handle, void* records, int32_t unused, int32_t* count,
                                           QvListProgressCallback progress);
QUORVANEX_API(QvBool) BatchReadBlackCard(int32_t handle, void* records, int32_t unused, int32_t* count,
                                         QvListProgressCallback progress);
QUORVANEX_API(QvBool) BatchReadDoorPassCard(int32_t handle, void* records, int32_t unused, int32_t* count,
                                            QvListProgressCallback progress);
/* `window`: the old-protocol driver's event sink, or null. */
QUORVANEX_API(QvBool) BroadCastAllCard(int32_t handle, void* window, int32_t listType, int32_t action, const char* card,
                                       const char* prefix, const char* extra, const char* periods, int32_t* count,
                                       int32_t delayMs);
QUORVANEX_API(QvBool) CheckCardExists(int32_t handle, int32_t kind, const char* card, char* out);
QUORVANEX_API(QvBool) GetCardListVer(int32_t handle, int32_t kind, char* out);
QUORVANEX_API(QvBool) SetCardListVer(int32_t handle, int32_t kind, const char* version);
QUORVANEX_API(QvBool) ReadSavedAllowedClockerCardNumber(int32_t handle, int32_t* count);
QUORVANEX_API(QvBool) ReadSavedBlackCardNumber(int32_t handle, int32_t* count);
QUORVANEX_API(QvBool) ReadSavedLockerPassCardNumber(int32_t handle, int32_t* count);
/* -1 for an unknown handle and a current-protocol device; else the driver's number. */
QUORVANEX_API(int32_t) RegisiterCardList(int32_t handle, int32_t kind, const char* text);
QUORVANEX_API(int32_t) ReadRegisiterCardList(int32_t handle, int32_t kind, const char* text, char* out);
QUORVANEX_API(int32_t) DelRegisiterCardList(int32_t handle, int32_t kind, const char* text);

/* Manager and system cards, client code, card settings. Current-protocol device:
 * SetManagerCard writes manager card group 1 with flag 0 when the text reads as the number 0,
 * else 128 (also for a text that is no number), and the manager-card password setting
 * ([Protocol] ManagerCardPassword, default FFFFFF); ReadManagerCard hands out the card text
 * (QV_CARD_TEXT_SIZE; a longer text answers 0); SetClientCode writes the code as the first block
 * parameter and sets the card-password scheme by its bit 6 (1 only when every write succeeded);
 * ReadClientCode clears or sets bit 6 of *code by the scheme and keeps the other bits;
 * SetSecurityCode writes the two card keys under the device's scheme; ReadCardLength gives the
 * card length kept for the device to both values and answers 0; SetCardLength answers 1 without
 * traffic; ReadGroupByteChecks and WriteGroupByteChecks exchange the group range text. */
QUORVANEX_API(QvBool) SetManagerCard(int32_t handle, const char* card);
QUORVANEX_API(QvBool) ReadManagerCard(int32_t handle, char* card);
QUORVANEX_API(QvBool) SetClientCode(int32_t handle, int32_t code);
QUORVANEX_API(QvBool) ReadClientCode(int32_t handle, int32_t* code);
QUORVANEX_API(QvBool) SetSecurityCode(int32_t handle, const char* first, const char* second);
QUORVANEX_API(QvBool) ReadCardLength(int32_t handle, int32_t* length1, int32_t* length2);
QUORVANEX_API(QvBool) SetCardLength(int32_t handle, int32_t length1, int32_t length2);
QUORVANEX_API(QvBool) ReadGroupByteChecks(int32_t handle, char* out, int32_t unused);
QUORVANEX_API(QvBool) WriteGroupByteChecks(int32_t handle, const char* groups);
/* Old-protocol devices only. */
QUORVANEX_API(QvBool) ReadSystemCardRange(int32_t handle, char* first, char* last);
QUORVANEX_API(QvBool) SetSystemCardRange(int32_t handle, const char* first, const char* last);
QUORVANEX_API(QvBool) ReadCardParseStyle(int32_t handle, char* out);
QUORVANEX_API(QvBool) SetCardParseStyle(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadProcessCardStyle(int32_t handle, char* out);
QUORVANEX_API(QvBool) SetProcessCardStyle(int32_t handle, const char* text);
QUORVANEX_API(QvBool) ReadGroupByteStation(int32_t handle, int32_t* station);
QUORVANEX_API(QvBool) WriteGroupByteStation(int32_t handle, int32_t station);
QUORVANEX_API(QvBool) ReadCardManyGroupChecks(int32_t handle, char* out, int32_t unused, int32_t block);
QUORVANEX_API(QvBool) WriteCardManyGroupChecks(int32_t handle, const char* groups, int32_t block);
QUORVANEX_API(QvBool) GetCardOnReader(int32_t handle, int32_t address, uint8_t* buffer);
/* Sends `command` and hands the reply text to `out` (4,097 bytes). */
QUORVANEX_API(QvBool) WriteBack(int32_t handle, const char* command, char* out);

/* IC cards written or read through the device (old-protocol devices only; buffers as the
 * old-protocol driver documents them: card 20, name 10, number 7, block texts 33, card info 256,
 * serial 4 or 8 bytes). */
QUORVANEX_API(QvBool) ClearICCard(int32_t handle, int32_t block);
QUORVANEX_API(QvBool) ModifyICAccessPassword(int32_t handle, int32_t number, const char* oldKey, const char* newKey);
QUORVANEX_API(QvBool) ReadAllICCard(int32_t handle, char* card, char* name, int32_t* extraA, int32_t* extraB,
                                    int32_t* position, int32_t* byteValue, int32_t* format);
QUORVANEX_API(QvBool) WriteAllICCard(int32_t handle, const char* card, const char* name, int32_t extraA,
                                     int32_t extraB, int32_t position, int32_t byteValue, int32_t format,
                                     int32_t match);
QUORVANEX_API(QvBool) ReadICCard(int32_t handle, char* card, char* name, int32_t* extraA, int32_t* extraB,
                                 int32_t* format);
QUORVANEX_API(QvBool) WriteICCard(int32_t handle, const char* card, const char* name, int32_t extraA, int32_t extraB,
                                  int32_t format);
QUORVANEX_API(QvBool) ReadICCardEx(int32_t handle, char* card, char* name, char* number, int32_t* extraA,
                                   int32_t* extraB, int32_t* c3, int32_t* c4, int32_t* c5, int32_t* c6, int32_t* c7,
                                   int32_t* position, int32_t* byteValue, int32_t* format);
/* c3 passes its low 16 bits, c4 to c7 their low 8 bits. */
QUORVANEX_API(QvBool) WriteICCardEx(int32_t handle, const char* card, const char* name, const char* number,
                                    int32_t extraA, int32_t extraB, int32_t c3, int32_t c4, int32_t c5, int32_t c6,
                                    int32_t c7, int32_t position, int32_t byteValue, int32_t format, int32_t match);
QUORVANEX_API(QvBool) WriteMatchICCard(int32_t handle, const char* card, const char* name, int32_t extraA,
                                       int32_t extraB, int32_t format, int32_t blankOnly);
QUORVANEX_API(QvBool) WriteMatchICCardEx(int32_t handle, const char* card, const char* name, const char* number,
                                         int32_t extraA, int32_t extraB, int32_t c3, int32_t c4, int32_t c5,
                                         int32_t c6, int32_t c7, int32_t format, int32_t blankOnly);
QUORVANEX_API(QvBool) ReadICCardInfo(int32_t handle, int32_t type, char* out, int32_t sector);
QUORVANEX_API(QvBool) WriteICCardInfo(int32_t handle, int32_t type, const char* text, int32_t sector);
QUORVANEX_API(QvBool) ReadICCardPassWord(int32_t handle, char* out, int32_t block);
QUORVANEX_API(QvBool) WriteICCardPassWord(int32_t handle, const char* text, int32_t block);
QUORVANEX_API(QvBool) ReadICCardSerialNo(int32_t handle, uint8_t* out, int32_t longForm);
QUORVANEX_API(int32_t) ReadICCardStyle(int32_t handle, int32_t sector);
QUORVANEX_API(QvBool) ReadICSectorParameter(int32_t handle, int32_t number, char* out);
QUORVANEX_API(QvBool) SetICSectorParameter(int32_t handle, int32_t number, const char* text);
QUORVANEX_API(QvBool) ReadCardMessage(int32_t handle, uint8_t* buffer, int32_t block);
QUORVANEX_API(QvBool) WriteCardMessage(int32_t handle, const uint8_t* buffer, int32_t block);
QUORVANEX_API(QvBool) ReadCardMessageString(int32_t handle, char* out, int32_t block);
QUORVANEX_API(QvBool) WriteCardMessageString(int32_t handle, const char* text, int32_t block);
/* -1 for an unknown handle and a current-protocol device; else the driver's status. */
QUORVANEX_API(int32_t) ReadNewICCard(int32_t handle, int32_t sector, int32_t* f2, char* f3, char* f4, char* f5,
                                     int32_t* f6, int32_t* f7, char* f8, char* f9, char* f10, int32_t* f11,
                                     int32_t* f12, int32_t* f13, int32_t* f14, char* f15, int32_t* f16, int32_t* f17,
                                     int32_t* f18, int32_t* f19, int32_t* f20, char* f21, int32_t* f22);
QUORVANEX_API(int32_t) WriteNewICCard(int32_t handle, int32_t f1, int32_t f2, const char* f3, const char* f4,
                                      const char* f5, int32_t f6, int32_t f7, const char* f8, const char* f9,
                                      const char* f10, int32_t f11, int32_t f12, int32_t f13, int32_t f14,
                                      const char* f15, int32_t f16, int32_t f17, int32_t f18, int32_t f19,
                                      int32_t f20, const char* f21, int32_t f22);

/* Records. Current-protocol device:
 * - BatchReadRecord and BatchReadPrevRecord read the next 16 records (up to three tries, each
 *   from scratch) into QV_BATCH_RECORD_BUFFER_SIZE bytes: the count, or minus the last answer
 *   after three failures. The maximum count is not used.
 * - BatchReadRecordEx reads up to 16 records (readFlag 0: the next ones; else: the ones read
 *   before are confirmed), *count their number, one line "card  time  0  result" and CR LF each
 *   into `text` (left alone when none came); the read's code (0 success). `value` is not used.
 * - ClearAllReadCard works on every device with current-protocol commands: mode 1 clears the
 *   records read, any other mode deletes as many records as the device stores.
 * - ReadClockRecordTotal / ReadMaxClockRecordTotal: the records stored / the capacity.
 * - ReadLastCard: the card number (16 bytes) of the record stored after the last one delivered.
 * - ReadAllRecord hands every stored record, oldest first, to `onRecord` as a TAllRecord (false
 *   stops: result 0) and 1 to `onProgress` after each; the records delivered, -1 when the totals
 *   cannot be read, negative after three failed blocks in a row.
 * - ReadAllRecordAsFile calls clock `clockId` (-1 when that fails), writes every stored record
 *   (not removed) as a line to `fileName` (a relative name in the data folder; appended to), hands
 *   each to `onRecord` and uncalls the clock: the records written, or a negative value for any
 *   failure (lines written stay). `progress` and `showProgress` are the old-protocol driver's
 *   progress view (null: none shown). */
QUORVANEX_API(int32_t) BatchReadRecord(int32_t handle, TOldBatchRecord* records, int32_t maxCount);
QUORVANEX_API(int32_t) BatchReadPrevRecord(int32_t handle, TOldBatchRecord* records, int32_t maxCount);
QUORVANEX_API(int32_t) BatchReadRecordEx(int32_t handle, int32_t readFlag, int32_t value, int32_t* count, char* text);
QUORVANEX_API(QvBool) ClearAllReadCard(int32_t handle, int32_t mode);
QUORVANEX_API(QvBool) ReadClockRecordTotal(int32_t handle, int32_t* total);
QUORVANEX_API(QvBool) ReadMaxClockRecordTotal(int32_t handle, int32_t* total);
QUORVANEX_API(QvBool) ReadLastCard(int32_t handle, uint8_t* card);
QUORVANEX_API(int32_t) ReadAllRecord(int32_t handle, void* hostValue, QvRecordCallback onRecord,
                                     QvStartCallback onProgress);
QUORVANEX_API(int32_t) ReadAllRecordAsFile(int32_t handle, int32_t clockId, const char* fileName, void* progress,
                                           int32_t showProgress, QvFileRecordCallback onRecord);
/* Old-protocol devices only (-1 for the int32_t ones on an unknown handle or current device). */
QUORVANEX_API(int32_t) ReadAllStringRecord(int32_t handle, int32_t first, int32_t count, char* out);
QUORVANEX_API(QvBool) ReadRecord(int32_t handle, char* card, char* time, char* flag, int32_t current);
QUORVANEX_API(int32_t) ReadRecordText(int32_t handle, char* out, int32_t current);
QUORVANEX_API(QvBool) ReadStandardRecord(int32_t handle, char* card, char* time, char* flag, int32_t* kind,
                                         int32_t* out1, int32_t* out2);
QUORVANEX_API(QvBool) RealReadCard(int32_t handle, int32_t address, uint8_t* buffer);
QUORVANEX_API(QvBool) RealReadRecord(int32_t handle, int32_t address, void* record);
QUORVANEX_API(QvBool) RealReadRecordBack(int32_t handle, int32_t address);
QUORVANEX_API(int32_t) RealReadRecordEx(int32_t handle, int32_t mode, int32_t index, char* out);
QUORVANEX_API(QvBool) RealReadStringRecord(int32_t handle, int32_t address, char* out);
QUORVANEX_API(QvBool) RealReadStrRecord(int32_t handle, int32_t address, char* out);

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

/* ---- Card-format dialog ------------------------------------------------------------------
 * Shows the card-format setup window ("卡格式设置") modally on the calling thread and returns
 * when it is closed. It edits card-format files (".dat", the card-format XML text) and talks to
 * no device. The window runs on the host's application object when the host has one (then call
 * it from the host's UI thread); otherwise one is made for the time the window is shown. With
 * no display to show it on it returns at once and says why in DLL_Error.txt. */
QUORVANEX_API(void) ShowCardFormatSetup(void);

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
 * black, 1 allowed, 2 door pass or 12 allow charge: 1 done, 0 failed, unknown handle or another
 * list type (nothing sent). Door-pass cards of a current-protocol device are
 * allowed-list entries. */
QUORVANEX_API(int32_t) DeleteNameList(int32_t handle, int32_t listType, int32_t allFlag, const char* cardNo);

/* TNameListItem, one entry of the batch name-list download, is in deviceapi/device_records.h. */
/* Sends `count` items of `items[0..highestIndex]` as entries of totalLength / count bytes,
 * field 16 of each holding `listValue`. 0 done, 11 for an old-protocol device, 12 for a count
 * below 1 or above highestIndex + 1, a missing format or items, or entries that cannot be laid
 * out; -1 for an unknown handle. */
QUORVANEX_API(int32_t) NameListDownLoad(int32_t handle, int32_t count, int32_t totalLength, int32_t listValue,
                                        const char* format, const TNameListItem* items, int32_t highestIndex);

/* ---- Second-generation settings --------------------------------------------------------------
 * Each takes the link handle first (ReadK20IP excepted) and works on the device called on that
 * link. Results: 0 success; 11 the device speaks the old protocol and the setting exists only in
 * the current one (nothing is sent); -1 or 12 for an unknown handle as each group says; else the
 * code of the device operation or the link. Text buffers these exports fill hold
 * QV_SETTING_TEXT_SIZE bytes unless a line says otherwise. Blocks are the caller's; blocks an
 * export sends are copied whole (at the size given here) before anything else happens.
 *
 * Consumption, CPU-card and key settings (unknown handle -1; ConsumeMachineDeductMoney 12).
 * SetCPUCardKeySeed and setCPUscaParam send the same command. ReadManagerCardEx writes the 4
 * card bytes into `card`. ReadConsumeTimeSpan fills QV_CONSUME_TIME_SPAN_VALUES values (four
 * spans of four). */
#define QV_SETTING_TEXT_SIZE 1024
#define QV_PRICE_MENU_ENTRIES 10            /* ReadPriceOfmenu, SetPriceOfmenu: 40 bytes */
#define QV_PRICE_SPAN_BLOCK_SIZE 192        /* Read/SetSpanTimeofPrice: 12 entries of 16 bytes */
#define QV_ENTERPRISE_CLOCK_ID_BLOCK_SIZE 48 /* Read/SetEnterpriseClockId: 4 entries of 12 bytes */
#define QV_CONSUME_TIME_SPAN_VALUES 16
#define QV_TIME_PERIOD_BLOCK_SIZE 1056      /* Read/SetTimePeriods: 32 records of 33 bytes */
/* One application-identifier record of a consumption terminal; texts are UTF-16 code units. */
#define QV_AID_RECORDS 8                    /* ReadClockAIDData fills this many */
typedef struct QvAIDDataRec {
  int32_t index;
  int32_t length;
  int32_t byte1;
  int32_t byte2;
  uint16_t text1[17];
  uint16_t text2[238];
} QvAIDDataRec;
QUORVANEX_API(int32_t) ReadConsumeCardNoMode(int32_t handle, int32_t* mode);
QUORVANEX_API(int32_t) SetConsumeCardNoMode(int32_t handle, int32_t mode);
QUORVANEX_API(int32_t) ReadCPUTransactionFileInfo(int32_t handle, int32_t* file, int32_t* value, char* hexText,
                                                  int32_t* length);
QUORVANEX_API(int32_t) SetCPUTransactionFileInfo(int32_t handle, int32_t file, int32_t value, const char* hexText,
                                                 int32_t unused);
QUORVANEX_API(int32_t) ReadAuthorMode(int32_t handle, int32_t* mode);
QUORVANEX_API(int32_t) SetAuthorMode(int32_t handle, int32_t mode);
QUORVANEX_API(int32_t) SetCPUCardKeySeed(int32_t handle, const char* firstSeed, const char* secondSeed);
QUORVANEX_API(int32_t) setCPUscaParam(int32_t handle, const char* firstHex, const char* secondHex);
QUORVANEX_API(int32_t) ReadConsumeFixPrice(int32_t handle, int32_t* price);
QUORVANEX_API(int32_t) SetConsumeFixPrice(int32_t handle, int32_t price);
QUORVANEX_API(int32_t) ReadPriceOfmenu(int32_t handle, int32_t* prices);
QUORVANEX_API(int32_t) SetPriceOfmenu(int32_t handle, const int32_t* prices);
QUORVANEX_API(int32_t) ReadSpanTimeofPrice(int32_t handle, uint8_t* block, int32_t* count);
QUORVANEX_API(int32_t) SetSpanTimeofPrice(int32_t handle, const uint8_t* block, int32_t count);
QUORVANEX_API(int32_t) ReadEnterpriseClockId(int32_t handle, uint8_t* block);
QUORVANEX_API(int32_t) SetEnterpriseClockId(int32_t handle, const uint8_t* block);
QUORVANEX_API(int32_t) ReadClockAIDData(int32_t handle, QvAIDDataRec* records);
QUORVANEX_API(int32_t) SetClockAIDData(int32_t handle, int32_t index, int32_t length, int32_t byte1, int32_t byte2,
                                       const uint16_t* text1, const uint16_t* text2);
QUORVANEX_API(int32_t) ReadClockKeyAuth(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) SetClockKeyAuth(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) ReadConsumeTimeSpan(int32_t handle, int32_t* values);
QUORVANEX_API(int32_t) SetConsumeTimeSpan(int32_t handle, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
QUORVANEX_API(int32_t) ReadDayConsumeTimes(int32_t handle, int32_t* times);
QUORVANEX_API(int32_t) SetDayConsumeTimes(int32_t handle, int32_t times);
QUORVANEX_API(int32_t) ReadperConsumelimit(int32_t handle, int32_t* limit);
QUORVANEX_API(int32_t) SetperConsumelimit(int32_t handle, int32_t limit);
QUORVANEX_API(int32_t) ReadDayConsumelimit(int32_t handle, int32_t* limit);
QUORVANEX_API(int32_t) SetDayConsumelimit(int32_t handle, int32_t limit);
QUORVANEX_API(int32_t) GetWorkModelSta(int32_t handle, int32_t* a, int32_t* b);
QUORVANEX_API(int32_t) SetWorkModelSta(int32_t handle, int32_t a, int32_t b);
QUORVANEX_API(int32_t) GetCurrentWorkModelSta(int32_t handle, int32_t* a, int32_t* b);
QUORVANEX_API(int32_t) GetConsumetimeParam(int32_t handle, int32_t* a, int32_t* b);
QUORVANEX_API(int32_t) SetConsumetimeParam(int32_t handle, int32_t a, int32_t b);
QUORVANEX_API(int32_t) ReadCardContrParam(int32_t handle, int32_t selector, int32_t* v1, int32_t* v2, int32_t* v3,
                                          int32_t* v4, int32_t* v5, int32_t* v6, int32_t* v7);
QUORVANEX_API(int32_t) SetCardContrParam(int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                         int32_t v6, int32_t v7);
QUORVANEX_API(int32_t) ReadRealTimeCardType(int32_t handle, int32_t* type);
QUORVANEX_API(int32_t) SetRealTimeCardType(int32_t handle, int32_t type);
QUORVANEX_API(int32_t) ReadSoundSet(int32_t handle, int32_t* a, int32_t* b, int32_t* c);
QUORVANEX_API(int32_t) SetSoundSet(int32_t handle, int32_t a, int32_t b, int32_t c);
QUORVANEX_API(int32_t) setStaticAuthor(int32_t handle, int32_t selector, int32_t count, const char* keyHex);
QUORVANEX_API(int32_t) SetManagerCardEx(int32_t handle, int32_t group, int32_t kind, const char* cardHex,
                                        const char* passwordHex);
QUORVANEX_API(int32_t) ReadManagerCardEx(int32_t handle, int32_t group, int32_t* kind, uint8_t* card);
QUORVANEX_API(int32_t) SetTimePeriods(int32_t handle, int32_t count, const uint8_t* block);
QUORVANEX_API(int32_t) ReadTimePeriods(int32_t handle, int32_t* count, uint8_t* block);
QUORVANEX_API(int32_t) ConsumeMachineDeductMoney(int32_t handle, int32_t amount, int32_t* value);
/* Consumption settings of old-protocol terminals: 1 when the terminal took the command, 0 when
 * it did not, and 0 for an unknown handle and a current-protocol device (nothing sent). The key
 * setters pass the low byte of `flag`. Read buffers hold QV_SETTING_TEXT_SIZE bytes.
 * Readholidaytabale hands out the table text, allocated by the library, through `text` (null
 * when it fails); the host frees it with free(). */
QUORVANEX_API(int32_t) SetGroupAID(int32_t handle, const char* text);
QUORVANEX_API(int32_t) SetProvinceAID(int32_t handle, const char* text);
QUORVANEX_API(int32_t) SetEnterpriseAID(int32_t handle, const char* text);
QUORVANEX_API(int32_t) SetConsumeKey(int32_t handle, const char* key, int32_t flag);
QUORVANEX_API(int32_t) SetChargeKey(int32_t handle, const char* key, int32_t flag);
QUORVANEX_API(int32_t) SetTACKey(int32_t handle, const char* key, int32_t flag);
QUORVANEX_API(int32_t) SetAreaCode(int32_t handle, const char* text);
QUORVANEX_API(int32_t) RestoreFactorySetting(int32_t handle);
QUORVANEX_API(int32_t) GetAllowanceLimitMoney(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) SetAllowanceLimitMoney(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) GetAllowanceLimitTimes(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) SetAllowanceLimitTimes(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetClockTimePeriodsK09(int32_t handle, const char* start, const char* end);
QUORVANEX_API(int32_t) ClearClockTimePeriodsK09(int32_t handle);
QUORVANEX_API(int32_t) ReadClockTimePeriodsK09(int32_t handle, char* starts, char* ends);
QUORVANEX_API(int32_t) SetAllowChargeUpperLimitK09(int32_t handle, int32_t index, int32_t value16, int32_t value24);
QUORVANEX_API(int32_t) ReadAllowChargeUpperLimitK09(int32_t handle, int32_t index, int32_t* value16,
                                                    int32_t* value24);
QUORVANEX_API(int32_t) SetAllowChargeMoneyK09(int32_t handle, int32_t value1, int32_t value2, int32_t value3);
QUORVANEX_API(int32_t) ReadAllowChargeMoneyK09(int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3);
QUORVANEX_API(int32_t) SetAllowChargePeriodsK09(int32_t handle, const char* text1, const char* text2,
                                                const char* text3);
QUORVANEX_API(int32_t) ReadAllowChargePeriodsK09(int32_t handle, char* text1, char* text2, char* text3);
QUORVANEX_API(int32_t) SetHolidaytable(int32_t handle, const char* text);
QUORVANEX_API(int32_t) Readholidaytabale(int32_t handle, char** text);
QUORVANEX_API(int32_t) ClearAllowChargePeriodsK09(int32_t handle);
QUORVANEX_API(int32_t) SetClockTimePeriodsK09Ex(int32_t handle, const char* lines);
QUORVANEX_API(int32_t) ReadClockTimePeriodsK09Ex(int32_t handle, char* text);
/* Allow-charge deletions: 0 for an unknown handle; a current-protocol device 1 when it took the
 * deletion, else 0; an old-protocol device its driver's flag. */
QUORVANEX_API(int32_t) DeleteAllowCharge(int32_t handle, const char* cardNo);
QUORVANEX_API(int32_t) DeleteAllAllowCharge(int32_t handle);

/* Clock, time and work modes (unknown handle 12). The work-mode members read or change one byte
 * of the device's 8-byte work-mode block (a setter reads the block first). InitDeviceSetting
 * (-1 for an unknown handle) is sent whatever protocol the device speaks. GetDeviceType (-1, 11)
 * copies the called device's identity record (QV_CLOCK_IDENTITY_SIZE bytes). SelectClockID,
 * QuickOldCallClock and QuickCallClock do nothing and answer 0; OldCallClock is CallClock. */
#define QV_WEEK_PROPERTY_BLOCK_SIZE 42      /* 7 entries of 6 bytes */
#define QV_DAY_PROPERTY_BLOCK_SIZE 704      /* 32 entries of 22 bytes */
#define QV_TIME_GROUP_BLOCK_SIZE 640        /* 16 groups of 8 entries of 5 bytes */
#define QV_CLOCK_IDENTITY_SIZE 123
QUORVANEX_API(int32_t) ReadWeekProperty(int32_t handle, uint8_t* block);
QUORVANEX_API(int32_t) SetWeekProperty(int32_t handle, const uint8_t* block);
QUORVANEX_API(int32_t) ReadDayProperty(int32_t handle, int32_t* count, uint8_t* block);
QUORVANEX_API(int32_t) SetDayProperty(int32_t handle, int32_t count, const uint8_t* block);
QUORVANEX_API(int32_t) ReadTimeGroup(int32_t handle, int32_t* group, uint8_t* block);
QUORVANEX_API(int32_t) SetTimeGroup(int32_t handle, int32_t group, const uint8_t* block);
QUORVANEX_API(int32_t) ReadAutoCorrectTime(int32_t handle, int32_t* a, int32_t* b, int32_t* c);
QUORVANEX_API(int32_t) SetAutoCorrectTime(int32_t handle, int32_t a, int32_t b, int32_t c);
QUORVANEX_API(int32_t) FixedUserParam(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) ReadRecordWarning(int32_t handle, int32_t* level);
QUORVANEX_API(int32_t) SetRecordWarning(int32_t handle, int32_t level);
QUORVANEX_API(int32_t) ReadCardTimeInterval_4G(int32_t handle, int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) SetCardTimeInterval_4G(int32_t handle, int32_t first, int32_t second);
QUORVANEX_API(int32_t) SetAllDeviceWorkMode(int32_t handle, int32_t b0, int32_t b1, int32_t b2, int32_t b3,
                                            int32_t b4, int32_t b5, int32_t b6, int32_t b7);
QUORVANEX_API(int32_t) ReadAllDeviceWorkMode(int32_t handle, int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3,
                                             int32_t* b4, int32_t* b5, int32_t* b6, int32_t* b7);
QUORVANEX_API(int32_t) ReadDeviceWorkMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) ReadDeviceRecordSaveMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) ReadDeviceExtraInterMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) ReadDeviceRingControlMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) ReadAttendMachineMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) ReadDoorMachineMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) ReadConsumeMachineMode(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) SetDeviceWorkMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetDeviceRecordSaveMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetDeviceExtraInterMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetDeviceRingControlMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetAttendMachineMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetDoorMachineMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) SetConsumeMachineMode(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) InitDeviceSetting(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) GetDeviceType(int32_t handle, uint8_t* identity);
QUORVANEX_API(int32_t) SelectClockID(int32_t unused);
QUORVANEX_API(int32_t) QuickOldCallClock(int32_t unused1, int32_t unused2);
QUORVANEX_API(int32_t) QuickCallClock(int32_t unused1, int32_t unused2, int32_t unused3);
QUORVANEX_API(int32_t) OldCallClock(int32_t handle, int32_t clockId);

/* Doors (unknown handle 12). A door password is six characters, two a byte (two decimal digits
 * or "FF"); passwords 1, 4 and 5 have four: ReadDoorPassword hands back their first four
 * characters and SetDoorPassword sends the first four of the text followed by "FF". */
#define QV_DOOR_LINKAGE_BLOCK_SIZE 96       /* 8 entries of 12 bytes */
#define QV_OPEN_DOOR_CARDS_BLOCK_SIZE 160   /* 10 card-number texts of 16 bytes */
QUORVANEX_API(int32_t) ReadDoorPassword(int32_t handle, int32_t index, int32_t* value, char* text);
QUORVANEX_API(int32_t) SetDoorPassword(int32_t handle, int32_t index, int32_t value, const char* text);
QUORVANEX_API(int32_t) ReadDoorTimeParam(int32_t handle, int32_t door, int32_t* value);
QUORVANEX_API(int32_t) SetDoorTimeParam(int32_t handle, int32_t door, int32_t value);
QUORVANEX_API(int32_t) ReadDoorControlParam(int32_t handle, int32_t door, int32_t* a, int32_t* b, int32_t* c,
                                            int32_t* d);
QUORVANEX_API(int32_t) SetDoorControlParam(int32_t handle, int32_t door, int32_t a, int32_t b, int32_t c, int32_t d);
QUORVANEX_API(int32_t) ReadDoorLinkageParam(int32_t handle, int32_t door, int32_t* value, int32_t* count,
                                            uint8_t* block);
QUORVANEX_API(int32_t) SetDoorLinkageParam(int32_t handle, int32_t door, int32_t value, int32_t count,
                                           const uint8_t* block);
QUORVANEX_API(int32_t) RealControlDoor(int32_t handle, int32_t action);
QUORVANEX_API(int32_t) RealReadDoorState(int32_t handle, int32_t* state);
QUORVANEX_API(int32_t) ReadDoorReaderEnterType(int32_t handle, int32_t reader, int32_t* type);
QUORVANEX_API(int32_t) SetDoorReaderEnterType(int32_t handle, int32_t reader, int32_t type);
QUORVANEX_API(int32_t) ReadCardCountOfOpenDoor(int32_t handle, int32_t* count);
QUORVANEX_API(int32_t) SetCardCountOfOpenDoor(int32_t handle, int32_t count);
QUORVANEX_API(int32_t) ReadCardArrayOfOpenDoor(int32_t handle, int32_t index, int32_t* value, char* cards);
QUORVANEX_API(int32_t) SetCardArrayOfOpenDoor(int32_t handle, int32_t index, int32_t value, const char* cards);
QUORVANEX_API(int32_t) ReadDoorOpenKind(int32_t handle, int32_t* kind);
QUORVANEX_API(int32_t) SetDoorOpenKind(int32_t handle, int32_t kind);

/* Cards and display (unknown handle 12). ReadScreenSetup and SetScreenSetup exchange a display
 * page as template text; ReadDisplaySetup fills up to QV_SETTING_TEXT_SIZE bytes. SetBlockParam
 * takes its three values by reference. */
QUORVANEX_API(int32_t) ReadCardFormatDirectory(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) SetCardFormatDirectory(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) ReadBlackLightDisplayType(int32_t handle, int32_t* type);
QUORVANEX_API(int32_t) SetBlackLightDisplayType(int32_t handle, int32_t type);
QUORVANEX_API(int32_t) ReadScreenSetup(int32_t handle, int32_t page, char* text);
QUORVANEX_API(int32_t) SetScreenSetup(int32_t handle, int32_t page, const char* text);
QUORVANEX_API(int32_t) ReadDisplaySetup(int32_t handle, int32_t page, uint8_t* bytes, int32_t* length);
QUORVANEX_API(int32_t) SetDisplaySetup(int32_t handle, int32_t page, const uint8_t* bytes, int32_t length);
QUORVANEX_API(int32_t) ReadBlockParam(int32_t handle, int32_t* first, int32_t* second, int32_t* third);
QUORVANEX_API(int32_t) SetBlockParam(int32_t handle, const int32_t* first, const int32_t* second,
                                     const int32_t* third);
QUORVANEX_API(int32_t) WriteDeviceICCardPassWord(int32_t handle, int32_t value, const char* firstKey,
                                                 const char* secondKey);
QUORVANEX_API(int32_t) ReadMFCardPasswordSelect(int32_t handle, int32_t* value);
QUORVANEX_API(int32_t) SetMFCardPassWordSelect(int32_t handle, int32_t value);
QUORVANEX_API(int32_t) ReadClockInResult(int32_t handle, int32_t* value, char* text);
QUORVANEX_API(int32_t) SetCardResult(int32_t handle, int32_t unused, const char* text);
/* The card format as one XML text (GBK): ReadCardFormat writes it into `xml`
 * (QV_CARD_FORMAT_XML_SIZE bytes, zeroed first; a text that would not fit gives 9 and stays out)
 * and its length into `length`; SetCardFormat parses the whole text first (12 and nothing sent
 * for a text that does not read) and then writes it. */
#define QV_CARD_FORMAT_XML_SIZE 10240
QUORVANEX_API(int32_t) ReadCardFormat(int32_t handle, int32_t unused, char* xml, int32_t* length);
QUORVANEX_API(int32_t) SetCardFormat(int32_t handle, int32_t unused, const char* xml, int32_t unused2);

/* Network and serial settings. ReadCommBaudRate, SetReadCommBaudRate and ReadLanIP: -1 for an
 * unknown handle; the others 12. Addresses are 4 bytes, a MAC 6. SetLanIP keeps the device's
 * MAC as read first (a failed read is answered and nothing is written). ReadLanIPAndMac_4G,
 * ReadDeviceIP, SetLanIPAndMac2 and SetDeviceIP are sent whatever protocol the device speaks.
 * SetDeviceIP writes the IP, mask and MAC texts with `port` and keeps the gateway, the second
 * port and the setting byte as the device reports them (a failed read is answered and nothing
 * is written); it answers the write's result (`flag` is not used). ReadK20IP asks the device
 * with `address` on the LAN by broadcast (about two seconds) and hands out the IP, gateway and
 * mask as dotted texts and the MAC as "%.2x %.2x %.2x %.2x %.2x %.2x", each allocated by the
 * library and freed by the host with free() (texts of zeros when no device answered).
 * ReadLanIPAndMac_4G hands out its texts the same way (none when the read fails). */
QUORVANEX_API(int32_t) ReadCommBaudRate(int32_t handle, int32_t* baudRate);
QUORVANEX_API(int32_t) SetReadCommBaudRate(int32_t handle, int32_t baudRate);
QUORVANEX_API(int32_t) ReadLanIP(int32_t handle, uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1,
                                 int32_t* port2, uint8_t* setting, uint8_t* mac);
QUORVANEX_API(int32_t) SetLanIP(int32_t handle, const char* ip, const char* mask, const char* gateway, int32_t port1,
                                int32_t port2, int32_t setting);
QUORVANEX_API(int32_t) ReadLanIPAndMac_4G(int32_t handle, char** ip, char** mask, char** gateway, int32_t* port1,
                                          int32_t* port2, int32_t* setting, char** mac);
QUORVANEX_API(int32_t) ReadK20IP(int32_t unused, int32_t address, char** ip, char** gateway, char** mask,
                                 int32_t* port2, int32_t* port1, uint8_t* setting, char** mac);
QUORVANEX_API(int32_t) ReadRemoteIP(int32_t handle, char* address, int32_t* port, uint8_t* flags, uint8_t* rest,
                                    int32_t* restLength);
QUORVANEX_API(int32_t) SetRemoteIP(int32_t handle, const char* address, int32_t port, int32_t flags,
                                   const uint8_t* rest, int32_t restLength);
QUORVANEX_API(int32_t) ReadRemoteIPEx(int32_t handle, char* address, int32_t* port, int32_t* mode, int32_t* flagA,
                                      int32_t* flagB, uint8_t* rest, int32_t* restLength);
QUORVANEX_API(int32_t) SetRemoteIPEx(int32_t handle, const char* address, int32_t port, int32_t mode, int32_t flagA,
                                     int32_t flagB, const uint8_t* rest, int32_t restLength);
QUORVANEX_API(int32_t) ReadDeviceIP(int32_t handle, uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t unused,
                                    int32_t* port2, uint8_t* setting, uint8_t* mac);
QUORVANEX_API(int32_t) SetLanIPAndMac2(int32_t handle, uint32_t ip, uint32_t mask, uint32_t gateway,
                                       const uint8_t* mac, int32_t port1, int32_t port2, int32_t setting,
                                       int32_t deviceNumber);
QUORVANEX_API(int32_t) SetDeviceIP(int32_t handle, const char* ip, const char* mask, const char* mac, int32_t port,
                                   int32_t flag);

/* Records and record formats. ReadRecordFmt and ReadNameListFmt (-1 for an unknown handle) write
 * the format bytes with their terminating zero as "%.2x " text. ReadDeviceRecord (-1) reads the
 * next records on either protocol; an old-protocol read that fails gives 9 with a count of 0.
 * ReadDeviceRecordNotDel (-1) reads from `start` without removing. DeleteRecrodBeforeDate answers
 * 12 for an old-protocol device. RealReadRecord_4G and RealFeedBack_4G call `clockId` first (12
 * when that fails) and uncall it before returning; the real-time record is
 * QV_REAL_TIME_RECORD_SIZE bytes. */
#define QV_REAL_TIME_RECORD_SIZE 146
QUORVANEX_API(int32_t) ReadRecordFmt(int32_t handle, char* text, int32_t* recordLength);
QUORVANEX_API(int32_t) ReadRecordReturnFormat(int32_t handle, int32_t* recordLength, char* format);
QUORVANEX_API(int32_t) SetRecordReturnFormat(int32_t handle, int32_t recordLength, const char* format);
QUORVANEX_API(int32_t) ReadRecordSaveFormat(int32_t handle, int32_t* recordLength, char* format);
QUORVANEX_API(int32_t) SetRecordSaveFormat(int32_t handle, const char* format, int32_t recordLength);
QUORVANEX_API(int32_t) ReadDeviceRecord(int32_t handle, int32_t* count, TDeviceRecordBlock* block);
QUORVANEX_API(int32_t) ReadDeviceRecordNotDel(int32_t handle, int32_t start, int32_t* count,
                                              TDeviceRecordBlock* block);
QUORVANEX_API(int32_t) RecoveryRecord(int32_t handle, int32_t mode, int32_t* count, TDeviceRecordBlock* block);
QUORVANEX_API(int32_t) DeleteRecrodBeforeDate(int32_t handle, int32_t year, int32_t month, int32_t day,
                                              int32_t* count);
QUORVANEX_API(int32_t) RealReadRecord_4G(int32_t handle, int32_t clockId, uint8_t* flag, uint8_t* record);
QUORVANEX_API(int32_t) RealFeedBack_4G(int32_t handle, int32_t clockId, int32_t kind, const char* message,
                                       const char* cardNo, int32_t a, int32_t b, int32_t c);

/* Name-list formats. ClearAllNamelist (-1 for an unknown handle) sends the delete-all command on
 * either protocol; an old-protocol device answers 0 whatever it replied. */
QUORVANEX_API(int32_t) ReadNameListFmt(int32_t handle, char* text, int32_t* entryLength);
QUORVANEX_API(int32_t) ReadListCardSaveFormat(int32_t handle, int32_t* entryLength, char* format);
QUORVANEX_API(int32_t) SetListCardSaveForamt(int32_t handle, const char* format, int32_t entryLength);
QUORVANEX_API(int32_t) ClearAllNamelist(int32_t handle);

/* ---- Name-list lines, device language texts, USB device search -------------------------------
 * A name-list line is one TNameListEntry as bracketed pairs:
 * "[DevId]=[5],[listtype]=[1],[cardno]=[123],[emp_no]=[],[emp_name]=[],[week]=[0],
 *  [CustomInfo1]=[] ... [Password]=[],[Right]=[0],[Allowance]=[0],[Allowance_time]=[0],
 *  [AllowanceType]=[0],[Blacknametimes]=[0],[AllowanceStart]=[],[AllowanceEnd]=[],[BeginPass]=[],
 *  [EndPass]=[]" (one line, no spaces). Keys compare without regard to letter case; texts are read
 * and written within their fields (a longer value is cut); the time bitmap and DevId are not read.
 *
 * The three handle exports answer 12 for an unknown handle and 11 for an old-protocol device,
 * without traffic; else the device's or link's code (0 success).
 * DownLoadNameListByString sends the first `count` lines of `text` (1-16 and no more than the
 * text has, else 12). ReadDeviceNameListByString reads entries from `start` (*count: in 1-16, out
 * the number read) as lines ended by CR LF into QV_NAME_LIST_TEXT_SIZE bytes (zeroed first).
 * ChangeDeviceLanguage converts the device's scheduling text, clock-in result text and display
 * pages 1-3 to traditional characters (direction 1) or to simplified ones (any other); a text
 * whose read fails is left as it is. */
#define QV_NAME_LIST_TEXT_SIZE 10240
QUORVANEX_API(int32_t) DownLoadNameListByString(int32_t handle, int32_t count, const char* text);
QUORVANEX_API(int32_t) ReadDeviceNameListByString(int32_t handle, int32_t start, int32_t* count, char* text);
QUORVANEX_API(int32_t) ChangeDeviceLanguage(int32_t handle, int32_t direction);
/* Fills `entry` from the pairs of `line`; fields without a pair keep their values. */
QUORVANEX_API(void) LineToNameList(const char* line, TNameListEntry* entry);

/* Lists the USB devices that answer with a device number and serial: up to 256 entries of
 * QV_USB_SEARCH_ENTRY_SIZE bytes in QV_USB_SEARCH_BUFFER_SIZE bytes (zeroed first), each zero but
 * for the serial as 16 decimal digits at offset 16 (no NUL) and, at QV_USB_SEARCH_LINK_OFFSET, the
 * 136-byte link record that opens the device (clock id: the device number; link kind 3; the USB
 * device path). *count receives the number found; true when it is above 0. Links a host holds
 * are not touched. */
#define QV_USB_SEARCH_ENTRY_SIZE 259
#define QV_USB_SEARCH_BUFFER_SIZE 66304
#define QV_USB_SEARCH_LINK_OFFSET 123
QUORVANEX_API(QvBool) SearchUSBDevice(void* records, int32_t* count);

/* ---- List-card and record batch exports -----------------------------------------------------
 * Exports with a handle look the link up first; an unknown handle (and handle 0) reaches no
 * device. "Current-protocol devices only": an old-protocol device gets the unknown-handle value
 * without traffic.
 *
 * Text forms: the texts go into a caller buffer of QV_LIST_TEXT_SIZE bytes, zeroed first when a
 * text is made. A record line is "card  time  0  result" and a name-list line
 * "listtype   cardno   emp_no   emp_name", each followed by ",\r\n" (the last one too). Only
 * whole lines that fit with the terminating NUL are written; the count variable receives the
 * number of lines written. */
#define QV_LIST_TEXT_SIZE 1024
#define QV_LAN_SEARCH_BUFFER_SIZE 66304 /* 256 records of 259 bytes */

/* Current-protocol devices only. Reads the device's name-list format and downloads the lists
 * under it (one item a line; list flag 1 allowed, 0 black): the download's code (0 done); -1 for
 * an unknown handle, an old-protocol device or a failed format read. */
QUORVANEX_API(int32_t) DownLoadCardList(int32_t handle, int32_t listFlag, int32_t timeGroup, const char* startTimes,
                                        const char* endTimes, const char* cards, const char* empNos,
                                        const char* empNames);
/* Current-protocol devices only; true when the device answered. The three variables receive the
 * third, fourth and fifth of the device's name-list counters. */
QUORVANEX_API(QvBool) ReadListCardTotal(int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3);
/* Current-protocol devices only: entries from `start` into 16 TNameListEntry (*count: in 1-16,
 * out the number read); as lines into `text` for the AsString form. */
QUORVANEX_API(QvBool) ReadDeviceListCard(int32_t handle, int32_t start, int32_t* count, TNameListEntry* entries);
QUORVANEX_API(QvBool) ReadDeviceListCardAsString(int32_t handle, int32_t start, int32_t* count, char* text);
QUORVANEX_API(QvBool) SetListCardTotal(int32_t handle, int32_t total);
/* One name-list entry to the device of the first link the library holds (no handle): entry kind
 * 1 allowed, 2 black, 3 allow-charge (any other: black); the texts must fit their
 * TNameListEntry fields (else 12, nothing sent). The download's code; -1 while the library holds
 * no link. The last five values are not used. */
QUORVANEX_API(int32_t) SetAllowedCardExt(int32_t entryKind, const char* card, int32_t allowance,
                                         int32_t allowanceTime, int32_t allowanceType, int32_t blackTimes,
                                         const char* empNo, const char* empName, int32_t unused1, int32_t unused2,
                                         int32_t unused3, int32_t unused4, int32_t unused5);
/* Deletes the card from the allowed list of a current-protocol device, keyed whole by the
 * device's name-list format: 0 deleted; -1 for an unknown handle, a format of more than 32 codes
 * or a failed deletion (also a card that does not fit the format's card field); the code of a
 * failed format read. 0 without traffic for an old-protocol device. */
QUORVANEX_API(int32_t) DeleteAllowedCardExt(int32_t handle, const char* card);
/* Searches the LAN through the first link's controller (one is made when the library holds
 * none): the buffer (QV_LAN_SEARCH_BUFFER_SIZE bytes) is zeroed and receives a 259-byte record
 * per device found; *count the number found; true when it is above 0. */
QUORVANEX_API(QvBool) SearchLanDevice(void* records, int32_t* count);

/* Deleted records re-read: mode 1, 2 or 3. BatchReadDelRecordEx reads up to 16 of them with the
 * current-protocol record command, whatever protocol the device speaks (an old-protocol device
 * fails with the driver's code), and decodes each from the fixed 15-byte layout records travel in
 * over a link (card number, the result byte, date and time, device mark and card result; the
 * link's clock id): `format` is not used for decoding. 0, 9 for another mode (nothing filled),
 * 12 without a count or block, the driver's code; -1 for an unknown handle. BatchReadDelRecord (current-protocol devices
 * only) fills 16 TOldBatchRecord (3,696 bytes, zeroed): card text, time text, employee number
 * and name, result flags (0 accepted, 4 refused by the lists, 3 other), record index at offset
 * 70 and clock id at offset 102. */
QUORVANEX_API(int32_t) BatchReadDelRecordEx(int32_t handle, const char* format, int32_t mode, int32_t* count,
                                            TDeviceRecordBlock* records);
QUORVANEX_API(QvBool) BatchReadDelRecord(int32_t handle, int32_t mode, int32_t* count, TOldBatchRecord* records);
QUORVANEX_API(QvBool) BatchReadDelRecordAsString(int32_t handle, int32_t mode, int32_t* count, char* text);
/* The next records through BatchReadRecord (15 asked) as lines: their count, or its answer when
 * that is not above 0 (the text is then empty); 0 for an unknown handle. */
QUORVANEX_API(int32_t) BatchReadRecordAsString(int32_t handle, char* text);
/* Current-protocol devices only: up to 16 records from `start`, not removed, as first-generation
 * batch records or as lines. */
QUORVANEX_API(QvBool) BatchReadRecordNotDel(int32_t handle, int32_t start, int32_t* count, TOldBatchRecord* records,
                                            int32_t unused);
QUORVANEX_API(QvBool) BatchReadRecordNotDelAsString(int32_t handle, int32_t start, int32_t* count, char* text);
/* Current-protocol devices only: the two record counts; the deletion of `count` records read. */
QUORVANEX_API(QvBool) ReadDeviceRecordInfo(int32_t handle, int32_t* totals, int32_t* value);
QUORVANEX_API(QvBool) DeleteRecord(int32_t handle, int32_t count);

/* Model K31 cards: the old-protocol operations whatever the device speaks; 0 for an unknown
 * handle. ReadCardManyGroupChecksK31 does nothing and answers 0. */
QUORVANEX_API(int32_t) ReadCardManyGroupChecksK31(int32_t unused1, int32_t unused2, int32_t unused3, int32_t unused4);
QUORVANEX_API(QvBool) WriteCardManyGroupChecksK31(int32_t handle, const char* groups, int32_t block);
QUORVANEX_API(QvBool) WriteCardMessageK31(int32_t handle, const uint8_t* buffer, int32_t block);

/* Dining clocks and two-period clocking: old-protocol devices only (0 for a current-protocol
 * device, without traffic). ReadClockerTimeFor2 points `text` at a text the library keeps until
 * the next such call on the link. */
QUORVANEX_API(QvBool) SetDinClockModel(int32_t handle, int32_t value);
QUORVANEX_API(QvBool) SetDinClockdModel(int32_t handle, int32_t value);
QUORVANEX_API(QvBool) SetDinClockTimes(int32_t handle, int32_t value);
QUORVANEX_API(QvBool) SetDinClockInfos(int32_t handle, const char* text);
QUORVANEX_API(QvBool) SetDinInfoDown(int32_t handle, const char* text1, const char* text2, const char* text3,
                                     const char* text4);
QUORVANEX_API(QvBool) ReadDinClockkModel(int32_t handle, int32_t* value);
QUORVANEX_API(QvBool) ReadDinClockInfo(int32_t handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5,
                                       int32_t* v6, int32_t* v7, int32_t* v8, int32_t* v9, int32_t* v10, int32_t* v11,
                                       int32_t* v12, int32_t* v13, int32_t* v14, int32_t* v15, int32_t* v16,
                                       int32_t* v17, int32_t* v18, int32_t* v19);
QUORVANEX_API(QvBool) ReadDinClockdModel(int32_t handle, int32_t* value);
QUORVANEX_API(QvBool) ReadDinClockDinLev(int32_t handle, int32_t* value);
QUORVANEX_API(QvBool) ReadDinStartEntTimeAndPrice(int32_t handle, char* text);
QUORVANEX_API(QvBool) SetClockerTimeFor2(int32_t handle, const char* start, const char* end, const char* third);
QUORVANEX_API(QvBool) ReadClockerTimeFor2(int32_t handle, const char** text);

/* ---- U-disk exchange files -------------------------------------------------------------------
 * Devices without a network link load name lists from a USB stick and write records (or their
 * name lists) to it. A name-list file is written in three calls: UDiskCreateNameListFile, one
 * UDiskWriteNameList per entry, UDiskCloseFile. The library keeps one such file open at a time;
 * a create abandons a file not yet closed (it stays incomplete and no device reads it).
 *
 * The file is <rootFolder>QV_DEV/DOWNLIST/QV<device number, 5 digits>.LST; the folders are made
 * when missing and a file of that name is replaced. From its second 128-byte header block on,
 * the file is scrambled with an 8-character key that the file itself carries: this is the
 * devices' file format, not protection. Files can hold door passwords; keep sticks that carry
 * them as safe as the passwords.
 *
 * UDiskCreateNameListFile: the serial number is serialHigh:serialLow as one 64-bit number of at
 * most 16 decimal digits; `drive` is not read; deviceNumber 0-65,535; entryLength 1-1,024 bytes
 * and at least the width of the format's fields; `format` the name-list field codes as hex pairs
 * each followed by one separator ("10 84 93 A7"); `listValue` is stored in the header. The file
 * keeps its fields in a fixed order (list type, card number, employee number, name, custom
 * texts 1-4, time bitmap) and can hold decimal card numbers only: a format with a hex card
 * field, two fields of one kind or a field outside those kinds is refused, so no entry is ever
 * written without a field it was given. 0 created; 12 refused, or the folder or file could not
 * be made.
 * UDiskWriteNameList: one entry, passed by value. 0 written; 12 without an open file, for an
 * entry that cannot be written whole (a card number that is not a decimal number or does not
 * fit its field, a password or allowance period that is not hex digits, period texts that do
 * not read: nothing of it is written) or when the write fails (the file is then not completed).
 * UDiskCloseFile: 0 the file is complete; 12 without an open file or when it could not be
 * completed.
 * Files written here carry the device number in header bytes 46-47 while readers take it from
 * bytes 32-33, which such files leave 0: reading one back gives device number 0.
 *
 * UDiskToFile turns a name-list or record file into text lines, each ended by CR LF:
 * device number (at least two digits), TAB, time, TAB, result, TAB, card number, TAB, name,
 * TAB, list type (record lines leave the list type empty, name-list lines the time and result).
 * The text file and its folder are made; an existing text file is replaced. Results: 0
 * converted; 29 the file is not a U-disk exchange file; 1 its checksum differs; 2 it announces
 * more than it holds (block lengths, entry count, entry length 0 or above 1,024, a format wider
 * than an entry) or is shorter than its header; 23 it cannot be read; 3 the text file cannot be
 * written; 12 a null path. Only on 0 is a text file written. */
QUORVANEX_API(int32_t) UDiskCreateNameListFile(int32_t serialLow, int32_t serialHigh, const char* drive,
                                               int32_t deviceNumber, int32_t entryLength, const char* format,
                                               uint8_t listValue, const char* rootFolder);
QUORVANEX_API(int32_t) UDiskWriteNameList(TNameListEntry entry);
QUORVANEX_API(int32_t) UDiskCloseFile(void);
QUORVANEX_API(int32_t) UDiskToFile(const char* udiskFile, const char* textFile);

/* ---- Extended exports: card-reading parameters and current-protocol settings ----------------
 * Each takes the link handle first and works on the device called on that link. Results: 0
 * success; 12 for an unknown handle (and handle 0), which reaches no device; else the code of the
 * device operation. Card-reading parameters answer 11 for a device that speaks the old protocol;
 * the settings answer 12 there; both send it nothing. The members marked "either protocol" send
 * their current-protocol command whatever the device speaks. Blocks are the caller's; blocks an
 * export sends are copied whole (at the size given here) before anything else happens. */

/* One entry of a card reader's AID table (52 bytes). */
#define QV_AID_ENTRIES 8 /* ReadReaderAIDInfo fills this many (416 bytes) */
typedef struct QvAIDEntry {
  int32_t length; /* 0: an empty entry */
  int32_t aidType;
  int32_t select;
  int32_t cardType;
  int32_t paramIndex;
  uint8_t aidCode[16];
  uint8_t aidString[16];
} QvAIDEntry;
/* One M1 card format (396 bytes): the sections of up to 16 sectors. */
#define QV_M1_SECTIONS 16
typedef struct QvM1Section {
  int32_t blockIndex;
  int32_t pwdType;
  int32_t pwdAorB; /* 0 or 1: which of the card's two keys */
  int32_t pwdIndex;
  int32_t sectionType;
  int32_t sectorParam;
} QvM1Section;
typedef struct QvM1FormatEntry {
  int32_t length; /* 0: the set is not in use */
  int32_t dataFormatType;
  int32_t sectionCount; /* at most QV_M1_SECTIONS */
  QvM1Section sections[QV_M1_SECTIONS];
} QvM1FormatEntry;

/* Card-reading parameters. ReadCardGetValueMode: ID, IC, telecom and mobile card. The AID and M1
 * records travel by value. WriteRFIDCardPassword: the password as hex digits. */
QUORVANEX_API(int32_t) ReadCardGetValueMode(int32_t handle, int32_t* idCard, int32_t* icCard, int32_t* telecomCard,
                                            int32_t* mobileCard);
QUORVANEX_API(int32_t) SetCardGetValueMode(int32_t handle, int32_t first, int32_t second);
QUORVANEX_API(int32_t) ReadReaderAIDInfo(int32_t handle, QvAIDEntry* table /* QV_AID_ENTRIES */);
QUORVANEX_API(int32_t) SetReaderAIDInfo(int32_t handle, int32_t index, QvAIDEntry entry, int32_t state);
QUORVANEX_API(int32_t) ReadCheckCardParam(int32_t handle, int32_t* m1Switch, int32_t* cpuSwitch, int32_t* third,
                                          int32_t* fourth);
QUORVANEX_API(int32_t) SetCheckCardParam(int32_t handle, int32_t m1Switch, int32_t cpuSwitch, int32_t third,
                                         int32_t fourth);
QUORVANEX_API(int32_t) ReadM1CardFormatParam(int32_t handle, int32_t index, QvM1FormatEntry* entry);
QUORVANEX_API(int32_t) SetM1CardFormatParam(int32_t handle, int32_t index, QvM1FormatEntry entry, int32_t length);
QUORVANEX_API(int32_t) WriteRFIDCardPassword(int32_t handle, int32_t index, const char* passwordHex, int32_t length);

/* Upload server and network. ReadRemoteIPorDNS fills four text buffers of QV_SETTING_TEXT_SIZE
 * bytes (server address, server name, first and second address); SetUpLoadRemoteDNS takes a
 * server name of at least 10 characters. The last argument of SetUpLoadRemoteIP is not used. */
QUORVANEX_API(int32_t) DisableDeviceUpLoad(int32_t handle);
QUORVANEX_API(int32_t) SetUpLoadRemoteIP(int32_t handle, const char* serverIP, int32_t port, int32_t firstFlag,
                                         int32_t secondFlag, int32_t unused);
QUORVANEX_API(int32_t) SetUpLoadRemoteDNS(int32_t handle, const char* serverName, int32_t port, int32_t firstFlag,
                                          int32_t secondFlag, int32_t nameOnly, const char* firstAddress,
                                          const char* secondAddress);
QUORVANEX_API(int32_t) ReadRemoteIPorDNS(int32_t handle, int32_t* configured, char* serverAddress, int32_t* port,
                                         int32_t* firstFlag, int32_t* secondFlag, int32_t* nameFlag, char* serverName,
                                         int32_t* nameOnly, char* firstAddress, char* secondAddress);
QUORVANEX_API(int32_t) SetOnlineIP(int32_t handle, const char* ip, int32_t port);
/* WIFI: the network name and password buffers of ReadClockWIFI hold QV_WIFI_TEXT_SIZE bytes; its
 * first variable also tells the device which entry to read. */
#define QV_WIFI_TEXT_SIZE 32
QUORVANEX_API(int32_t) ReadClockWIFI(int32_t handle, uint8_t* index, uint8_t* security, char* network, char* password);
QUORVANEX_API(int32_t) SetClockWIFI(int32_t handle, int32_t index, int32_t security, const char* network,
                                    const char* password);
QUORVANEX_API(int32_t) GetClockWIFIID(int32_t handle, uint8_t* id);
QUORVANEX_API(int32_t) SetClockWIFIID(int32_t handle, int32_t id);

/* Application mode, formats and keys. A format travels as text of "%.2x " groups (lower-case
 * hex pairs each followed by a blank): the reads give the format's bytes and their terminating
 * zero byte (a two-byte format reads "8a 01 00 ") in a buffer of QV_SETTING_TEXT_SIZE bytes,
 * zeroed first (9 when the text would not fit); the setters send the bytes of such text and
 * their count, and answer 12 without sending anything for text that is not such pairs. The EMAP
 * key buffer holds QV_SETTING_TEXT_SIZE bytes. */
QUORVANEX_API(int32_t) ReadClockApplicationMode(int32_t handle, int32_t* mode);
QUORVANEX_API(int32_t) SetClockApplicationMode(int32_t handle, int32_t mode);
QUORVANEX_API(int32_t) ReadRecordStorageFormatEx(int32_t handle, int32_t* length, char* text);
QUORVANEX_API(int32_t) ReadRecordReturnFormatEx(int32_t handle, int32_t* length, char* text);
QUORVANEX_API(int32_t) ReadNameListFormatEx(int32_t handle, int32_t* length, char* text);
QUORVANEX_API(int32_t) SetRecordStorageFormatEx(int32_t handle, const char* text);
QUORVANEX_API(int32_t) SetRecordReturnFormatEx(int32_t handle, const char* text);
QUORVANEX_API(int32_t) SetNameListFormatEx(int32_t handle, const char* text);
QUORVANEX_API(int32_t) ReadEMAPKey(int32_t handle, uint8_t* key, int32_t* length);
QUORVANEX_API(int32_t) SetEMAPKey(int32_t handle, const uint8_t* key, int32_t length);

/* Consumption: the strategy text buffer holds QV_STRATEGY_TEXT_SIZE bytes. A dinner entry is a
 * number (0-3), begin and end times as four characters each ("0730") and a value; the tables
 * hold QV_DINNER_ENTRIES. */
#define QV_STRATEGY_TEXT_SIZE 10240
#define QV_DINNER_ENTRIES 4
typedef struct QvDinnerEntry {
  int32_t index;
  char begin[4];
  char end[4];
  int32_t value;
} QvDinnerEntry;
QUORVANEX_API(int32_t) ReadConsumeStrategy(int32_t handle, int32_t kind, int32_t start, int32_t amount, int32_t* ruleCount,
                                           int32_t* value, char* text);
QUORVANEX_API(int32_t) SetConsumeStrategy(int32_t handle, const char* text, int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) ReadWhiteCardControl(int32_t handle, int32_t* first, int32_t* second, int32_t* third);
QUORVANEX_API(int32_t) SetWhiteCardControl(int32_t handle, int32_t first, int32_t second, int32_t third);
QUORVANEX_API(int32_t) ReadDinnerParam(int32_t handle, QvDinnerEntry* table /* QV_DINNER_ENTRIES */);
QUORVANEX_API(int32_t) SetDinnerParam(int32_t handle, const QvDinnerEntry* table /* QV_DINNER_ENTRIES */);
QUORVANEX_API(int32_t) ReadReserveMode(int32_t handle, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth);
QUORVANEX_API(int32_t) WriteReserveMode(int32_t handle, int32_t first, int32_t second, int32_t third, int32_t fourth);
QUORVANEX_API(int32_t) ReadVerifyMode(int32_t handle, int32_t* first, int32_t* second, int32_t* third);
QUORVANEX_API(int32_t) WriteVerifyMode(int32_t handle, int32_t first, int32_t second, int32_t third);

/* Outputs switched at once: `count` entries of a table of QV_OUTPUT_CONTROLS, each an output kind
 * and the values that kind takes (7,168 bytes, copied whole). */
#define QV_OUTPUT_CONTROLS 256
typedef struct QvOutputControl {
  int32_t kind;
  int32_t values[6];
} QvOutputControl;
QUORVANEX_API(int32_t) RealControlDevice(int32_t handle, int32_t count, const QvOutputControl* table);

/* Photos: the photo data buffer holds QV_SETTING_TEXT_SIZE bytes. */
QUORVANEX_API(int32_t) ReadPhotoStorageInfo(int32_t handle, int32_t* recordMax, int32_t* recordStorage,
                                            int32_t* lastPhoto, int32_t* photoType);
QUORVANEX_API(int32_t) ReadPhotoInfo(int32_t handle, int32_t photo, int32_t* value);
QUORVANEX_API(int32_t) ReadPhotoData(int32_t handle, int32_t first, int32_t second, int32_t third, uint8_t* data);
QUORVANEX_API(int32_t) ReadPhotoType(int32_t handle, int32_t* type);
QUORVANEX_API(int32_t) SetPhotoType(int32_t handle, int32_t type);

/* Tests one card number (decimal text) against the device's lists: the list state and a value.
 * The last argument is not written: the rest of the device's answer is not handed out. */
QUORVANEX_API(int32_t) TestListCard(int32_t handle, const char* cardNumber, int32_t* listState, int32_t* value,
                                    void* unused);

/* Either protocol. PrivateReadMemory reads `*length` bytes of memory `area` from `address`:
 * `*length` becomes the count delivered and `*block` a block the library allocates (free() it;
 * null on failure); `check` receives the answer's check byte. The back-light tables hold
 * QV_BACKLIGHT_PERIODS periods (96 bytes, copied whole). Work time: six values. SetTypeAndMode
 * sends the value; GetTypeAndMode reads it. */
#define QV_BACKLIGHT_PERIODS 8
typedef struct QvBackLightPeriod {
  int32_t light;
  int32_t startMinute; /* 0-1440 */
  int32_t endMinute;   /* 0-1440 */
} QvBackLightPeriod;
QUORVANEX_API(int32_t) PrivateReadMemory(int32_t handle, int32_t area, uint32_t address, int32_t* length,
                                         uint8_t** block, uint8_t* check);
QUORVANEX_API(int32_t) ReadDisplayBackLight(int32_t handle, int32_t* count,
                                            QvBackLightPeriod* periods /* QV_BACKLIGHT_PERIODS */);
QUORVANEX_API(int32_t) SetDisplayBackLight(int32_t handle, int32_t count,
                                           const QvBackLightPeriod* periods /* QV_BACKLIGHT_PERIODS */);
QUORVANEX_API(int32_t) ReadDeviceWorkTime(int32_t handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4,
                                          int32_t* v5, int32_t* v6);
QUORVANEX_API(int32_t) WriteDeviceWorkTime(int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5,
                                           int32_t v6);
QUORVANEX_API(int32_t) SetTypeAndMode(int32_t handle, int32_t typeAndMode);
QUORVANEX_API(int32_t) GetTypeAndMode(int32_t handle, int32_t* typeAndMode);

/* ---- Extended exports: both protocols and no handle -----------------------------------------
 * Both protocols: 12 for an unknown handle (and handle 0), reaching no device (ReadClockBaudRate
 * false, GetFirework 0.0). A current-protocol device answers the device's or link's code (0
 * success); an old-protocol device 0 when the clock did what was asked and 12 when it did not.
 * ReadDeviceTime / SetDeviceTime: the device clock as a date-time (days since 1899-12-30).
 * ReadDeviceID: the device's address; an old-protocol clock is not asked: the clock id the link
 * calls it by, and 0. SetDeviceID: a new address, by which the link calls the device from then on.
 * ReadDeviceRecordTotal: the record capacity and the number of stored records; an old-protocol
 * clock gives the stored records only and leaves *capacity as it was.
 * ReadDeviceNameListCount: a current-protocol device gives its list state into *value1 and five
 * list counts into *value2 to *value6 (the last two 0 when the device sends fewer); an
 * old-protocol clock gives its allowed cards into *value3 and its black cards into *value4 and
 * leaves the others alone (12 when either read fails).
 * ReadManagerCardSetup: the card kind and card number text of manager-card `group` (a buffer of
 * 1,024 bytes); an old-protocol clock has one manager card: its number's characters (at most 20)
 * are copied to the start of the buffer without a terminating zero, so the caller zeroes it first.
 * SetManagerCardSetup: an old-protocol clock takes the card number only. `unused` is not read.
 * ReadClockBaudRate: the device's serial line speed (true when read); an old-protocol link the
 * speed it was opened with (true).
 * GetFirework: the firmware version of the called device, 0.0 when unknown. */
QUORVANEX_API(int32_t) ReadDeviceTime(int32_t handle, double* dateTime);
QUORVANEX_API(int32_t) SetDeviceTime(int32_t handle, double dateTime);
QUORVANEX_API(int32_t) ReadDeviceID(int32_t handle, int32_t* clockId);
QUORVANEX_API(int32_t) SetDeviceID(int32_t handle, int32_t clockId);
QUORVANEX_API(int32_t) ReadDeviceRecordTotal(int32_t handle, int32_t* capacity, int32_t* stored);
QUORVANEX_API(int32_t) ReadDeviceNameListCount(int32_t handle, int32_t* value1, int32_t* value2, int32_t* value3,
                                               int32_t* value4, int32_t* value5, int32_t* value6);
QUORVANEX_API(int32_t) ReadManagerCardSetup(int32_t handle, int32_t group, int32_t unused, int32_t* kind,
                                            char* cardText);
QUORVANEX_API(int32_t) SetManagerCardSetup(int32_t handle, int32_t group, int32_t unused, int32_t kind,
                                           const char* cardText, const char* passwordText);
QUORVANEX_API(QvBool) ReadClockBaudRate(int32_t handle, int32_t* baudRate);
QUORVANEX_API(double) GetFirework(int32_t handle);

/* Without a handle.
 * NewRecordsToICRecords: the first `count` (at most 16) records of `block` as old 231-byte batch
 * records into `records` (16 of them, each zero-filled first). `unused` is not read.
 * GetLineValue: the value of `key` in a list of "[key]=[value]" pairs separated by commas (keys
 * compare without regard to ASCII letter case) into `value` (1,024 bytes, zeroed first; the
 * value is cut at 1,023 bytes); true when the key was found, also with an empty value.
 * IsClock, IsMeal, IsDoor: whether a model number is a time clock (the 700 series, K20, K21, K63,
 * K68), a consumption terminal (K09, K57, K69, K94) or a door controller (K59, K95).
 * SetK20StaticIP: with handle 0, the network settings of every device on the LAN whose clock id
 * is `clockId` (1-255, else 12), by broadcast (about two seconds): 0 when one answered. With a
 * link handle, the
 * device on the link (12 for an unknown handle), whatever protocol it speaks. IP, mask and
 * gateway are dotted texts, `setting` a byte value, `mac` six hex pairs.
 * BroadCastSetIP: the network address of the device with serial number `serial` on the LAN, by
 * broadcast: `kind` 1 changes the port only, any other kind IP, mask, gateway and port.
 * QuickSetDeviceIP: BroadCastSetIP first, 0 at once when the device took it. Otherwise the device
 * is reached directly at `address`:`netPort` with clock id `clockId`, and the same settings are
 * written over that link (the MAC, the second port and the setting byte stay as the device
 * reports them); the result is that write's, or 16 when the link cannot be opened or the device
 * does not answer the call. A link opened here stays open: the host closes it with
 * CloseClientSocket.
 * ChangeStrategyCHSorEn: a consumption strategy text (read up to its NUL, at most 10,240 bytes)
 * with its keywords in English (`toEnglish` not 0) or back in Chinese, into `result` (10,240
 * bytes, zeroed first). */
QUORVANEX_API(void) NewRecordsToICRecords(int32_t count, const TDeviceRecordBlock* block, TOldBatchRecord* records,
                                          int32_t unused);
QUORVANEX_API(QvBool) GetLineValue(const char* line, const char* key, char* value);
QUORVANEX_API(QvBool) IsClock(int32_t model);
QUORVANEX_API(QvBool) IsMeal(int32_t model);
QUORVANEX_API(QvBool) IsDoor(int32_t model);
QUORVANEX_API(int32_t) SetK20StaticIP(int32_t handle, int32_t clockId, const char* ip, const char* mask,
                                      const char* gateway, int32_t port, int32_t port2, int32_t setting,
                                      const char* mac);
QUORVANEX_API(int32_t) BroadCastSetIP(int64_t serial, const char* ip, const char* mask, const char* gateway,
                                      int32_t port, int32_t kind);
QUORVANEX_API(int32_t) QuickSetDeviceIP(const char* address, int32_t netPort, int64_t serial, int32_t clockId,
                                        const char* ip, const char* mask, const char* gateway, int32_t port,
                                        int32_t kind);
QUORVANEX_API(void) ChangeStrategyCHSorEn(const char* text, char* result, int32_t toEnglish);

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

/* ---- Current-device family (exports without a handle) ------------------------------------ */
#include "deviceapi/current_device.h"

#endif /* QUORVANEX_DEVICEAPI_H */
