// The current-device family's plain members: one row each on the current controller (12 while
// none is current, no device touched). A row names the controller adapter it reaches, or the
// driver operation for the members that have no adapter; caller tables of fixed size are typed
// here as the adapter's tables. Members with conversions of their own are in
// current_device_exports.cpp.
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "current_device.h"
#include "deviceapi/current_device.h"
#include "export_rows.h"
#include "record_reads.h"

namespace qv::deviceapi {
namespace {

static_assert(sizeof(QvRealTimeQuery) == sizeof(TRealTimeQueryRecord));
static_assert(offsetof(QvRealTimeQuery, cardNumber) == offsetof(TRealTimeQueryRecord, card_number));
static_assert(offsetof(QvRealTimeQuery, value) == offsetof(TRealTimeQueryRecord, value));
static_assert(QV_REAL_TIME_RECORD_SIZE == sizeof(TRealTimeRecord));

static_assert(sizeof(QvAidRecord) == sizeof(AIDDataRec) && offsetof(QvAidRecord, text1) == offsetof(AIDDataRec, text1) &&
              offsetof(QvAidRecord, text2) == offsetof(AIDDataRec, text2));
static_assert(QV_AID_RECORDS == kAIDRecords);

constexpr int32_t kNotServed = -1;
constexpr int32_t kCardControlValues = 7;
constexpr int32_t kMenuPrices = 10;

// A variable the member does not hand back.
struct Discarded {
  int32_t value = 0;
  operator int32_t*() { return &value; }
};
int32_t ValueOf(const int32_t* variable) { return variable != nullptr ? *variable : 0; }

template <class T>
T* As(void* block) { return static_cast<T*>(block); }
template <class T>
const T* As(const void* block) { return static_cast<const T*>(block); }

int32_t ReadCardControl(DriverController& c, int32_t selector, std::initializer_list<int32_t*> variables) {
  int32_t values[kCardControlValues] = {};
  const int32_t result = c.protocol().NewReadCardContrParam(selector, values);
  Spread(values, variables);
  return result;
}

// A caller's table copied whole before the driver reads it (a null table stays null).
template <class T, size_t N>
struct CopiedTable {
  explicit CopiedTable(const void* from) : given(from != nullptr) {
    if (given) std::memcpy(items, from, sizeof items);
  }
  const T* get() const { return given ? items : nullptr; }
  T items[N] = {};
  bool given;
};

int32_t SetSpanTimes(DriverController& c, const void* block, int32_t count) {
  PriceSpanTable table{};
  if (block != nullptr) std::memcpy(table.entries, block, sizeof table.entries);
  return c.protocol().SetSpanTimeofPrice(table, count);
}

int32_t DownLoadNameListBlock(DriverController& c, int32_t count, const TNameListEntry* block) {
  CopiedTable<TNameListEntry, QV_NAME_LIST_ENTRIES_PER_BLOCK> copy(block);
  return c.DownLoadNameList(count, copy.get());
}

int32_t NameListItems(DriverController& c, int32_t count, int32_t total_length, int32_t list_value, const char* format,
                      const TNameListItem* items, int32_t highest_index) {
  if (count < 1 || highest_index < 0 || count > int64_t{highest_index} + 1 || format == nullptr || items == nullptr)
    return kBadParameter;
  // Only the items sent are copied: the count is within the caller's array.
  std::vector<NameListEntry> entries(static_cast<size_t>(count));
  std::memcpy(entries.data(), items, sizeof(NameListEntry) * entries.size());
  return c.protocol().NewNameListDownLoad(count, total_length, list_value, format, entries.data(), count - 1);
}

int32_t BatchReadRecords(DriverController& c, const char* format, int32_t* count, TDeviceRecordBlock* block,
                         int32_t take) {
  if (count == nullptr || block == nullptr) return kBadParameter;
  char copy[kTextBufferSize] = {};
  if (format != nullptr) std::memcpy(copy, format, strnlen(format, sizeof copy - 1));
  return ReadRecordsByFormat(c.protocol(), ByteView(reinterpret_cast<const uint8_t*>(copy), strlen(copy)), *count,
                             take != 0, *block, c.current_clock_id());
}

// The device's entries read into a local table and copied whole to the caller.
int32_t ReadAidRecords(DriverController& c, QvAidRecord* records) {
  AIDDataRec read[kAIDRecords] = {};
  const int32_t result = c.protocol().NewReadClockAIDData(read);
  if (records != nullptr) std::memcpy(records, read, sizeof read);
  return result;
}

int32_t ClockModel(DriverController& c, int32_t* model, double* version, int32_t* value, char* text) {
  if (text != nullptr) std::memset(text, 0, kTextBufferSize);
  return c.GetClockModel(model, version, value, text, 0);
}

}  // namespace
}  // namespace qv::deviceapi

