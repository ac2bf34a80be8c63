/* A C host: includes the public header, links the library and calls exports of each family. The
 * current-device header comes first, so it is seen to compile on its own. */
#include "deviceapi/current_device.h"

#include <stdio.h>
#include <string.h>

#include "deviceapi/quorvanex.h"

/* The card-reader Booleans are 32-bit QvBool as every other Boolean export: a host reading the
 * whole 32-bit result must see 0 or 1. */
_Static_assert(_Generic(CheckCRC16(""), int32_t: 1, default: 0), "CheckCRC16 returns QvBool");
_Static_assert(_Generic(OpenUSBDevice(""), int32_t: 1, default: 0), "OpenUSBDevice returns QvBool");
_Static_assert(_Generic(CloseUSBDevice(), int32_t: 1, default: 0), "CloseUSBDevice returns QvBool");
_Static_assert(_Generic(SendUsbNewCmd(0, NULL, NULL, 0), int32_t: 1, default: 0), "SendUsbNewCmd returns QvBool");

static int CodePages(void) {
  char out[QV_CODE_PAGE_TEXT_SIZE];
  char gb[QV_CODE_PAGE_TEXT_SIZE];
  /* Equal kinds copy; ASCII stays itself through every kind. */
  TransformCodePage(QV_CODE_GBK_SIMPLIFIED, QV_CODE_GBK_SIMPLIFIED, "abc", out);
  if (strcmp(out, "abc") != 0) return 1;
  TarnsformBig5(QV_CODE_GBK_SIMPLIFIED, "K20", out);
  TransformGB(QV_CODE_GBK_SIMPLIFIED, out, gb);
  if (strcmp(gb, "K20") != 0) return 2;
  TransformCodePage(7, QV_CODE_BIG5, "abc", out);
  if (out[0] != '\0') return 3;
  return 0;
}

/* No link is open: every handle is unknown, and the fixed answers hold. */
static int LinksAndSessions(void) {
  char serial[QV_SERIAL_TEXT_SIZE];
  const int32_t unknown[] = {0, -1, 12345};
  size_t i;
  for (i = 0; i < sizeof unknown / sizeof unknown[0]; ++i) {
    const int32_t h = unknown[i];
    memset(serial, 'x', sizeof serial);
    if (CallClock(h, 1) != 0 || CheckConnectClock(h, 0) != 0 || ClosePortHandle(h) != 0) return 10;
    if (CloseClientSocket(h) != 0 || DisConnectClock(h) != 0 || InitCommPort(h, 9600, 0) != 0) return 11;
    if (ReadSerial(serial, h) != 0 || serial[0] != 'x' || SetSerial(h, (intptr_t)serial) != 0) return 12;
    if (SetPortPara(h, 9600, 8, 0, 0, 0) != 0) return 13;
    UnCallClock(h);
  }
  if (SetPortParity(0, 1) != 3 || SelectCommStyle(0) != 1) return 14;
  if (CloseCommPort(0) != 0 || CloseCommPort(-3) != 0) return 15;
  /* An address text of 16 characters does not fit the link record. */
  if (OpenClientSocket("127.000.000.0001", 5005) != 0) return 16;
  return 0;
}

static int DeviceClock(void) {
  double when = 1.5;
  if (ReadClockTime(0, &when) != 0 || SetClockTime(-1, 45000.0) != 0) return 20;
  return 0;
}

/* The first-generation family's fixed answers, read with their C types. */
static int FirstGeneration(void) {
  char text[256];
  int32_t model = 0, value = 0;
  double version = 0;
  if (GetDLLVersion() != 5.010039) return 30;
  if (GetEndChar() != 33 || GetSystemLangID() != 936 || GetRecentErrCode() != 0 || GetPortTimeOut(0) != 0) return 31;
  if (BIG5TGB("\xA4\xA4", text) != 0) return 32; /* no OpenCommPort yet */
  if (GetClockVersionOrd(12345, 0) != -1 || GetClockModel(12345, &model, &version, &value) != 0) return 33;
  if (SetWholeTimeClock(12345) != 1 || ReadCommDataString(12345, text) != -1) return 34;
  return 0;
}

