// The second-generation clock, work-mode, door, card and display settings: each a row on a
// device controller adapter for current-protocol devices (an old-protocol device answers 11),
// the door passwords' short form, and the device-type and clock-call members.
#include <algorithm>
#include <cstring>
#include <string>

#include "deviceapi/card_format_xml.h"
#include "identify/iqvidentify.h"
#include "protocol/access_records.h"
#include "setting_export_rows.h"

namespace qv::deviceapi::settings {
namespace {

static_assert(sizeof(WeekPropertyEntry) * kWeekPropertyEntries == QV_WEEK_PROPERTY_BLOCK_SIZE &&
                  sizeof(DayPropertyEntry) * kDayPropertyEntries == QV_DAY_PROPERTY_BLOCK_SIZE &&
                  sizeof(TimeGroupEntry) * kTimeGroupCount * kTimeGroupEntries == QV_TIME_GROUP_BLOCK_SIZE &&
                  sizeof(DoorLinkageEntry) * kDoorLinkageEntries == QV_DOOR_LINKAGE_BLOCK_SIZE &&
                  kOpenDoorCardSlots * kOpenDoorCardSlotSize == QV_OPEN_DOOR_CARDS_BLOCK_SIZE &&
                  sizeof(TClockIdentity) == QV_CLOCK_IDENTITY_SIZE,
              "host blocks have the driver tables' sizes");
static_assert(kCardFormatXmlSize == QV_CARD_FORMAT_XML_SIZE);

using WeekTable = HostBlock<WeekPropertyEntry, kWeekPropertyEntries>;
using DayTable = HostBlock<DayPropertyEntry, kDayPropertyEntries>;
using GroupTable = HostBlock<TimeGroupEntry, kTimeGroupCount * kTimeGroupEntries>;
using LinkageTable = HostBlock<DoorLinkageEntry, kDoorLinkageEntries>;
using OpenDoorCards = HostBlock<char, kOpenDoorCardSlots * kOpenDoorCardSlotSize>;

// Door passwords 1, 4 and 5 have four digits: the device keeps them with an unused last pair.
constexpr size_t kShortPassword = 4;
constexpr const char* kUnusedPair = "FF";
constexpr bool IsShortPassword(int32_t index) { return index == 1 || index == 4 || index == 5; }

int32_t ReadDoorPassword(DriverController& c, int32_t index, int32_t* value, char* text) {
  char read[kTextBufferSize] = {};
  const int32_t result = c.ReadDoorPassword(index, value, read);
  if (IsShortPassword(index)) std::memset(read + kShortPassword, 0, sizeof(read) - kShortPassword);
  if (text != nullptr) {
    std::memset(text, 0, kTextBufferSize);
    std::memcpy(text, read, strnlen(read, kTextBufferSize - 1));
  }
  return result;
}

int32_t SetDoorPassword(DriverController& c, int32_t index, int32_t value, const char* text) {
  if (!IsShortPassword(index) || text == nullptr) return c.SetDoorPassword(index, value, text);
  std::string password(text, strnlen(text, kShortPassword));
  password += kUnusedPair;
  return c.SetDoorPassword(index, value, password.c_str());
}

int32_t GetIdentity(DriverController& c, uint8_t* identity) {
  TClockIdentity read{};
  c.GetClockIdentity(read);
  if (identity != nullptr) std::memcpy(identity, &read, sizeof(read));
  return kOk;
}

// Three values the host passes by reference.
int32_t SetBlock(DriverController& c, const int32_t* first, const int32_t* second, const int32_t* third) {
  if (first == nullptr || second == nullptr || third == nullptr) return kBadParameter;
  return c.SetBlockParam(*first, *second, *third);
}

int32_t NotSupported(IOldQVProtocol&) { return kNotSupported; }

}  // namespace
}  // namespace qv::deviceapi::settings

namespace dapi = ::qv::deviceapi;
namespace set = ::qv::deviceapi::settings;
using set::kUnknownMinusOne;
using set::kUnknownTwelve;

// ---- clock, time and work modes -----------------------------------------------------------------
QV_SETTING_EXPORT(ReadWeekProperty, (int32_t handle, uint8_t* block), kUnknownTwelve,
                  (set::ReadInto<qv::WeekPropertyEntry, qv::kWeekPropertyEntries>(
                      block, [&](qv::WeekPropertyEntry* table) { return c.ReadWeekProperty(table); })))