namespace dapi = ::qv::deviceapi;
using dapi::As;
#define FWD QV_CURRENT_FORWARD

// ---- Inside* members -------------------------------------------------------------------------
FWD(InsideNewReadCOMInfo, (int32_t port, int32_t* value), c.ReadCOMInfo(port, value))
FWD(InsideNewSetCOMInfo, (int32_t port, int32_t value), c.SetCOMInfo(port, value))
FWD(InsideNewReadCommBaudRate, (int32_t port, int32_t* baudRate), c.ReadCommBaudRate(port, baudRate))
FWD(InsideNewSetCommBaudRate, (int32_t port, int32_t baudRate), c.SetCommBaudRate(port, baudRate))
FWD(InsideNewReadCOMOuterModule, (int32_t module, int32_t* value), c.ReadCOMOuterModule(module, value))
FWD(InsideNewSetCOMOuterModule, (int32_t module, int32_t value), c.SetCOMOuterModule(module, value))
FWD(InsideNewReadDeviceSerial, (int32_t* value, int64_t* serialNumber), c.ReadDeviceSerial(value, serialNumber))
FWD(InsideNewReadDeviceTypeEx,
    (char* typeText, double* firmwareVersion, char* text, int32_t* model, int32_t* value1, int32_t* value2),
    c.protocol().InsideNewReadDeviceTypeEx(typeText, firmwareVersion, model, value1, value2, text))
FWD(InsideNewSetDeviceTypeEx, (const char* typeText, const char* freeText),
    c.protocol().InsideNewSetDeviceTypeEx(typeText, freeText))
FWD(InsideNewSetDeviceTypeString, (int32_t), c.SetDeviceTypeString(""))
FWD(InsideNewReadLanIP,
    (uint8_t* ip, uint8_t* mask, uint8_t* gateway, int32_t* port1, int32_t* port2, uint8_t* setting, uint8_t* mac),
    c.ReadLanIP(ip, mask, gateway, port1, port2, setting, mac))
FWD(InsideNewSetLanIP, (int32_t selector, const char* text), c.SetLanIP(selector, text))
FWD(InsideNewReadLcdTypeAndMode, (int32_t* value), c.ReadLcdTypeAndMode(value))
FWD(InsideNewSetLcdTypeAndMode, (int32_t* value), c.SetLcdTypeAndMode(value))
FWD(InsideNewSetDeviceAddress, (int32_t address), c.SetDeviceAddress(address))

// ---- Private* members --------------------------------------------------------------------------
FWD(PrivateAutoUpgrade, (char** versionText, uint8_t** data),
    c.PrivateAutoUpgrade(versionText, data, dapi::Discarded{}))
FWD(PrivateDeviceFunction, (int32_t function, int32_t* value, uint8_t** data, int32_t unused),
    c.PrivateDeviceFunction(function, value, data, unused))
FWD(PrivateFlushCard, (int32_t kind, const uint8_t* data, int32_t length), c.PrivateFlushCard(kind, data, length))
FWD(PrivateNormalWork, (void), c.PrivateNormalWork())
FWD(PrivateReadDeviceSerial, (int32_t* value, int64_t* serialNumber), c.PrivateReadDeviceSerial(value, serialNumber))
FWD(PrivateSetDeviceSerial, (int32_t value, int64_t serialNumber), c.PrivateSetDeviceSerial(value, serialNumber))
FWD(PrivateReadLanIPAndMac,
    (char** ip, char** mask, char** gateway, int32_t* port1, int32_t* port2, int32_t* setting, char** mac),
    c.PrivateReadLanIPAndMac(ip, mask, gateway, port1, port2, setting, mac))
FWD(PrivateSetLanIPAndMac, (int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t), qv::kNotSupported)
FWD(PrivateReadSystemInfo, (int32_t* value), c.PrivateReadSystemInfo(value))
FWD(PrivateTestFlushCard, (const char* card, const char* first, const char* second),
    c.PrivateTestFlushCard(card, first, second))
FWD(PrivateUpgrade, (int32_t* state), c.PrivateUpgrade(state))
FWD(PrivateWatchDog, (int32_t value), c.PrivateWatchDog(value))
FWD(PrivateWriteMemory, (int32_t kind, uint32_t address, int32_t value, int32_t length, const uint8_t* data),
    c.PrivateWriteMemory(kind, address, value, length, data))
FWD(PrivateWriteUpgrade, (uint32_t address, uint32_t totalLength, const uint8_t* block),
    c.PrivateWriteUpgrade(address, totalLength, block))