/* Card reader and consumption server without a link. */
static int ReaderAndServer(void) {
  char text[256];
  if (SimRequest(12345, text) != 0 || SDReadAllRecord(12345, NULL, NULL, NULL) != -1) return 40;
  if (!CheckCRC16("31323334353637383931C3") || CheckCRC16("31323334353637383931c3")) return 41;
  {
    /* The whole 32-bit value, through pointers of the 32-bit type (a one-byte Boolean leaves the
     * upper bytes of the result to chance). */
    int32_t (*const crc)(const char*) = CheckCRC16;
    int32_t (*const open_reader)(const char*) = OpenUSBDevice;
    int32_t (*const close_reader)(void) = CloseUSBDevice;
    int32_t (*const send)(int32_t, const QvCountedText*, char*, int32_t) = SendUsbNewCmd;
    char reply[256];
    if (crc("31323334353637383931C3") != 1 || crc("31323334353637383931c3") != 0 || crc("31C2") != 0) return 45;
    if (open_reader("/no/such/reader") != 0 || close_reader() != 1 || send(0x0101, NULL, reply, 10) != 0) return 46;
  }
  if (USBGetVersion(text) != -1 || !CloseUSBDevice()) return 42; /* no reader open */
  if (QVDAddWhiteCard(12345, "0012345678", "0012", 7, 200, 1) != -1 || QVDVerifyRecord(12345, "00") != 0) return 43;
  if (QVDSelectCommStyle(0) != 1 || MFOpenReader(1, 2, 3, 4, 5) != 0) return 44;
  return 0;
}

static int NameLists(void) {
  TNameListEntry block[QV_NAME_LIST_ENTRIES_PER_BLOCK];
  TNameListItem item;
  memset(block, 0, sizeof block);
  memset(&item, 0, sizeof item);
  if (DownLoadNameList(0, 1, block) != -1 || DownLoadOneNameList(-1, block[0]) != -1) return 60;
  if (DeleteNameList(0, 0, 1, "1") != 0 || NameListDownLoad(0, 1, 5, 1, "\x84", &item, 0) != -1) return 61;
  return 0;
}

/* U-disk files without an open file: nothing is written. */
static int UDiskFiles(void) {
  TNameListEntry entry;
  memset(&entry, 0, sizeof entry);
  if (UDiskWriteNameList(entry) != 12 || UDiskCloseFile() != 12) return 70;
  if (UDiskToFile(NULL, "x.txt") != 12 || UDiskToFile("/nonexistent/QV00001.LST", "/nonexistent/x.txt") != 23) return 71;
  return 0;
}

/* The door family's records and buffers as a C host declares them. */
static int DoorFamily(void) {
  QvRingEntry ring[QV_RING_ENTRIES];
  QvDoorPeriod period = {8, 0, 17, 30, 1};
  char state[QV_DOOR_STATE_TEXT_SIZE] = "x";
  double seconds = 2.5;
  if (sizeof ring[0] != 16 || sizeof period != 20) return 50;
  if (ReadRing(0, ring, 0) != -1 || SetRing(0, 8, 0, 0, 5) != 0 || ReadClockerTimeEx(7, state) != -1) return 51;
  if (SetAlertSlice(0, &period, 0, 1) != 0 || ReadDoorStateDE(0, 1, state) != 0 || state[0] != 'x') return 52;
  if (SetCardTimeInterval(0, 1.5) != 0 || ReadCardTimeInterval(0, &seconds) != 0 || seconds != 2.5) return 53;
  return 0;
}

/* The handle-less family: the link record travels by value. No port 4000 exists, so the
 * connect fails but makes that link's controller the current one. */