QUORVANEX_API(int32_t) SetWeekProperty(int32_t handle, const uint8_t* block) {
  const set::WeekTable copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownTwelve, [&](dapi::DriverController& c) { return c.SetWeekProperty(copy.get()); },
      set::NotSupported);
}
QV_SETTING_EXPORT(ReadDayProperty, (int32_t handle, int32_t* count, uint8_t* block), kUnknownTwelve,
                  (set::ReadInto<qv::DayPropertyEntry, qv::kDayPropertyEntries>(
                      block, [&](qv::DayPropertyEntry* table) { return c.ReadDayProperty(count, table); })))
QUORVANEX_API(int32_t) SetDayProperty(int32_t handle, int32_t count, const uint8_t* block) {
  const set::DayTable copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownTwelve, [&](dapi::DriverController& c) { return c.SetDayProperty(count, copy.get()); },
      set::NotSupported);
}
QV_SETTING_EXPORT(ReadTimeGroup, (int32_t handle, int32_t* group, uint8_t* block), kUnknownTwelve,
                  (set::ReadInto<qv::TimeGroupEntry, qv::kTimeGroupCount * qv::kTimeGroupEntries>(
                      block, [&](qv::TimeGroupEntry* table) { return c.ReadTimeGroup(group, table); })))
QUORVANEX_API(int32_t) SetTimeGroup(int32_t handle, int32_t group, const uint8_t* block) {
  const set::GroupTable copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownTwelve, [&](dapi::DriverController& c) { return c.SetTimeGroup(group, copy.get()); },
      set::NotSupported);
}
QV_SETTING_EXPORT(ReadAutoCorrectTime, (int32_t handle, int32_t* a, int32_t* b, int32_t* c_), kUnknownTwelve,
                  c.ReadAutoCorrectTime(a, b, c_))
QV_SETTING_EXPORT(SetAutoCorrectTime, (int32_t handle, int32_t a, int32_t b, int32_t c_), kUnknownTwelve,
                  c.SetAutoCorrectTime(a, b, c_))
QV_SETTING_EXPORT(FixedUserParam, (int32_t handle, int32_t value), kUnknownTwelve, c.FixedUserParam(value))
QV_SETTING_EXPORT(ReadRecordWarning, (int32_t handle, int32_t* level), kUnknownTwelve, c.ReadRecordWarning(level))
QV_SETTING_EXPORT(SetRecordWarning, (int32_t handle, int32_t level), kUnknownTwelve, c.SetRecordWarning(level))
QV_SETTING_EXPORT(ReadCardTimeInterval_4G, (int32_t handle, int32_t* first, int32_t* second), kUnknownTwelve,
                  c.ReadCardTimeInterval(first, second))
QV_SETTING_EXPORT(SetCardTimeInterval_4G, (int32_t handle, int32_t first, int32_t second), kUnknownTwelve,
                  c.SetCardTimeInterval(first, second))
QV_SETTING_EXPORT(SetAllDeviceWorkMode,
                  (int32_t handle, int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5, int32_t b6,
                   int32_t b7),
                  kUnknownTwelve, c.SetAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7))
QV_SETTING_EXPORT(ReadAllDeviceWorkMode,
                  (int32_t handle, int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4, int32_t* b5,
                   int32_t* b6, int32_t* b7),
                  kUnknownTwelve, c.ReadAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7))
#define QV_WORK_MODE_EXPORTS(Reader, Setter, index)                                                     \
  QV_SETTING_EXPORT(Reader, (int32_t handle, int32_t* value), kUnknownTwelve, c.Reader(value))        \
  QV_SETTING_EXPORT(Setter, (int32_t handle, int32_t value), kUnknownTwelve, c.Setter(value))
QV_CONTROLLER_WORK_MODE_BYTES(QV_WORK_MODE_EXPORTS)
#undef QV_WORK_MODE_EXPORTS
// Either protocol: the adapter sends the current-protocol command over the link.
QUORVANEX_API(int32_t) InitDeviceSetting(int32_t handle, int32_t value) {
  return dapi::WithController(handle, kUnknownMinusOne,
                              [&](dapi::DriverController& c) { return c.InitDeviceSetting(value); });
}
QV_ROUTED_EXPORT(int32_t, GetDeviceType, (int32_t handle, uint8_t* identity), kUnknownMinusOne,
                 set::GetIdentity(c, identity), qv::kNotSupported)
