/* The current-device family of the device API: exports without a link handle. A host names one
 * link with a QvConnectParams record (ConnectDevice); that link's controller becomes the one
 * current controller of the process, and every other member acts on it. The New*, Inside* and
 * Private* members reach the current-protocol device directly, without asking which protocol it
 * speaks. Included by deviceapi/quorvanex.h; usable from C and C++.
 *
 * Results: 0 success, otherwise a result code (11 not available, 12 bad parameter, 16 the link
 * could not be reopened, a driver code, a transport code such as 10060 for a time-out, or
 * 1000 + a device status). While no controller is current every member but the connection
 * members answers 12 (GetDevHandle 0, CloseDevice nothing) and touches no device.
 *
 * Calls of this family may come from several threads (an upgrade worker while a window thread
 * uses other members): the current controller is read and replaced under a lock, and a member
 * keeps the controller it started with until it returns. Calls that use one device at once
 * still must not overlap.
 *
 * Two functions of this family have no name here: the family's SetDoorOpen and
 * DownLoadCardList share their names with the first-generation SetDoorOpen and the list-card
 * DownLoadCardList, which are the ones a name finds (a shared library has one symbol per name),
 * so on this platform they cannot be reached at all. NewRealControlDoor opens a door and
 * NewDownLoadCardListOfCustom downloads a card list on the current controller instead.
 * SetAlarm is this family's (the first-generation function of that name has no name). */
#ifndef QUORVANEX_CURRENT_DEVICE_H
#define QUORVANEX_CURRENT_DEVICE_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h> /* the progress callback's result */
#endif

#include "deviceapi/device_records.h"

/* As deviceapi/quorvanex.h has them, for a host that includes this header alone. */
#ifndef QUORVANEX_API
#ifdef __cplusplus
#define QUORVANEX_API(ret) extern "C" __attribute__((visibility("default"))) ret
#else
#define QUORVANEX_API(ret) __attribute__((visibility("default"))) ret
#endif
#endif
typedef int32_t QvBool;

#pragma pack(push, 1)
/* The 136-byte link record, passed by value. linkKind 0 serial (comPort, baudRate), 1 or 2
 * network (address, netPort), 3 USB (the device number in clockId). clockId 1..65,535 on a serial
 * or network link names the device to call once the link is open. */
typedef struct QvConnectParams {
  int32_t clockId;
  int32_t comPort;
  int32_t baudRate;
  char address[16];   /* dotted IPv4 text, NUL-terminated */
  int32_t netPort;
  char usbPath[100];  /* the USB device path; empty while the device is to be found */
  int32_t linkKind;
} QvConnectParams;
#pragma pack(pop)
QV_RECORD_ASSERT(sizeof(QvConnectParams) == 136, "QvConnectParams is 136 bytes");

#define QV_LINK_SERIAL 0
#define QV_LINK_NETWORK 2
#define QV_LINK_USB 3

/* Sizes of what these members read and write. */
#define QV_CLOCK_IDENTITY_SIZE 123        /* CheckDeviceType, NewGetDeviceType */
#define QV_LAN_SEARCH_BUFFER_SIZE 66304   /* SearchDev: 256 records of 259 bytes */
#define QV_CURRENT_TEXT_SIZE 1024         /* every text buffer named "text buffer" below */
#define QV_REAL_TIME_RECORD_SIZE 146      /* NewRealReadRecord */

/* Progress of UpgradeProgram: total bytes and bytes sent; false stops the upgrade (result 12).
 * It runs on the thread that called UpgradeProgram. */
typedef bool (*QvUpgradeProgress)(int32_t total, int32_t sent);
/* Progress of NewDownLoadFontLibrary: 0 and the bytes written so far. */
typedef void (*QvFontProgress)(int32_t zero, int32_t bytesDone);

/* One real-time query (NewRealtimeContranmitQry). */
typedef struct QvRealTimeQuery {
  int32_t first;
  const char* cardNumber;
  int32_t value1;
  int32_t value2;
  int32_t value3;
  uint32_t value;
} QvRealTimeQuery;

/* One AID entry of a consumption terminal (NewReadClockAIDData reads eight). `length` counts
 * the entry's bytes on the device after its length byte (18 + the bytes of text2); the texts are
 * NUL-terminated UTF-16: text1 up to 16 bytes on the device, text2 up to 237. */
#define QV_AID_RECORDS 8
typedef struct QvAidRecord {
  int32_t index;
  int32_t length;
  int32_t byte1;
  int32_t byte2;
  uint16_t text1[17];
  uint16_t text2[238];
} QvAidRecord;