static int CurrentDevice(void) {
  QvConnectParams link;
  int32_t mode = 7;
  uint8_t identity[QV_CLOCK_IDENTITY_SIZE];
  if (sizeof link != 136) return 70;
  if (NewReadDeviceWorkMode(&mode) != 12 || mode != 7 || GetDevHandle() != 0) return 71;
  if (NewSetManagerCard(1, 1, "12345678901", "") != 12 || NewReadDeviceMask(0, 0) != -1) return 72;
  memset(&link, 0, sizeof link);
  link.clockId = 1;
  link.comPort = 4000;
  link.baudRate = 9600;
  link.linkKind = QV_LINK_SERIAL;
  if (ConnectDevice(link) != -1 || ConnectNewDevice(link) != -1 || TestDevConnction(0, link) != 0) return 73;
  if (CheckDeviceType(link, identity) != -1 || UpgradeProgram(link, "missing.bin", NULL) != 16) return 74;
  memset(&link, 0, sizeof link);
  if (GetDeviceCP(&link) != 0 || link.comPort != 4000 || link.linkKind != QV_LINK_SERIAL) return 75;
  CloseDevice();
  return 0;
}

/* The extended family's records as a C host declares them; the AID and M1 records travel by
 * value. No link is open, so every handle is unknown. */
static int ExtendedFamily(void) {
  QvAIDEntry aid;
  QvM1FormatEntry m1;
  QvOutputControl outputs[QV_OUTPUT_CONTROLS];
  char text[QV_SETTING_TEXT_SIZE];
  int32_t length = 5;
  if (sizeof aid != 52 || sizeof m1 != 396 || sizeof outputs != 7168) return 100;
  if (sizeof(QvDinnerEntry) * QV_DINNER_ENTRIES != 64 || sizeof(QvBackLightPeriod) * QV_BACKLIGHT_PERIODS != 96) return 101;
  memset(&aid, 0x5A, sizeof aid);
  memset(&m1, 0xA5, sizeof m1);
  memset(outputs, 0, sizeof outputs);
  if (SetReaderAIDInfo(0, 1, aid, 1) != 12 || SetM1CardFormatParam(12345, 0, m1, 1) != 12) return 102;
  memset(text, 'x', sizeof text);
  if (ReadNameListFormatEx(0, &length, text) != 12 || text[0] != 'x' || length != 5) return 103;
  if (RealControlDevice(0, 1, outputs) != 12 || SetTypeAndMode(-1, 3) != 12 || TestListCard(0, "1", NULL, NULL, NULL) != 12)
    return 104;
  return 0;
}

/* The extended members on both protocols and without a handle: a double result, Booleans, a
 * line value, a record conversion. */
static int ExtendedRoutedAndLinkless(void) {
  char value[1024];
  static TDeviceRecordBlock block;
  static TOldBatchRecord records[QV_DEVICE_RECORDS_PER_BLOCK];
  int32_t id = 7;
  double firmware = GetFirework(0);
  if (firmware != 0.0 || ReadDeviceID(0, &id) != 12 || id != 7 || ReadClockBaudRate(0, &id) != 0) return 80;
  if (IsClock(799) != 1 || IsClock(800) != 0 || IsMeal(692) != 0 || IsDoor(59) != 1) return 81;
  if (GetLineValue("[a]=[1],[b]=[22]", "B", value) != 1 || strcmp(value, "22") != 0) return 82;
  strcpy(block.Records[0].CardNo, "123");
  NewRecordsToICRecords(1, &block, records, 0);
  if (strcmp(records[0].CardNo, "123") != 0) return 83;
  if (SetK20StaticIP(0x7FFF0001, 1, "10.0.0.9", "255.0.0.0", "10.0.0.1", 1, 2, 0, "00 00 00 00 00 01") != 12) return 84;
  return 0;
}

int main(void) {
  int rc = CodePages();
  if (rc == 0) rc = LinksAndSessions();
  if (rc == 0) rc = DeviceClock();
  if (rc == 0) rc = FirstGeneration();
  if (rc == 0) rc = ReaderAndServer();
  if (rc == 0) rc = DoorFamily();
  if (rc == 0) rc = NameLists();
  if (rc == 0) rc = CurrentDevice();
  if (rc == 0) rc = UDiskFiles();
  if (rc == 0) rc = ExtendedFamily();
  if (rc == 0) rc = ExtendedRoutedAndLinkless();
  if (rc != 0) {
    printf("quorvanex C header: step %d failed\n", rc);
    return rc;
  }
  puts("quorvanex C header: ok");
  return 0;
}