// ---- clock, work modes, interface and display settings --------------------------------------
FWD(NewGetClockModel, (int32_t* model, double* version, int32_t* value, char* text),
    dapi::ClockModel(c, model, version, value, text))
FWD(NewInitDeviceSetting, (int32_t kind), c.InitDeviceSetting(kind))
FWD(NewFixedUserParam, (int32_t value), c.FixedUserParam(value))
FWD(NewControlDevice, (int32_t action), c.ControlDevice(action))
FWD(NewReadAllDeviceWorkMode,
    (int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4, int32_t* b5, int32_t* b6, int32_t* b7),
    c.ReadAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7))
FWD(NewSetAllDeviceWorkMode,
    (int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5, int32_t b6, int32_t b7),
    c.SetAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7))
FWD(NewReadDeviceWorkMode, (int32_t* value), c.ReadDeviceWorkMode(value))
FWD(NewSetDeviceWorkMode, (int32_t value), c.SetDeviceWorkMode(value))
FWD(NewReadDeviceRecordSaveMode, (int32_t* value), c.ReadDeviceRecordSaveMode(value))
FWD(NewSetDeviceRecordSaveMode, (int32_t value), c.SetDeviceRecordSaveMode(value))
FWD(NewReadDeviceExtraInterMode, (int32_t* value), c.ReadDeviceExtraInterMode(value))
FWD(NewSetDeviceExtraInterMode, (int32_t value), c.SetDeviceExtraInterMode(value))
FWD(NewReadDeviceRingControlMode, (int32_t* value), c.ReadDeviceRingControlMode(value))
FWD(NewSetDeviceRingControlMode, (int32_t value), c.SetDeviceRingControlMode(value))
FWD(NewReadAttendMachineMode, (int32_t* value), c.ReadAttendMachineMode(value))
FWD(NewSetAttendMachineMode, (int32_t value), c.SetAttendMachineMode(value))
FWD(NewReadDoorMachineMode, (int32_t* value), c.ReadDoorMachineMode(value))
FWD(NewSetDoorMachineMode, (int32_t value), c.SetDoorMachineMode(value))
FWD(NewReadConsumeMachineMode, (int32_t* value), c.ReadConsumeMachineMode(value))
FWD(NewSetConsumeMachineMode, (int32_t value), c.SetConsumeMachineMode(value))
FWD(NewReadAutoCorrectTime, (int32_t* a, int32_t* b, int32_t* cc), c.ReadAutoCorrectTime(a, b, cc))
FWD(NewSetAutoCorrectTime, (int32_t a, int32_t b, int32_t cc), c.SetAutoCorrectTime(a, b, cc))
FWD(NewReadCardTimeInterval, (int32_t* first, int32_t* second), c.ReadCardTimeInterval(first, second))
FWD(NewSetCardTimeInterval, (int32_t first, int32_t second), c.SetCardTimeInterval(first, second))
FWD(NewReadDeviceWorkTime, (int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6),
    dapi::ReadWorkTime(c, {v1, v2, v3, v4, v5, v6}))
FWD(NewSetDeviceWorkTime, (int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6),
    dapi::WriteWorkTime(c, v1, v2, v3, v4, v5, v6))
FWD(NewSetWholeTimeClock, (void), c.SetWholeTimeClock())
FWD(NewReadDeviceScheduling, (int32_t* value, uint8_t* block), c.ReadDeviceScheduling(value, block))
FWD(NewSetDeviceScheduling, (int32_t value), c.SetDeviceScheduling(value))
FWD(NewReadDeviceGroupSetup, (char* text), c.ReadDeviceGroupSetup(text))
FWD(NewSetDeviceGroupSetup, (const char* text), c.SetDeviceGroupSetup(text))
FWD(NewReadDeviceCustomMask, (char* text), c.ReadDeviceCustomMask(text))
FWD(NewSetDeviceCustomMask, (const char* text), c.SetDeviceCustomMask(text))
QUORVANEX_API(int32_t) NewReadDeviceMask(int32_t, int32_t) { return dapi::kNotServed; }
QUORVANEX_API(int32_t) NewSetDeviceMask(int32_t, int32_t) { return dapi::kNotServed; }
FWD(NewReadInterfaceParam, (int32_t* a, int32_t* b, int32_t* cc), c.ReadInterfaceParam(a, b, cc))
FWD(NewSetInterfaceParam, (int32_t a, int32_t b, int32_t cc), c.SetInterfaceParam(a, b, cc))
FWD(NewReadBlockParam, (int32_t* a, int32_t* b, int32_t* cc), c.ReadBlockParam(a, b, cc))
FWD(NewSetBlockParam, (int32_t* a, int32_t* b, int32_t* cc),
    c.SetBlockParam(dapi::ValueOf(a), dapi::ValueOf(b), dapi::ValueOf(cc)))