// Members kept for hosts that call them; they do nothing.
QUORVANEX_API(int32_t) SelectClockID(int32_t) { return 0; }
QUORVANEX_API(int32_t) QuickOldCallClock(int32_t, int32_t) { return 0; }
QUORVANEX_API(int32_t) QuickCallClock(int32_t, int32_t, int32_t) { return 0; }
QUORVANEX_API(int32_t) OldCallClock(int32_t handle, int32_t clockId) { return CallClock(handle, clockId); }

// ---- doors ----------------------------------------------------------------------------------------
QV_SETTING_EXPORT(ReadDoorPassword, (int32_t handle, int32_t index, int32_t* value, char* text), kUnknownTwelve,
                  set::ReadDoorPassword(c, index, value, text))
QV_SETTING_EXPORT(SetDoorPassword, (int32_t handle, int32_t index, int32_t value, const char* text), kUnknownTwelve,
                  set::SetDoorPassword(c, index, value, text))
QV_SETTING_EXPORT(ReadDoorTimeParam, (int32_t handle, int32_t door, int32_t* value), kUnknownTwelve,
                  c.ReadDoorTimeParam(door, value))
QV_SETTING_EXPORT(SetDoorTimeParam, (int32_t handle, int32_t door, int32_t value), kUnknownTwelve,
                  c.SetDoorTimeParam(door, value))
QV_SETTING_EXPORT(ReadDoorControlParam, (int32_t handle, int32_t door, int32_t* a, int32_t* b, int32_t* c_, int32_t* d),
                  kUnknownTwelve, c.ReadDoorControlParam(door, a, b, c_, d))
QV_SETTING_EXPORT(SetDoorControlParam, (int32_t handle, int32_t door, int32_t a, int32_t b, int32_t c_, int32_t d),
                  kUnknownTwelve, c.SetDoorControlParam(door, a, b, c_, d))
QV_SETTING_EXPORT(ReadDoorLinkageParam, (int32_t handle, int32_t door, int32_t* value, int32_t* count, uint8_t* block),
                  kUnknownTwelve,
                  (set::ReadInto<qv::DoorLinkageEntry, qv::kDoorLinkageEntries>(
                      block, [&](qv::DoorLinkageEntry* table) { return c.ReadDoorLinkageParam(door, value, count, table); })))
QUORVANEX_API(int32_t) SetDoorLinkageParam(int32_t handle, int32_t door, int32_t value, int32_t count,
                                           const uint8_t* block) {
  const set::LinkageTable copy(block);
  return dapi::Routed<int32_t>(
      handle, kUnknownTwelve,
      [&](dapi::DriverController& c) { return c.SetDoorLinkageParam(door, value, count, copy.get()); },
      set::NotSupported);
}
QV_SETTING_EXPORT(RealControlDoor, (int32_t handle, int32_t action), kUnknownTwelve, c.RealControlDoor(action))
QV_SETTING_EXPORT(RealReadDoorState, (int32_t handle, int32_t* state), kUnknownTwelve, c.RealReadDoorState(state))
QV_SETTING_EXPORT(ReadDoorReaderEnterType, (int32_t handle, int32_t reader, int32_t* type), kUnknownTwelve,
                  c.ReadDoorReaderEnterType(reader, type))
QV_SETTING_EXPORT(SetDoorReaderEnterType, (int32_t handle, int32_t reader, int32_t type), kUnknownTwelve,
                  c.SetDoorReaderEnterType(reader, type))
QV_SETTING_EXPORT(ReadCardCountOfOpenDoor, (int32_t handle, int32_t* count), kUnknownTwelve,
                  c.ReadCardCountOfOpenDoor(count))
QV_SETTING_EXPORT(SetCardCountOfOpenDoor, (int32_t handle, int32_t count), kUnknownTwelve,
                  c.SetCardCountOfOpenDoor(count))
QV_SETTING_EXPORT(ReadCardArrayOfOpenDoor, (int32_t handle, int32_t index, int32_t* value, char* cards), kUnknownTwelve,
                  (set::ReadInto<char, qv::kOpenDoorCardSlots * qv::kOpenDoorCardSlotSize>(
                      cards, [&](char* table) { return c.ReadCardArrayOfOpenDoor(index, value, table); })))