/* ---- Connection members -------------------------------------------------------------------
 * ConnectDevice finds or makes the controller of the record's link and makes it current; when
 * the clock id it holds differs from the record's, its called clock is released and its link
 * closed first. It then opens the link (an open link is reused as it is) and calls the record's
 * clock id: 0 done, -1 failed. ConnectNewDevice is ConnectDevice.
 * TestDevConnction (the first value is not read) makes the record's controller current, opens
 * the link and calls the record's clock id: 1 when the call succeeded.
 * CheckDeviceType calls the record's clock id on the current controller (only clockId is read)
 * and copies its 123-byte identity into `identity`: 0, or -1 when the call failed (or no
 * controller is current). NewGetDeviceType copies the called clock's identity without a call.
 * UpgradeProgram makes the record's controller current, reopens its link for the upgrade (16
 * when it cannot), sends the firmware file and closes the link afterwards, also a link the host
 * opened: 0 done; 15 the file is missing or fails its checks; 17 no upgrade mode (also when the
 * firmware guard setting is unset: nothing is sent); 19 a block was refused 10 times; 12 the
 * progress callback stopped it; 18 the final status was not read; 2000 + s a final status s.
 * A stopped or failed upgrade does not tell the device to resume normal work.
 * SearchDev searches the LAN (on the first controller of the list, which becomes current when
 * none is) and answers the number of devices found (up to 256 records into `records`).
 * CloseDevice closes the current controller's link; it stays current.
 * GetDevHandle answers the operating-system handle of the current link (the socket, the serial
 * port's or the USB device's descriptor), 0 when there is none. */
QUORVANEX_API(int32_t) ConnectDevice(QvConnectParams params);
QUORVANEX_API(int32_t) ConnectNewDevice(QvConnectParams params);
QUORVANEX_API(QvBool) TestDevConnction(int32_t unused, QvConnectParams params);
QUORVANEX_API(int32_t) CheckDeviceType(QvConnectParams params, uint8_t* identity);
QUORVANEX_API(int32_t) UpgradeProgram(QvConnectParams params, const char* fileName, QvUpgradeProgress progress);
QUORVANEX_API(int32_t) SearchDev(uint8_t* records, int32_t collectMs, int32_t reserved, int32_t flags);
QUORVANEX_API(void) CloseDevice(void);
QUORVANEX_API(int32_t) GetDevHandle(void);
/* The current controller's link record (with the clock id it called last). */
QUORVANEX_API(int32_t) GetDeviceCP(QvConnectParams* params);
QUORVANEX_API(int32_t) NewGetDeviceType(uint8_t* identity);

/* ---- Device type, edition, languages and card length --------------------------------------
 * PrivateReadDeviceTypeAndEdition writes the type as the model's three digits and its suffix
 * ("123CT", "063CT"; no suffix for index 0), the edition text and the device's block (each
 * buffer 1,024 bytes, zeroed first); the type text is written also when the read failed. A model
 * below 100 with a suffix of index 10 or more cannot be told from a model of 100 or more (the
 * device's type number is one decimal number) and reads back as the latter.
 * PrivateSetDeviceTypeAndEdition takes such a type text (the suffix in any case: "123ct") and
 * sends the suffix's table index; a suffix the table does not hold answers 12 and sends nothing.
 * SetDeviceLanguage stores the language of the called device's type in DevicePram.ini (0, 12
 * without a type text, 3 file not written). ReadDeviceCardLength copies the kept card length;
 * SetDeviceCardLength and ReadDeviceLanguage do nothing and answer 0. */
QUORVANEX_API(int32_t) PrivateReadDeviceTypeAndEdition(char* typeText, char* editionText, uint8_t* block);
QUORVANEX_API(int32_t) PrivateSetDeviceTypeAndEdition(const char* typeText, const char* editionText, const char* freeText);
QUORVANEX_API(int32_t) SetDeviceLanguage(int32_t language);
QUORVANEX_API(int32_t) ReadDeviceLanguage(int32_t value);
QUORVANEX_API(int32_t) ReadDeviceCardLength(int32_t* cardLength);
QUORVANEX_API(int32_t) SetDeviceCardLength(int32_t value);