FWD(NewReadRecordWarning, (int32_t* level), c.ReadRecordWarning(level))
FWD(NewSetRecordWarning, (int32_t level), c.SetRecordWarning(level))
FWD(NewReadClockMark, (int32_t* mark, uint8_t** block, int32_t* blockLength), c.ReadClockMark(mark, block, blockLength))
FWD(NewSetClockMark, (int32_t mark, const char* text), c.SetClockMark(mark, text))
FWD(NewReadClockInResult, (int32_t* kind, char* text), c.ReadClockInResult(kind, text))
FWD(NewSetClockInResult, (const char* text), c.SetClockInResult(text))
FWD(NewReadCardResultType, (int32_t* first, int32_t* second), c.ReadCardResultType(first, second))
FWD(NewSetCardResultType, (int32_t first, int32_t second), c.SetCardResultType(first, second))
FWD(NewSetCardResult, (int32_t kind, const char* text), c.SetCardResult(kind, text))
FWD(NewReadCardFormatDirectory, (int32_t* value), c.ReadCardFormatDirectory(value))
FWD(NewSetCardFormatDirectory, (int32_t value), c.SetCardFormatDirectory(value))
FWD(NewReadMFCardPasswordSelect, (int32_t* value), c.ReadMFCardPasswordSelect(value))
FWD(NewSetMFCardPassWordSelect, (int32_t value), c.SetMFCardPassWordSelect(value))
FWD(NewWriteICCardPassWord, (int32_t value, const char* firstKey, const char* secondKey),
    c.WriteICCardPassWord(value, firstKey, secondKey))
FWD(NewControlICCard, (int32_t control, int32_t unused1, int32_t unused2), c.ControlICCard(control, unused1, unused2))
FWD(NewReadRemoteIP, (char* address, int32_t* port, uint8_t* mode, uint8_t* rest, int32_t* restLength),
    c.ReadRemoteIP(address, port, mode, rest, restLength))

// ---- display -----------------------------------------------------------------------------------
FWD(NewReadBlackLightDisplayType, (int32_t* type), c.ReadBlackLightDisplayType(type))
FWD(NewSetBlackLightDisplayType, (int32_t type), c.SetBlackLightDisplayType(type))
FWD(NewReadDisplayBackLight, (int32_t* count, void* block), c.ReadDisplayBackLight(count, As<qv::BackLightPeriod>(block)))
FWD(NewSetDisplayBackLight, (int32_t count, const void* block),
    c.SetDisplayBackLight(count, As<qv::BackLightPeriod>(block)))
FWD(NewReadDisplayContrast, (int32_t* value), c.ReadDisplayContrast(value))
FWD(NewSetDisplayContrast, (int32_t value), c.SetDisplayContrast(value))
FWD(NewSetDisplayScreen, (int32_t value, const char* text, int32_t length), c.SetDisplayScreen(value, text, length))
FWD(NewSetDisplayScroll, (int32_t value, const char* text, int32_t length), c.SetDisplayScroll(value, text, length))
FWD(NewReadDisplaySetup, (int32_t page, uint8_t* bytes, int32_t* length), c.ReadDisplaySetup(page, bytes, length))
FWD(NewSetDisplaySetup, (int32_t page, const uint8_t* bytes, int32_t length), c.SetDisplaySetup(page, bytes, length))
FWD(NewReadDisplaySetupEx, (int32_t page, char* text), c.ReadDisplaySetupEx(page, text))
FWD(NewSetDisplaySetupEx, (int32_t page, const char* text), c.SetDisplaySetupEx(page, text))
FWD(NewReadDeviceLoginDisplayString, (char* first, char* second), c.ReadDeviceLoginDisplayString(first, second))
FWD(NewSetDeviceLoginDisplayString, (const char* first, const char* second),
    c.SetDeviceLoginDisplayString(first, second))
FWD(NewReadDeviceLogoBmp, (int32_t index, uint8_t* buffer, int32_t* length), c.ReadDeviceLogoBmp(index, buffer, length))
FWD(NewSetDeviceLogoBmp, (int32_t index, const uint8_t* bytes, int32_t length), c.SetDeviceLogoBmp(index, bytes, length))
FWD(NewReadPowerONDislpyString, (char* text), c.ReadPowerONDislpyString(text))
FWD(NewSetPowerONDislpyString, (const char* text), c.SetPowerONDislpyString(text))
FWD(NewReadSchedulingDisplayString, (int32_t* enable, int32_t* option, char* text),
    c.ReadSchedulingDisplayString(enable, option, text))
FWD(NewSetSchedulingDisplayString, (int32_t enable, int32_t option, const char* text),
    c.SetSchedulingDisplayString(enable, option, text))