QUORVANEX_API(int32_t) SetCardArrayOfOpenDoor(int32_t handle, int32_t index, int32_t value, const char* cards) {
  const set::OpenDoorCards copy(cards);
  return dapi::Routed<int32_t>(
      handle, kUnknownTwelve, [&](dapi::DriverController& c) { return c.SetCardArrayOfOpenDoor(index, value, copy.get()); },
      set::NotSupported);
}
QV_SETTING_EXPORT(ReadDoorOpenKind, (int32_t handle, int32_t* kind), kUnknownTwelve, c.ReadDoorOpenKind(kind))
QV_SETTING_EXPORT(SetDoorOpenKind, (int32_t handle, int32_t kind), kUnknownTwelve, c.SetDoorOpenKind(kind))

// ---- cards, display and card formats --------------------------------------------------------------
QV_SETTING_EXPORT(ReadCardFormatDirectory, (int32_t handle, int32_t* value), kUnknownTwelve,
                  c.ReadCardFormatDirectory(value))
QV_SETTING_EXPORT(SetCardFormatDirectory, (int32_t handle, int32_t value), kUnknownTwelve,
                  c.SetCardFormatDirectory(value))
QV_SETTING_EXPORT(ReadBlackLightDisplayType, (int32_t handle, int32_t* type), kUnknownTwelve,
                  c.ReadBlackLightDisplayType(type))
QV_SETTING_EXPORT(SetBlackLightDisplayType, (int32_t handle, int32_t type), kUnknownTwelve,
                  c.SetBlackLightDisplayType(type))
QV_SETTING_EXPORT(ReadScreenSetup, (int32_t handle, int32_t page, char* text), kUnknownTwelve,
                  c.ReadDisplaySetupEx(page, text))
QV_SETTING_EXPORT(SetScreenSetup, (int32_t handle, int32_t page, const char* text), kUnknownTwelve,
                  c.SetDisplaySetupEx(page, text))
QV_SETTING_EXPORT(ReadDisplaySetup, (int32_t handle, int32_t page, uint8_t* bytes, int32_t* length), kUnknownTwelve,
                  c.ReadDisplaySetup(page, bytes, length))
QV_SETTING_EXPORT(SetDisplaySetup, (int32_t handle, int32_t page, const uint8_t* bytes, int32_t length),
                  kUnknownTwelve, c.SetDisplaySetup(page, bytes, length))
QV_SETTING_EXPORT(ReadBlockParam, (int32_t handle, int32_t* first, int32_t* second, int32_t* third), kUnknownTwelve,
                  c.ReadBlockParam(first, second, third))
QV_SETTING_EXPORT(SetBlockParam, (int32_t handle, const int32_t* first, const int32_t* second, const int32_t* third),
                  kUnknownTwelve, set::SetBlock(c, first, second, third))
QV_SETTING_EXPORT(WriteDeviceICCardPassWord, (int32_t handle, int32_t value, const char* firstKey, const char* secondKey),
                  kUnknownTwelve, c.WriteICCardPassWord(value, firstKey, secondKey))
QV_SETTING_EXPORT(ReadMFCardPasswordSelect, (int32_t handle, int32_t* value), kUnknownTwelve,
                  c.ReadMFCardPasswordSelect(value))
QV_SETTING_EXPORT(SetMFCardPassWordSelect, (int32_t handle, int32_t value), kUnknownTwelve,
                  c.SetMFCardPassWordSelect(value))
QV_SETTING_EXPORT(ReadClockInResult, (int32_t handle, int32_t* value, char* text), kUnknownTwelve,
                  c.ReadClockInResult(value, text))
QV_SETTING_EXPORT(SetCardResult, (int32_t handle, int32_t unused, const char* text), kUnknownTwelve,
                  c.SetClockInResult(text))
// The card format as one XML text (QV_CARD_FORMAT_XML_SIZE bytes out, its length in `length`).
QV_SETTING_EXPORT(ReadCardFormat, (int32_t handle, int32_t unused, char* xml, int32_t* length), kUnknownTwelve,
                  dapi::ReadCardFormatXml(c, xml, length))
QV_SETTING_EXPORT(SetCardFormat, (int32_t handle, int32_t unused, const char* xml, int32_t unused2), kUnknownTwelve,
                  dapi::WriteCardFormatXml(c, xml))