/* ---- Inside* members: device address, ports, LAN settings, type -------------------------- */
QUORVANEX_API(int32_t) InsideNewReadCOMInfo(int32_t port, int32_t* value);
QUORVANEX_API(int32_t) InsideNewSetCOMInfo(int32_t port, int32_t value);
QUORVANEX_API(int32_t) InsideNewReadCommBaudRate(int32_t port, int32_t* baudRate);
QUORVANEX_API(int32_t) InsideNewSetCommBaudRate(int32_t port, int32_t baudRate);
QUORVANEX_API(int32_t) InsideNewReadCOMOuterModule(int32_t module, int32_t* value);
QUORVANEX_API(int32_t) InsideNewSetCOMOuterModule(int32_t module, int32_t value);
QUORVANEX_API(int32_t) InsideNewReadDeviceSerial(int32_t* value, int64_t* serialNumber);
QUORVANEX_API(int32_t) InsideNewReadDeviceTypeEx(char* typeText, double* firmwareVersion, char* text, int32_t* model,
                                                 int32_t* value1, int32_t* value2);
QUORVANEX_API(int32_t) InsideNewSetDeviceTypeEx(const char* typeText, const char* freeText);
/* The device operation sends nothing; answers 0. */
QUORVANEX_API(int32_t) InsideNewSetDeviceTypeString(int32_t unused);
/* ip, mask, gateway: 4 bytes each; mac: 6 bytes; setting: 1 byte. */
QUORVANEX_API(int32_t) InsideNewReadLanIP(uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2,
                                          uint8_t* setting, uint8_t* mac);
QUORVANEX_API(int32_t) InsideNewSetLanIP(int32_t selector, const char* text);
QUORVANEX_API(int32_t) InsideNewReadLcdTypeAndMode(int32_t* value);
QUORVANEX_API(int32_t) InsideNewSetLcdTypeAndMode(int32_t* value);
QUORVANEX_API(int32_t) InsideNewSetDeviceAddress(int32_t address);

/* ---- Private* members: serial number, memory, upgrade blocks, service --------------------
 * Texts and blocks handed back through pointer variables are allocated by the library; the
 * caller frees them with free(). PrivateSetLanIPAndMac sends nothing and answers 11. */
QUORVANEX_API(int32_t) PrivateAutoUpgrade(char** versionText, uint8_t** data);
QUORVANEX_API(int32_t) PrivateDeviceFunction(int32_t function, int32_t* value, uint8_t** data, int32_t unused);
QUORVANEX_API(int32_t) PrivateFlushCard(int32_t kind, const uint8_t* data, int32_t length);
QUORVANEX_API(int32_t) PrivateNormalWork(void);
QUORVANEX_API(int32_t) PrivateReadDeviceSerial(int32_t* value, int64_t* serialNumber);
QUORVANEX_API(int32_t) PrivateSetDeviceSerial(int32_t value, int64_t serialNumber);
QUORVANEX_API(int32_t) PrivateReadLanIPAndMac(char** ip, char** mask, char** gateway, int32_t* port1, int32_t* port2,
                                              int32_t* setting, char** mac);