FWD(NewReadTimeDisplayString, (int32_t* selector, char* text), c.ReadTimeDisplayString(dapi::ValueOf(selector), text))
FWD(NewSetTimeDisplayString, (int32_t selector, const char* text), c.SetTimeDisplayString(selector, text))
FWD(NewReadWordBmp, (const char* code, uint8_t** bitmap), c.ReadWordBmp(code, bitmap, dapi::Discarded{}))
FWD(NewWriteWordBmp, (const uint8_t* code, const uint8_t* glyph), c.WriteWordBmp(code, glyph))
FWD(NewReadWordParam, (uint8_t* param, int32_t* value2, int32_t* value3), c.ReadWordParam(param, value2, value3))
FWD(NewWriteWordParam, (int32_t param, int32_t value), c.WriteWordParam(param, value))
FWD(NewWriteWordPage, (uint32_t address, int32_t flag, const uint8_t* block), c.WriteWordPage(address, flag, block))
FWD(NewDownLoadFontLibrary, (int32_t fontParam, const char* fileName, QvFontProgress progress),
    c.DownLoadFontLibrary(fontParam, fileName, progress))

// ---- door, time tables, bells, lamps, outputs ----------------------------------------------
FWD(NewReadDoorControlParam, (int32_t door, int32_t* a, int32_t* b, int32_t* cc, int32_t* d),
    c.ReadDoorControlParam(door, a, b, cc, d))
FWD(NewSetDoorControlParam, (int32_t door, int32_t a, int32_t b, int32_t cc, int32_t d),
    c.SetDoorControlParam(door, a, b, cc, d))
FWD(NewReadDoorLinkageParam, (int32_t door, int32_t* value, int32_t* count, void* block),
    c.ReadDoorLinkageParam(door, value, count, As<qv::DoorLinkageEntry>(block)))
FWD(NewSetDoorLinkageParam, (int32_t door, int32_t value, int32_t count, const void* block),
    c.SetDoorLinkageParam(door, value, count, As<qv::DoorLinkageEntry>(block)))
FWD(NewReadDoorOpenKind, (int32_t* kind), c.ReadDoorOpenKind(kind))
FWD(NewSetDoorOpenKind, (int32_t kind), c.SetDoorOpenKind(kind))
FWD(NewReadDoorReaderEnterType, (int32_t reader, int32_t* type), c.ReadDoorReaderEnterType(reader, type))
FWD(NewSetDoorReaderEnterType, (int32_t reader, int32_t type), c.SetDoorReaderEnterType(reader, type))
FWD(NewReadDoorTimeParam, (int32_t door, int32_t* value), c.ReadDoorTimeParam(door, value))
FWD(NewSetDoorTimeParam, (int32_t door, int32_t value), c.SetDoorTimeParam(door, value))
FWD(NewReadCardArrayOfOpenDoor, (int32_t index, int32_t* value, char* cards), c.ReadCardArrayOfOpenDoor(index, value, cards))
FWD(NewSetCardArrayOfOpenDoor, (int32_t index, int32_t value, const char* cards),
    c.SetCardArrayOfOpenDoor(index, value, cards))
FWD(NewReadCardCountOfOpenDoor, (int32_t* count), c.ReadCardCountOfOpenDoor(count))
FWD(NewSetCardCountOfOpenDoor, (int32_t count), c.SetCardCountOfOpenDoor(count))
FWD(NewRealControlDoor, (int32_t command), c.RealControlDoor(command))
FWD(NewRealReadDoorState, (int32_t* state), c.RealReadDoorState(state))
FWD(NewReadDayProperty, (int32_t* count, void* block), c.ReadDayProperty(count, As<qv::DayPropertyEntry>(block)))
FWD(NewSetDayProperty, (int32_t count, const void* block), c.SetDayProperty(count, As<qv::DayPropertyEntry>(block)))
FWD(NewReadWeekProperty, (void* block), c.ReadWeekProperty(As<qv::WeekPropertyEntry>(block)))
FWD(NewSetWeekProperty, (const void* block), c.SetWeekProperty(As<qv::WeekPropertyEntry>(block)))
FWD(NewReadTimeGroup, (int32_t* group, void* block), c.ReadTimeGroup(group, As<qv::TimeGroupEntry>(block)))
FWD(NewSetTimeGroup, (int32_t group, const void* block), c.SetTimeGroup(group, As<qv::TimeGroupEntry>(block)))
FWD(NewReadTimePeriods, (int32_t* count, void* block), c.ReadTimePeriods(count, As<qv::TimePeriodEntry>(block)))
FWD(NewSetTimePeriods, (int32_t count, const void* block), c.SetTimePeriods(count, As<qv::TimePeriodEntry>(block)))
FWD(ReadRingTime, (int32_t* count, void* block), c.ReadRingTime(count, As<qv::BellEntry>(block)))
FWD(SetRingTime, (int32_t count, const void* block), c.SetRingTime(count, As<qv::BellEntry>(block)))
FWD(NewClearRing, (void), c.ClearRing())
FWD(NewReadStateLampTime, (int32_t* first, int32_t* second), c.ReadStateLampTime(first, second))
FWD(NewSetStateLampTime, (int32_t first, int32_t second), c.SetStateLampTime(first, second))
FWD(ReadDoorParam, (int32_t* first, int32_t* second), c.ReadDoorParam(first, second))
FWD(SetDoorParam, (int32_t first, int32_t second), c.SetDoorParam(first, second))
FWD(SetAlarm, (int32_t on), c.SetAlarm(dapi::LowByte(on)))
FWD(Setbuzz, (int32_t on), c.Setbuzz(dapi::LowByte(on)))

// ---- card lists, name lists and manager cards --------------------------------------------
FWD(NewSetAllowedCard, (const char* cardFormat, const char* card, const char* empNo, const char* empName),
    c.SetAllowedCard(cardFormat, card, empNo, empName))
FWD(NewSetBlackCard, (const char* cardFormat, const char* card, const char* empNo, const char* empName),
    c.SetBlackCard(cardFormat, card, empNo, empName))
FWD(NewSetAllowedCardEx,
    (const char* cardFormat, int32_t timeGroup, const char* start, const char* end, const char* card, const char* empNo,
     const char* empName),
    c.SetAllowedCardEx(cardFormat, timeGroup, start, end, card, empNo, empName))
FWD(NewSetBlackCardEx,
    (const char* cardFormat, int32_t timeGroup, const char* start, const char* end, const char* card, const char* empNo,
     const char* empName),
    c.SetBlackCardEx(cardFormat, timeGroup, start, end, card, empNo, empName))
FWD(NewSetDoorPassCard,
    (const char* cardFormat, int32_t timeGroup, const char* start, const char* end, const char* card, const char* empNo,
     const char* empName),
    c.SetDoorPassCard(cardFormat, timeGroup, start, end, card, empNo, empName))
FWD(NewDownLoadCardListOfCustom,
    (const char* cardFormat, int32_t listFlag, int32_t timeGroup, const char* start, const char* end, const char* cards,
     const char* empNos, const char* empNames, const char* custom1, const char* custom2, const char* custom3,
     const char* custom4),
    c.DownLoadCardListOfCustom(cardFormat, listFlag, timeGroup, start, end, cards, empNos, empNames, custom1, custom2,
                               custom3, custom4))
FWD(NewDeleteAllowedCard, (const char* card), c.DeleteAllowedCard(card))
FWD(NewDeleteBlackCard, (const char* card), c.DeleteBlackCard(card))
FWD(NewDeleteDoorPassCard, (const char* card), c.DeleteDoorPassCard(card))
FWD(NewDeleteAllowCharge, (const char* card), c.DeleteAllowCharge(card))
FWD(NewDeleteAllCardByEmpID, (const char* empNo), c.DeleteAllCardByEmpID(empNo))
FWD(NewDeleteAllAllowedCard, (void), c.DeleteAllAllowedCard())
FWD(NewDeleteAllBlackCard, (void), c.DeleteAllBlackCard())
FWD(NewDeleteAllAllowCharge, (void), c.DeleteAllAllowCharge())
FWD(NewDeleteAllCard, (void), c.DeleteAllCard())
FWD(NewClearAllReadCard, (void), c.ClearAllReadCard())
FWD(NewDownLoadNameList, (int32_t count, const TNameListEntry* block), dapi::DownLoadNameListBlock(c, count, block))
FWD(NewReadDeviceListCard, (int32_t, int32_t start, int32_t* count, TNameListEntry* block),
    c.ReadDeviceListCard(count, start, block))
FWD(NewNameListDownLoad,
    (int32_t count, int32_t totalLength, int32_t listValue, const char* format, const TNameListItem* items,
     int32_t highestIndex),
    dapi::NameListItems(c, count, totalLength, listValue, format, items, highestIndex))
FWD(NewReadListCardSaveParam, (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4),
    c.ReadListCardSaveParam(first, count1, count2, count3, count4))
FWD(ReadListCardCount, (int32_t* first, int32_t* count1, int32_t* count2, int32_t* count3, int32_t* count4),
    c.ReadListCardSaveParam(first, count1, count2, count3, count4))
FWD(NewSetListCardMaxCount, (int32_t* maximum), c.SetListCardMaxCount(maximum))
FWD(NewSetManagerCardEx, (int32_t group, int32_t kind, const char* cardHex, const char* passwordHex),
    c.SetManagerCardEx(group, kind, cardHex, passwordHex))