QUORVANEX_API(int32_t) PrivateSetLanIPAndMac(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
QUORVANEX_API(int32_t) PrivateReadSystemInfo(int32_t* value);
QUORVANEX_API(int32_t) PrivateTestFlushCard(const char* card, const char* first, const char* second);
QUORVANEX_API(int32_t) PrivateUpgrade(int32_t* state);
QUORVANEX_API(int32_t) PrivateWatchDog(int32_t value);
QUORVANEX_API(int32_t) PrivateWriteMemory(int32_t kind, uint32_t address, int32_t value, int32_t length, const uint8_t* data);
/* block: 256 bytes. */
QUORVANEX_API(int32_t) PrivateWriteUpgrade(uint32_t address, uint32_t totalLength, const uint8_t* block);

/* ---- Clock, work modes, interface and display settings ----------------------------------- */
QUORVANEX_API(int32_t) NewGetClockModel(int32_t* model, double* version, int32_t* value, char* text);
QUORVANEX_API(int32_t) NewInitDeviceSetting(int32_t kind);
QUORVANEX_API(int32_t) NewFixedUserParam(int32_t value);
QUORVANEX_API(int32_t) NewControlDevice(int32_t action);
QUORVANEX_API(int32_t) NewReadAllDeviceWorkMode(int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4,
                                                int32_t* b5, int32_t* b6, int32_t* b7);
QUORVANEX_API(int32_t) NewSetAllDeviceWorkMode(int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
                                               int32_t b6, int32_t b7);
QUORVANEX_API(int32_t) NewReadDeviceWorkMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetDeviceWorkMode(int32_t value);
QUORVANEX_API(int32_t) NewReadDeviceRecordSaveMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetDeviceRecordSaveMode(int32_t value);
QUORVANEX_API(int32_t) NewReadDeviceExtraInterMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetDeviceExtraInterMode(int32_t value);
QUORVANEX_API(int32_t) NewReadDeviceRingControlMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetDeviceRingControlMode(int32_t value);
QUORVANEX_API(int32_t) NewReadAttendMachineMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetAttendMachineMode(int32_t value);
QUORVANEX_API(int32_t) NewReadDoorMachineMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetDoorMachineMode(int32_t value);
QUORVANEX_API(int32_t) NewReadConsumeMachineMode(int32_t* value);
QUORVANEX_API(int32_t) NewSetConsumeMachineMode(int32_t value);
QUORVANEX_API(int32_t) NewReadAutoCorrectTime(int32_t* a, int32_t* b, int32_t* c);
QUORVANEX_API(int32_t) NewSetAutoCorrectTime(int32_t a, int32_t b, int32_t c);
QUORVANEX_API(int32_t) NewReadCardTimeInterval(int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) NewSetCardTimeInterval(int32_t first, int32_t second);
QUORVANEX_API(int32_t) NewReadDeviceWorkTime(int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6);
QUORVANEX_API(int32_t) NewSetDeviceWorkTime(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6);
QUORVANEX_API(int32_t) NewSetWholeTimeClock(void);
QUORVANEX_API(int32_t) NewReadDeviceScheduling(int32_t* value, uint8_t* block);
QUORVANEX_API(int32_t) NewSetDeviceScheduling(int32_t value);
QUORVANEX_API(int32_t) NewReadDeviceGroupSetup(char* text);
QUORVANEX_API(int32_t) NewSetDeviceGroupSetup(const char* text);
QUORVANEX_API(int32_t) NewReadDeviceCustomMask(char* text);
QUORVANEX_API(int32_t) NewSetDeviceCustomMask(const char* text);
/* Not served: answer -1 and send nothing. */
QUORVANEX_API(int32_t) NewReadDeviceMask(int32_t, int32_t);
QUORVANEX_API(int32_t) NewSetDeviceMask(int32_t, int32_t);
QUORVANEX_API(int32_t) NewReadInterfaceParam(int32_t* a, int32_t* b, int32_t* c);
QUORVANEX_API(int32_t) NewSetInterfaceParam(int32_t a, int32_t b, int32_t c);
QUORVANEX_API(int32_t) NewReadBlockParam(int32_t* a, int32_t* b, int32_t* c);
/* The three values are read from the variables. */
QUORVANEX_API(int32_t) NewSetBlockParam(int32_t* a, int32_t* b, int32_t* c);
QUORVANEX_API(int32_t) NewReadRecordWarning(int32_t* level);
QUORVANEX_API(int32_t) NewSetRecordWarning(int32_t level);
QUORVANEX_API(int32_t) NewReadClockMark(int32_t* mark, uint8_t** block, int32_t* blockLength);
QUORVANEX_API(int32_t) NewSetClockMark(int32_t mark, const char* text);
QUORVANEX_API(int32_t) NewReadClockInResult(int32_t* kind, char* text);
QUORVANEX_API(int32_t) NewSetClockInResult(const char* text);
QUORVANEX_API(int32_t) NewReadCardResultType(int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) NewSetCardResultType(int32_t first, int32_t second);
QUORVANEX_API(int32_t) NewSetCardResult(int32_t kind, const char* text);
QUORVANEX_API(int32_t) NewReadCardFormatDirectory(int32_t* value);
QUORVANEX_API(int32_t) NewSetCardFormatDirectory(int32_t value);
QUORVANEX_API(int32_t) NewReadMFCardPasswordSelect(int32_t* value);
QUORVANEX_API(int32_t) NewSetMFCardPassWordSelect(int32_t value);
QUORVANEX_API(int32_t) NewWriteICCardPassWord(int32_t value, const char* firstKey, const char* secondKey);
QUORVANEX_API(int32_t) NewControlICCard(int32_t control, int32_t unused1, int32_t unused2);
/* Remote (upload) server: the block and its length are sent only in mode 2. */
QUORVANEX_API(int32_t) NewReadRemoteIP(char* address, int32_t* port, uint8_t* mode, uint8_t* rest, int32_t* restLength);
QUORVANEX_API(int32_t) NewSetRemoteIP(const char* address, int32_t port, int32_t mode, const uint8_t* rest,
                                      int32_t restLength);

/* ---- Display ------------------------------------------------------------------------------ */
QUORVANEX_API(int32_t) NewReadBlackLightDisplayType(int32_t* type);
QUORVANEX_API(int32_t) NewSetBlackLightDisplayType(int32_t type);
/* block: 8 periods of three 32-bit values (96 bytes). */
QUORVANEX_API(int32_t) NewReadDisplayBackLight(int32_t* count, void* block);
QUORVANEX_API(int32_t) NewSetDisplayBackLight(int32_t count, const void* block);
QUORVANEX_API(int32_t) NewReadDisplayContrast(int32_t* value);
QUORVANEX_API(int32_t) NewSetDisplayContrast(int32_t value);
QUORVANEX_API(int32_t) NewSetDisplayScreen(int32_t value, const char* text, int32_t length);
QUORVANEX_API(int32_t) NewSetDisplayScroll(int32_t value, const char* text, int32_t length);
QUORVANEX_API(int32_t) NewReadDisplaySetup(int32_t page, uint8_t* bytes, int32_t* length);
QUORVANEX_API(int32_t) NewSetDisplaySetup(int32_t page, const uint8_t* bytes, int32_t length);
QUORVANEX_API(int32_t) NewReadDisplaySetupEx(int32_t page, char* text);
QUORVANEX_API(int32_t) NewSetDisplaySetupEx(int32_t page, const char* text);
QUORVANEX_API(int32_t) NewReadDeviceLoginDisplayString(char* first, char* second);
QUORVANEX_API(int32_t) NewSetDeviceLoginDisplayString(const char* first, const char* second);
QUORVANEX_API(int32_t) NewReadDeviceLogoBmp(int32_t index, uint8_t* buffer, int32_t* length);
QUORVANEX_API(int32_t) NewSetDeviceLogoBmp(int32_t index, const uint8_t* bytes, int32_t length);
QUORVANEX_API(int32_t) NewReadPowerONDislpyString(char* text);
QUORVANEX_API(int32_t) NewSetPowerONDislpyString(const char* text);
QUORVANEX_API(int32_t) NewReadSchedulingDisplayString(int32_t* enable, int32_t* option, char* text);
QUORVANEX_API(int32_t) NewSetSchedulingDisplayString(int32_t enable, int32_t option, const char* text);
/* The variable's value selects the text. */
QUORVANEX_API(int32_t) NewReadTimeDisplayString(int32_t* selector, char* text);
QUORVANEX_API(int32_t) NewSetTimeDisplayString(int32_t selector, const char* text);
QUORVANEX_API(int32_t) NewReadWordBmp(const char* code, uint8_t** bitmap);
QUORVANEX_API(int32_t) NewWriteWordBmp(const uint8_t* code, const uint8_t* glyph);
QUORVANEX_API(int32_t) NewReadWordParam(uint8_t* param, int32_t* value2, int32_t* value3);
QUORVANEX_API(int32_t) NewWriteWordParam(int32_t param, int32_t value);
QUORVANEX_API(int32_t) NewWriteWordPage(uint32_t address, int32_t flag, const uint8_t* block);
QUORVANEX_API(int32_t) NewDownLoadFontLibrary(int32_t fontParam, const char* fileName, QvFontProgress progress);

/* ---- Door, time tables, bells, lamps, outputs -------------------------------------------- */
QUORVANEX_API(int32_t) NewReadDoorControlParam(int32_t door, int32_t* a, int32_t* b, int32_t* c, int32_t* d);
QUORVANEX_API(int32_t) NewSetDoorControlParam(int32_t door, int32_t a, int32_t b, int32_t c, int32_t d);
/* block: 8 entries of three 32-bit values (96 bytes). */
QUORVANEX_API(int32_t) NewReadDoorLinkageParam(int32_t door, int32_t* value, int32_t* count, void* block);
QUORVANEX_API(int32_t) NewSetDoorLinkageParam(int32_t door, int32_t value, int32_t count, const void* block);
QUORVANEX_API(int32_t) NewReadDoorOpenKind(int32_t* kind);
QUORVANEX_API(int32_t) NewSetDoorOpenKind(int32_t kind);
QUORVANEX_API(int32_t) NewReadDoorReaderEnterType(int32_t reader, int32_t* type);
QUORVANEX_API(int32_t) NewSetDoorReaderEnterType(int32_t reader, int32_t type);
QUORVANEX_API(int32_t) NewReadDoorTimeParam(int32_t door, int32_t* value);
QUORVANEX_API(int32_t) NewSetDoorTimeParam(int32_t door, int32_t value);
/* Door passwords are six characters (two per byte: decimal digits or "FF"); passwords 1, 4
 * and 5 keep four characters (read: the first four; set: the first four and "FF"). */
QUORVANEX_API(int32_t) NewReadDoorPassword(int32_t index, int32_t* value, char* text);
QUORVANEX_API(int32_t) NewSetDoorPassword(int32_t index, int32_t value, const char* text);
/* cards: ten 16-byte card number texts (160 bytes). */
QUORVANEX_API(int32_t) NewReadCardArrayOfOpenDoor(int32_t index, int32_t* value, char* cards);
QUORVANEX_API(int32_t) NewSetCardArrayOfOpenDoor(int32_t index, int32_t value, const char* cards);
QUORVANEX_API(int32_t) NewReadCardCountOfOpenDoor(int32_t* count);
QUORVANEX_API(int32_t) NewSetCardCountOfOpenDoor(int32_t count);
QUORVANEX_API(int32_t) NewRealControlDoor(int32_t command);
QUORVANEX_API(int32_t) NewRealReadDoorState(int32_t* state);
/* Day table: 32 entries of 22 bytes (704); week: seven 6-byte entries (42); time groups: 16
 * groups of 8 five-byte entries (640); time periods: 32 records of 33 bytes (1,056). */
QUORVANEX_API(int32_t) NewReadDayProperty(int32_t* count, void* block);
QUORVANEX_API(int32_t) NewSetDayProperty(int32_t count, const void* block);
QUORVANEX_API(int32_t) NewReadWeekProperty(void* block);
QUORVANEX_API(int32_t) NewSetWeekProperty(const void* block);
QUORVANEX_API(int32_t) NewReadTimeGroup(int32_t* group, void* block);
QUORVANEX_API(int32_t) NewSetTimeGroup(int32_t group, const void* block);
QUORVANEX_API(int32_t) NewReadTimePeriods(int32_t* count, void* block);
QUORVANEX_API(int32_t) NewSetTimePeriods(int32_t count, const void* block);
/* Bells: 33 entries of five 32-bit values (660 bytes). */
QUORVANEX_API(int32_t) ReadRingTime(int32_t* count, void* block);
QUORVANEX_API(int32_t) SetRingTime(int32_t count, const void* block);
QUORVANEX_API(int32_t) NewClearRing(void);
QUORVANEX_API(int32_t) NewReadStateLampTime(int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) NewSetStateLampTime(int32_t first, int32_t second);
QUORVANEX_API(int32_t) ReadDoorParam(int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) SetDoorParam(int32_t first, int32_t second);
/* Output switches: a non-zero flag switches the alarm or the buzzer on. */
QUORVANEX_API(int32_t) SetAlarm(int32_t on);
QUORVANEX_API(int32_t) Setbuzz(int32_t on);

/* ---- Card lists, name lists and manager cards -------------------------------------------- */
QUORVANEX_API(int32_t) NewSetAllowedCard(const char* cardFormat, const char* card, const char* empNo, const char* empName);
QUORVANEX_API(int32_t) NewSetBlackCard(const char* cardFormat, const char* card, const char* empNo, const char* empName);
QUORVANEX_API(int32_t) NewSetAllowedCardEx(const char* cardFormat, int32_t timeGroup, const char* start, const char* end,
                                           const char* card, const char* empNo, const char* empName);
QUORVANEX_API(int32_t) NewSetBlackCardEx(const char* cardFormat, int32_t timeGroup, const char* start, const char* end,
                                         const char* card, const char* empNo, const char* empName);
QUORVANEX_API(int32_t) NewSetDoorPassCard(const char* cardFormat, int32_t timeGroup, const char* start, const char* end,
                                          const char* card, const char* empNo, const char* empName);
QUORVANEX_API(int32_t) NewDownLoadCardListOfCustom(const char* cardFormat, int32_t listFlag, int32_t timeGroup,
                                                   const char* start, const char* end, const char* cards,
                                                   const char* empNos, const char* empNames, const char* custom1,
                                                   const char* custom2, const char* custom3, const char* custom4);
QUORVANEX_API(int32_t) NewDeleteAllowedCard(const char* card);
QUORVANEX_API(int32_t) NewDeleteBlackCard(const char* card);
QUORVANEX_API(int32_t) NewDeleteDoorPassCard(const char* card);
QUORVANEX_API(int32_t) NewDeleteAllowCharge(const char* card);
QUORVANEX_API(int32_t) NewDeleteAllCardByEmpID(const char* empNo);
QUORVANEX_API(int32_t) NewDeleteAllAllowedCard(void);
QUORVANEX_API(int32_t) NewDeleteAllBlackCard(void);
QUORVANEX_API(int32_t) NewDeleteAllAllowCharge(void);
QUORVANEX_API(int32_t) NewDeleteAllCard(void);
QUORVANEX_API(int32_t) NewClearAllReadCard(void);
/* Sends the first `count` (1-16) entries of a block of 16. */
QUORVANEX_API(int32_t) NewDownLoadNameList(int32_t count, const TNameListEntry* block);
/* Entries from `start`; `count` in 1..16 (else 16), out the entries read. */
QUORVANEX_API(int32_t) NewReadDeviceListCard(int32_t unused, int32_t start, int32_t* count, TNameListEntry* block);
QUORVANEX_API(int32_t) NewNameListDownLoad(int32_t count, int32_t totalLength, int32_t listValue, const char* format,
                                           const TNameListItem* items, int32_t highestIndex);
QUORVANEX_API(int32_t) NewReadListCardSaveParam(int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3,
                                                int32_t* count4);
QUORVANEX_API(int32_t) ReadListCardCount(int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3,
                                         int32_t* count4);
QUORVANEX_API(int32_t) NewSetListCardMaxCount(int32_t* maximum);
/* The card text is padded in front with "0" to 10 characters; a longer text gives 12 and
 * sends nothing (cutting it would name another card). */
QUORVANEX_API(int32_t) NewSetManagerCard(int32_t group, int32_t kind, const char* card, const char* password);
QUORVANEX_API(int32_t) NewSetManagerCardEx(int32_t group, int32_t kind, const char* cardHex, const char* passwordHex);
QUORVANEX_API(int32_t) NewReadManagerCard(int32_t group, int32_t* kind, char* text);
/* card: receives the 4 card bytes. */
QUORVANEX_API(int32_t) NewReadManagerCardEx(int32_t group, int32_t* kind, uint8_t* card);
/* answerBits is allocated by the library (free() it). */
QUORVANEX_API(int32_t) NewTestListCard(const char* card, char** answerBits, int32_t* value, uint8_t** block);

/* ---- Record and name-list formats ---------------------------------------------------------
 * The *Ex members exchange the format as "%.2x " text (two hex digits and a blank per byte,
 * the terminating zero byte included) in a 1,024-byte buffer; a setter with a text that holds
 * no byte sends nothing and answers 0, one with a pair that is not hexadecimal answers 12. */
QUORVANEX_API(int32_t) NewReadRecordReturnFormat(int32_t* length, char* format);
QUORVANEX_API(int32_t) NewSetRecordReturnFormat(int32_t length, const char* format);
QUORVANEX_API(int32_t) NewReadRecordSaveFormat(int32_t* length, char* format);
QUORVANEX_API(int32_t) NewSetRecordSaveFormat(const char* format, int32_t length);
QUORVANEX_API(int32_t) NewReadListCardSaveFormat(int32_t* length, char* format);
QUORVANEX_API(int32_t) NewSetListCardSaveForamt(const char* format, int32_t length);
QUORVANEX_API(int32_t) NewReadRecordStorageFormatEx(int32_t* length, char* text);
QUORVANEX_API(int32_t) NewReadRecordReturnFormatEx(int32_t* length, char* text);
QUORVANEX_API(int32_t) NewReadNameListFormatEx(int32_t* length, char* text);
QUORVANEX_API(int32_t) NewSetRecordStorageFormatEx(const char* text);
QUORVANEX_API(int32_t) NewSetRecordReturnFormatEx(const char* text);
QUORVANEX_API(int32_t) NewSetNameListFormatEx(const char* text);

/* ---- Records and real-time records ------------------------------------------------------- */
QUORVANEX_API(int32_t) NewReadClockRecordTotal(int32_t* first, int32_t* second);
QUORVANEX_API(int32_t) NewReadRecord(int32_t kind, int32_t* count, int32_t* start, int32_t* recordLength, uint8_t* records);
/* The format text is read up to 1,024 bytes; a non-zero flag takes the records read. */
QUORVANEX_API(int32_t) NewBatchReadRecord(const char* format, int32_t* count, TDeviceRecordBlock* block, int32_t take);
QUORVANEX_API(int32_t) NewBatchReadDelRecord(const char* format, int32_t mode, int32_t* count, TDeviceRecordBlock* block);
QUORVANEX_API(int32_t) NewReadRecordNotDel(const char* format, int32_t start, int32_t* count, TDeviceRecordBlock* block);
QUORVANEX_API(int32_t) NewDelRecord(int32_t mode, int32_t count);
QUORVANEX_API(int32_t) NewReadLastCard(TDeviceRecord* record);
QUORVANEX_API(int32_t) NewRealReadRecord(uint8_t* present, void* record);
QUORVANEX_API(int32_t) NewRealFeedBack(int32_t kind, const char* message, const char* card, int32_t a, int32_t b, int32_t c);
QUORVANEX_API(int32_t) NewRealtimeBack(const char* card, int32_t kind, int32_t value1, int32_t value2, int32_t value3);
QUORVANEX_API(int32_t) NewRealtimeContranmitQry(QvRealTimeQuery* record);
QUORVANEX_API(int32_t) NewReadRealTimeCardType(int32_t* type);
QUORVANEX_API(int32_t) NewSetRealTimeCardType(int32_t type);

/* ---- Consumption terminals ---------------------------------------------------------------- */
QUORVANEX_API(int32_t) NewConsumeMachineDeductMoney(int32_t amount, int32_t* status);
QUORVANEX_API(int32_t) NewReadConsumeFixPrice(int32_t* price);
QUORVANEX_API(int32_t) NewSetConsumeFixPrice(int32_t price);
/* prices: ten 32-bit values (40 bytes). */
QUORVANEX_API(int32_t) NewReadPriceOfmenu(int32_t* prices);
QUORVANEX_API(int32_t) NewSetPriceOfmenu(const int32_t* prices);
/* block: 12 entries of 16 bytes (192). */
QUORVANEX_API(int32_t) NewReadSpanTimeofPrice(void* block, int32_t* count);
QUORVANEX_API(int32_t) NewSetSpanTimeofPrice(const void* block, int32_t count);
/* block: four records of four 32-bit values (64 bytes). */
QUORVANEX_API(int32_t) NewReadConsumeTimeSpan(void* block);
QUORVANEX_API(int32_t) NewSetConsumeTimeSpan(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
QUORVANEX_API(int32_t) NewReadConsumeTimes(int32_t* times);
QUORVANEX_API(int32_t) NewSetConsumeTimes(int32_t times);
QUORVANEX_API(int32_t) NewReadDayConsumelimit(int32_t* limit);
QUORVANEX_API(int32_t) NewSetDayConsumelimit(int32_t limit);
QUORVANEX_API(int32_t) NewReadperConsumelimit(int32_t* limit);
QUORVANEX_API(int32_t) NewSetperConsumelimit(int32_t limit);
QUORVANEX_API(int32_t) NewGetConsumetimeParam(int32_t* a, int32_t* b);
QUORVANEX_API(int32_t) NewSetConsumetimeParam(int32_t a, int32_t b);
QUORVANEX_API(int32_t) NewGetWorkModelSta(int32_t* a, int32_t* b);
QUORVANEX_API(int32_t) NewGetCurrentWorkModelSta(int32_t* a, int32_t* b);
QUORVANEX_API(int32_t) NewSetWorkModelSta(int32_t a, int32_t b);
QUORVANEX_API(int32_t) NewReadConsumeCardNoMode(int32_t* mode);
QUORVANEX_API(int32_t) NewSetConsumeCardNoMode(int32_t mode);
/* block: four ids of a 32-bit length and 8 bytes (48 bytes). */
QUORVANEX_API(int32_t) NewReadEnterpriseClockId(void* block);
QUORVANEX_API(int32_t) NewSetEnterpriseClockId(const void* block);
/* The seven values of card-reading parameter `selector`. */
QUORVANEX_API(int32_t) NewReadCardContrParam(int32_t selector, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4,
                                             int32_t* v5, int32_t* v6, int32_t* v7);
QUORVANEX_API(int32_t) NewSetCardContrParam(int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6,
                                            int32_t v7);
/* Eight AID entries into `records` (QV_AID_RECORDS, zeroed first); one entry is written from
 * its six values. */
QUORVANEX_API(int32_t) NewReadClockAIDData(QvAidRecord* records);
QUORVANEX_API(int32_t) NewSetClockAIDData(int32_t index, int32_t length, int32_t byte1, int32_t byte2,
                                          const uint16_t* text1, const uint16_t* text2);
QUORVANEX_API(int32_t) NewReadSoundSet(int32_t* a, int32_t* b, int32_t* c);
QUORVANEX_API(int32_t) NewSetSoundSet(int32_t a, int32_t b, int32_t c);

/* ---- Card security ----------------------------------------------------------------------- */
QUORVANEX_API(int32_t) NewReadAuthorMode(int32_t* mode);
QUORVANEX_API(int32_t) NewSetAuthorMode(int32_t mode);
QUORVANEX_API(int32_t) NewReadClockKeyAuth(int32_t* value);
QUORVANEX_API(int32_t) NewSetClockKeyAuth(int32_t value);
QUORVANEX_API(int32_t) NewSetCPUCardKeySeed(const char* firstHex, const char* secondHex);
QUORVANEX_API(int32_t) NewReadCPUTransactionFileInfo(int32_t* file, int32_t* value, char* hexText, int32_t* length);
QUORVANEX_API(int32_t) NewSetCPUTransactionFileInfo(int32_t file, int32_t value, const char* hexText, int32_t unused);
QUORVANEX_API(int32_t) NewsetStaticAuthor(int32_t selector, int32_t count, const char* keyHex);

#endif