FWD(NewReadManagerCard, (int32_t group, int32_t* kind, char* text), c.ReadManagerCard(group, kind, text))
FWD(NewReadManagerCardEx, (int32_t group, int32_t* kind, uint8_t* card), c.protocol().ReadManagerCardEx(group, kind, card))
FWD(NewTestListCard, (const char* card, char** answerBits, int32_t* value, uint8_t** block),
    c.TestListCard(card, answerBits, value, block))

// ---- record and name-list formats ------------------------------------------------------------
FWD(NewReadRecordReturnFormat, (int32_t* length, char* format), c.ReadRecordReturnFormat(length, format))
FWD(NewSetRecordReturnFormat, (int32_t length, const char* format), c.SetRecordReturnFormat(length, format))
FWD(NewReadRecordSaveFormat, (int32_t* length, char* format), c.ReadRecordSaveFormat(length, format))
FWD(NewSetRecordSaveFormat, (const char* format, int32_t length), c.SetRecordSaveFormat(format, length))
FWD(NewReadListCardSaveFormat, (int32_t* length, char* format), c.ReadListCardSaveFormat(length, format))
FWD(NewSetListCardSaveForamt, (const char* format, int32_t length), c.SetListCardSaveFormat(format, length))

// ---- records and real-time records -----------------------------------------------------------
FWD(NewReadClockRecordTotal, (int32_t* first, int32_t* second), c.ReadClockRecordTotal(first, second))
FWD(NewReadRecord, (int32_t kind, int32_t* count, int32_t* start, int32_t* recordLength, uint8_t* records),
    c.ReadRecord(kind, count, start, recordLength, records))
FWD(NewBatchReadRecord, (const char* format, int32_t* count, TDeviceRecordBlock* block, int32_t take),
    dapi::BatchReadRecords(c, format, count, block, take))
FWD(NewBatchReadDelRecord, (const char* format, int32_t mode, int32_t* count, TDeviceRecordBlock* block),
    c.BatchReadDelRecord(format, mode, count, block))
FWD(NewReadRecordNotDel, (const char* format, int32_t start, int32_t* count, TDeviceRecordBlock* block),
    c.ReadRecordBlock(format, start, count, block))
FWD(NewDelRecord, (int32_t mode, int32_t count), c.DelRecord(mode, count))
FWD(NewReadLastCard, (TDeviceRecord* record), c.ReadLastCard(record))
FWD(NewRealReadRecord, (uint8_t* present, void* record), c.RealReadRecord(present, As<qv::TRealTimeRecord>(record)))
FWD(NewRealFeedBack, (int32_t kind, const char* message, const char* card, int32_t a, int32_t b, int32_t cc),
    c.RealFeedBack(kind, message, card, a, b, cc))
FWD(NewRealtimeBack, (const char* card, int32_t kind, int32_t value1, int32_t value2, int32_t value3),
    c.protocol().NewRealtimeBack(card, kind, value1, value2, value3))
FWD(NewRealtimeContranmitQry, (QvRealTimeQuery* record),
    c.protocol().NewRealtimeContranmitQry(reinterpret_cast<qv::TRealTimeQueryRecord*>(record)))
FWD(NewReadRealTimeCardType, (int32_t* type), c.protocol().NewReadRealTimeCardType(type))
FWD(NewSetRealTimeCardType, (int32_t type), c.protocol().NewSetRealTimeCardType(type))

// ---- consumption terminals -------------------------------------------------------------------
FWD(NewConsumeMachineDeductMoney, (int32_t amount, int32_t* status), c.ConsumeMachineDeductMoney(amount, status))
FWD(NewReadConsumeFixPrice, (int32_t* price), c.protocol().ReadConsumeFixPrice(price))
FWD(NewSetConsumeFixPrice, (int32_t price), c.protocol().SetConsumeFixPrice(price))
FWD(NewReadPriceOfmenu, (int32_t* prices), c.protocol().ReadPriceOfmenu(prices))
FWD(NewSetPriceOfmenu, (const int32_t* prices),
    c.protocol().SetPriceOfmenu(dapi::CopiedTable<int32_t, dapi::kMenuPrices>(prices).get()))
FWD(NewReadSpanTimeofPrice, (void* block, int32_t* count), c.protocol().ReadSpanTimeofPrice(As<qv::PriceSpanEntry>(block), count))
FWD(NewSetSpanTimeofPrice, (const void* block, int32_t count), dapi::SetSpanTimes(c, block, count))
FWD(NewReadConsumeTimeSpan, (void* block), c.protocol().NewReadConsumeTimeSpan(As<qv::ConsumeTimeSpan>(block)))
FWD(NewSetConsumeTimeSpan, (int32_t a, int32_t b, int32_t cc, int32_t d, int32_t e),
    c.protocol().NewSetConsumeTimeSpan(a, b, cc, d, e))
FWD(NewReadConsumeTimes, (int32_t* times), c.protocol().NewReadConsumeTimes(times))
FWD(NewSetConsumeTimes, (int32_t times), c.protocol().NewSetConsumeTimes(times))
FWD(NewReadDayConsumelimit, (int32_t* limit), c.protocol().NewReadDayConsumelimit(limit))
FWD(NewSetDayConsumelimit, (int32_t limit), c.protocol().NewSetDayConsumelimit(limit))
FWD(NewReadperConsumelimit, (int32_t* limit), c.protocol().NewReadperConsumelimit(limit))
FWD(NewSetperConsumelimit, (int32_t limit), c.protocol().NewSetperConsumelimit(limit))
FWD(NewGetConsumetimeParam, (int32_t* a, int32_t* b), c.protocol().NewGetConsumetimeParam(a, b))
FWD(NewSetConsumetimeParam, (int32_t a, int32_t b), c.protocol().NewSetConsumetimeParam(a, b))
FWD(NewGetWorkModelSta, (int32_t* a, int32_t* b), c.protocol().NewGetWorkModelSta(a, b))
FWD(NewGetCurrentWorkModelSta, (int32_t* a, int32_t* b), c.protocol().NewGetCurrentWorkModelSta(a, b))
FWD(NewSetWorkModelSta, (int32_t a, int32_t b), c.protocol().NewSetWorkModelSta(a, b))
FWD(NewReadConsumeCardNoMode, (int32_t* mode), c.protocol().NewReadConsumeCardNoMode(mode))
FWD(NewSetConsumeCardNoMode, (int32_t mode), c.protocol().NewSetConsumeCardNoMode(mode))
FWD(NewReadEnterpriseClockId, (void* block), c.protocol().ReadEnterpriseClockId(As<qv::EnterpriseClockId>(block)))
FWD(NewSetEnterpriseClockId, (const void* block),
    c.protocol().SetEnterpriseClockId(dapi::CopiedTable<qv::EnterpriseClockId, qv::kEnterpriseClockIds>(block).get()))
FWD(NewReadCardContrParam,
    (int32_t selector, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6, int32_t* v7),
    dapi::ReadCardControl(c, selector, {v1, v2, v3, v4, v5, v6, v7}))
FWD(NewSetCardContrParam, (int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7),
    c.protocol().NewSetCardContrParam(std::array<int32_t, dapi::kCardControlValues>{v1, v2, v3, v4, v5, v6, v7}.data()))
FWD(NewReadClockAIDData, (QvAidRecord* records), dapi::ReadAidRecords(c, records))
FWD(NewSetClockAIDData,
    (int32_t index, int32_t length, int32_t byte1, int32_t byte2, const uint16_t* text1, const uint16_t* text2),
    c.protocol().SetClockAIDData(index, length, byte1, byte2, reinterpret_cast<const char16_t*>(text1),
                                 reinterpret_cast<const char16_t*>(text2)))
FWD(NewReadSoundSet, (int32_t* a, int32_t* b, int32_t* cc), c.protocol().NewReadSoundSet(a, b, cc))
FWD(NewSetSoundSet, (int32_t a, int32_t b, int32_t cc), c.protocol().NewSetSoundSet(a, b, cc))

// ---- card security ---------------------------------------------------------------------------
FWD(NewReadAuthorMode, (int32_t* mode), c.protocol().NewReadAuthorMode(mode))
FWD(NewSetAuthorMode, (int32_t mode), c.protocol().NewSetAuthorMode(mode))
FWD(NewReadClockKeyAuth, (int32_t* value), c.protocol().NewReadClockKeyAuth(value))
FWD(NewSetClockKeyAuth, (int32_t value), c.protocol().SetClockKeyAuth(value))
FWD(NewSetCPUCardKeySeed, (const char* firstHex, const char* secondHex), c.protocol().SetCPUCardKeySeed(firstHex, secondHex))
FWD(NewReadCPUTransactionFileInfo, (int32_t* file, int32_t* value, char* hexText, int32_t* length),
    c.protocol().NewReadCPUTransactionFileInfo(file, value, hexText, length))
FWD(NewSetCPUTransactionFileInfo, (int32_t file, int32_t value, const char* hexText, int32_t unused),
    c.protocol().NewSetCPUTransactionFileInfo(file, value, hexText, unused))
FWD(NewsetStaticAuthor, (int32_t selector, int32_t count, const char* keyHex),
    c.protocol().NewsetStaticAuthor(selector, count, keyHex))
