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

// The exported calls take these tables as bare byte or char pointers with no size, so the QV_
// sizes the host allocates by must equal what the driver structs occupy. The time group block is
// one flat array of kTimeGroupCount times kTimeGroupEntries entries, and the open-door cards are
// kOpenDoorCardSlots text slots of kOpenDoorCardSlotSize chars laid end to end. TClockIdentity is
// included because GetIdentity copies it byte for byte. Growing any of these structs changes the
// host's interface and stops the build here.
static_assert(sizeof(WeekPropertyEntry) * kWeekPropertyEntries == QV_WEEK_PROPERTY_BLOCK_SIZE &&
                  sizeof(DayPropertyEntry) * kDayPropertyEntries == QV_DAY_PROPERTY_BLOCK_SIZE &&
                  sizeof(TimeGroupEntry) * kTimeGroupCount * kTimeGroupEntries == QV_TIME_GROUP_BLOCK_SIZE &&
                  sizeof(DoorLinkageEntry) * kDoorLinkageEntries == QV_DOOR_LINKAGE_BLOCK_SIZE &&
                  kOpenDoorCardSlots * kOpenDoorCardSlotSize == QV_OPEN_DOOR_CARDS_BLOCK_SIZE &&
                  sizeof(TClockIdentity) == QV_CLOCK_IDENTITY_SIZE,
              "host blocks have the driver tables' sizes");
// ReadCardFormat gives the host no way to state its buffer's capacity, since `length` is an
// output. The host can go by QV_CARD_FORMAT_XML_SIZE alone, so the library's own constant must not
// drift from it.
static_assert(kCardFormatXmlSize == QV_CARD_FORMAT_XML_SIZE);

using WeekTable = HostBlock<WeekPropertyEntry, kWeekPropertyEntries>;
using DayTable = HostBlock<DayPropertyEntry, kDayPropertyEntries>;
using GroupTable = HostBlock<TimeGroupEntry, kTimeGroupCount * kTimeGroupEntries>;
using LinkageTable = HostBlock<DoorLinkageEntry, kDoorLinkageEntries>;
using OpenDoorCards = HostBlock<char, kOpenDoorCardSlots * kOpenDoorCardSlotSize>;

// Door passwords 1, 4 and 5 have four digits: the device keeps them with an unused last pair.
constexpr size_t kShortPassword = 4;
// Two characters that fill the fifth and sixth places of a four-digit password, so "1234" goes to
// the device as "1234FF". Setting appends the pair, and reading removes it by position without
// comparing it, so changing the characters here does not affect the read side.
constexpr const char* kUnusedPair = "FF";
// The single test for the short form, shared by the read and the set path. Both must agree on the
// indexes: one added for setting alone would make the host read back the filler pair as part of
// the password. Any other index, even one out of range, counts as long and goes to the adapter
// untouched.
constexpr bool IsShortPassword(int32_t index) { return index == 1 || index == 4 || index == 5; }

// Reads into a local buffer first so that the filler pair can be cut off before the host sees the
// text. The host's buffer must hold kTextBufferSize bytes, because all of it is cleared and not
// just the length of the password. value is handed straight to the adapter with no null check
// here.
int32_t ReadDoorPassword(DriverController& c, int32_t index, int32_t* value, char* text) {
  // Zeroed so that the text is terminated wherever the adapter stops writing, and so that a read
  // that writes nothing ends up as an empty string.
  char read[kTextBufferSize] = {};
  // The code is kept aside while the text is trimmed and copied, since those steps run for a
  // failed read as well.
  const int32_t result = c.ReadDoorPassword(index, value, read);
  // Clears everything from the fifth character to the end of the buffer: for index 1, "1234FF"
  // becomes "1234", while for index 2 a text such as "123456" stays whole. Wiping the rest, not
  // just two characters, also guarantees a terminator right after the fourth digit. A password
  // shorter than four characters is unaffected, because its terminator comes earlier.
  if (IsShortPassword(index)) std::memset(read + kShortPassword, 0, sizeof(read) - kShortPassword);
  // A host that wants just value can pass a null text; the device is still read and the result
  // returned.
  if (text != nullptr) {
    // Wipes the full buffer size in the host's memory, so a smaller host buffer would be written
    // past its end. It must come before the copy, which adds no terminator of its own and relies
    // on these zeros.
    std::memset(text, 0, kTextBufferSize);
    // The limit of one less than the buffer keeps the last zero byte in place even if the adapter
    // filled the local buffer without a terminator. For "1234", four bytes are copied and the
    // fifth is already 0 from the wipe above.
    std::memcpy(text, read, strnlen(read, kTextBufferSize - 1));
  }
  // Returned unchanged, also when the text was trimmed. After a failure the host's text has been
  // cleared all the same, so an earlier password does not survive in it.
  return result;
}

// Counterpart of ReadDoorPassword: it adds the filler pair that the read path strips, so a host
// works with four digits in both directions and never handles the pair itself.
int32_t SetDoorPassword(DriverController& c, int32_t index, int32_t value, const char* text) {
  // Long passwords go on exactly as given. A null text takes this way out too, whatever the index,
  // because strnlen and std::string below must not be given a null pointer; how null is answered
  // is left to the adapter.
  if (!IsShortPassword(index) || text == nullptr) return c.SetDoorPassword(index, value, text);
  // Takes at most four characters, so "123456" for index 4 becomes "1234". strnlen looks at no
  // more than four bytes, which means a host may pass four digits without a terminator. It also
  // means that a text already carrying the pair, such as "1234FF", is cut back first and does not
  // get a second one.
  std::string password(text, strnlen(text, kShortPassword));
  // Appended directly after what was kept, with no padding in between. The host has to supply all
  // four digits for the pair to land in the fifth and sixth places, where ReadDoorPassword expects
  // to cut.
  password += kUnusedPair;
  // The pointer belongs to the local string and ends with this function, so the adapter can use it
  // during the call but must not hold on to it.
  return c.SetDoorPassword(index, value, password.c_str());
}

// Fills a host byte block with the device's identity record. The block must have
// QV_CLOCK_IDENTITY_SIZE bytes, which the assertion near the top ties to sizeof(TClockIdentity),
// so the record's memory layout is what the host parses.
int32_t GetIdentity(DriverController& c, uint8_t* identity) {
  // The empty braces zero the record, so fields the adapter does not fill reach the host as 0.
  TClockIdentity read{};
  // Passed by reference and filled in place. No status is taken from this call, so the record's
  // contents are all the host has to judge the outcome by.
  c.GetClockIdentity(read);
  // A byte copy puts no alignment demand on the host's pointer, which writing through a cast to
  // TClockIdentity would do. A null identity skips the copy.
  if (identity != nullptr) std::memcpy(identity, &read, sizeof(read));
  // Does not depend on the identity read or on whether identity was null. The other answers of
  // GetDeviceType, for an unknown handle or an old-protocol device, come from its row and not from
  // here.
  return kOk;
}

// Three values the host passes by reference.
int32_t SetBlock(DriverController& c, const int32_t* first, const int32_t* second, const int32_t* third) {
  // All three pointers are checked before any is read, so one null refuses the whole call with
  // kBadParameter and the device never receives a partial set of values.
  if (first == nullptr || second == nullptr || third == nullptr) return kBadParameter;
  // The values are read at the moment of the call, and the host's variables are const here, so
  // nothing is written back. Pointers to 1, 2 and 3 arrive at the adapter as the plain numbers 1,
  // 2, 3 in that order.
  return c.SetBlockParam(*first, *second, *third);
}

}  // namespace
}  // namespace qv::deviceapi::settings

namespace dapi = ::qv::deviceapi;
namespace set = ::qv::deviceapi::settings;
using set::kUnknownMinusOne;
using set::kUnknownTwelve;

// ---- clock, time and work modes -----------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadWeekProperty, (int32_t handle, uint8_t* block), handle, kUnknownTwelve,
              (set::ReadInto<qv::WeekPropertyEntry, qv::kWeekPropertyEntries>(
                  block, [&](qv::WeekPropertyEntry* table) { return c.ReadWeekProperty(table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetWeekProperty, (int32_t handle, const uint8_t* block), handle, kUnknownTwelve,
              c.SetWeekProperty(set::WeekTable(block).get()), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDayProperty, (int32_t handle, int32_t* count, uint8_t* block), handle, kUnknownTwelve,
              (set::ReadInto<qv::DayPropertyEntry, qv::kDayPropertyEntries>(
                  block, [&](qv::DayPropertyEntry* table) { return c.ReadDayProperty(count, table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDayProperty, (int32_t handle, int32_t count, const uint8_t* block), handle, kUnknownTwelve,
              c.SetDayProperty(count, set::DayTable(block).get()), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadTimeGroup, (int32_t handle, int32_t* group, uint8_t* block), handle, kUnknownTwelve,
              (set::ReadInto<qv::TimeGroupEntry, qv::kTimeGroupCount * qv::kTimeGroupEntries>(
                  block, [&](qv::TimeGroupEntry* table) { return c.ReadTimeGroup(group, table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetTimeGroup, (int32_t handle, int32_t group, const uint8_t* block), handle, kUnknownTwelve,
              c.SetTimeGroup(group, set::GroupTable(block).get()), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadAutoCorrectTime, (int32_t handle, int32_t* a, int32_t* b, int32_t* c_), handle,
              kUnknownTwelve, c.ReadAutoCorrectTime(a, b, c_), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetAutoCorrectTime, (int32_t handle, int32_t a, int32_t b, int32_t c_), handle, kUnknownTwelve,
              c.SetAutoCorrectTime(a, b, c_), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, FixedUserParam, (int32_t handle, int32_t value), handle, kUnknownTwelve, c.FixedUserParam(value),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadRecordWarning, (int32_t handle, int32_t* level), handle, kUnknownTwelve,
              c.ReadRecordWarning(level), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetRecordWarning, (int32_t handle, int32_t level), handle, kUnknownTwelve,
              c.SetRecordWarning(level), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadCardTimeInterval_4G, (int32_t handle, int32_t* first, int32_t* second), handle,
              kUnknownTwelve, c.ReadCardTimeInterval(first, second), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardTimeInterval_4G, (int32_t handle, int32_t first, int32_t second), handle, kUnknownTwelve,
              c.SetCardTimeInterval(first, second), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetAllDeviceWorkMode,
              (int32_t handle, int32_t b0, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5, int32_t b6,
               int32_t b7),
              handle, kUnknownTwelve, c.SetAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadAllDeviceWorkMode,
              (int32_t handle, int32_t* b0, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4, int32_t* b5,
               int32_t* b6, int32_t* b7),
              handle, kUnknownTwelve, c.ReadAllDeviceWorkMode(b0, b1, b2, b3, b4, b5, b6, b7), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDeviceWorkMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadDeviceWorkMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDeviceWorkMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetDeviceWorkMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDeviceRecordSaveMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadDeviceRecordSaveMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDeviceRecordSaveMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetDeviceRecordSaveMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDeviceExtraInterMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadDeviceExtraInterMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDeviceExtraInterMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetDeviceExtraInterMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDeviceRingControlMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadDeviceRingControlMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDeviceRingControlMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetDeviceRingControlMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadAttendMachineMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadAttendMachineMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetAttendMachineMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetAttendMachineMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDoorMachineMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadDoorMachineMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorMachineMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetDoorMachineMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadConsumeMachineMode, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadConsumeMachineMode(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetConsumeMachineMode, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetConsumeMachineMode(value), qv::kNotSupported)
// Either protocol: the adapter sends the current-protocol command over the link.
QUORVANEX_API(int32_t) InitDeviceSetting(int32_t handle, int32_t value) {
  // Written out by hand because a QV_EXPORT_ROW entry carries a separate answer for old-protocol
  // devices, and this call wants the same action for both kinds. What remains is the
  // unknown-handle answer and one function to run on the controller. The lambda captures value by
  // reference, so it has to run before this function returns and must not be stored for later.
  return dapi::WithController(handle, kUnknownMinusOne,
                              [&](dapi::DriverController& c) { return c.InitDeviceSetting(value); });
}
// Unlike most rows in this section, an unknown handle answers kUnknownMinusOne here and not
// kUnknownTwelve; hosts can tell the difference, so the two constants are not interchangeable. A
// current-protocol device gives kOk even with a null identity.
QV_EXPORT_ROW(int32_t, GetDeviceType, (int32_t handle, uint8_t* identity), handle, kUnknownMinusOne,
              set::GetIdentity(c, identity), qv::kNotSupported)
// Members kept for hosts that call them; they do nothing.
QV_EXPORT_ROW(int32_t, SelectClockID, (int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, QuickOldCallClock, (int32_t, int32_t), kNoDevice, 0, 0, 0)
QV_EXPORT_ROW(int32_t, QuickCallClock, (int32_t, int32_t, int32_t), kNoDevice, 0, 0, 0)
QUORVANEX_API(int32_t) OldCallClock(int32_t handle, int32_t clockId) { return CallClock(handle, clockId); }

// ---- doors ----------------------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadDoorPassword, (int32_t handle, int32_t index, int32_t* value, char* text), handle,
              kUnknownTwelve, set::ReadDoorPassword(c, index, value, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorPassword, (int32_t handle, int32_t index, int32_t value, const char* text), handle,
              kUnknownTwelve, set::SetDoorPassword(c, index, value, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDoorTimeParam, (int32_t handle, int32_t door, int32_t* value), handle, kUnknownTwelve,
              c.ReadDoorTimeParam(door, value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorTimeParam, (int32_t handle, int32_t door, int32_t value), handle, kUnknownTwelve,
              c.SetDoorTimeParam(door, value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDoorControlParam,
              (int32_t handle, int32_t door, int32_t* a, int32_t* b, int32_t* c_, int32_t* d), handle, kUnknownTwelve,
              c.ReadDoorControlParam(door, a, b, c_, d), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorControlParam, (int32_t handle, int32_t door, int32_t a, int32_t b, int32_t c_, int32_t d),
              handle, kUnknownTwelve, c.SetDoorControlParam(door, a, b, c_, d), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDoorLinkageParam,
              (int32_t handle, int32_t door, int32_t* value, int32_t* count, uint8_t* block), handle, kUnknownTwelve,
              (set::ReadInto<qv::DoorLinkageEntry, qv::kDoorLinkageEntries>(block,
                                                                            [&](qv::DoorLinkageEntry* table) {
                                                                              // Just the table of entries goes through ReadInto;
                                                                              // value and count are the host's own pointers,
                                                                              // filled by the adapter directly. The table has room
                                                                              // for kDoorLinkageEntries entries whatever count
                                                                              // comes back, so the host's block must be the full
                                                                              // QV_DOOR_LINKAGE_BLOCK_SIZE bytes, and count tells
                                                                              // the host how to read it, not how much to allocate.
                                                                              return c.ReadDoorLinkageParam(
                                                                                  door, value, count, table);
                                                                            })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorLinkageParam,
              (int32_t handle, int32_t door, int32_t value, int32_t count, const uint8_t* block), handle,
              kUnknownTwelve, c.SetDoorLinkageParam(door, value, count, set::LinkageTable(block).get()),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, RealControlDoor, (int32_t handle, int32_t action), handle, kUnknownTwelve,
              c.RealControlDoor(action), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, RealReadDoorState, (int32_t handle, int32_t* state), handle, kUnknownTwelve,
              c.RealReadDoorState(state), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDoorReaderEnterType, (int32_t handle, int32_t reader, int32_t* type), handle, kUnknownTwelve,
              c.ReadDoorReaderEnterType(reader, type), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorReaderEnterType, (int32_t handle, int32_t reader, int32_t type), handle, kUnknownTwelve,
              c.SetDoorReaderEnterType(reader, type), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadCardCountOfOpenDoor, (int32_t handle, int32_t* count), handle, kUnknownTwelve,
              c.ReadCardCountOfOpenDoor(count), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardCountOfOpenDoor, (int32_t handle, int32_t count), handle, kUnknownTwelve,
              c.SetCardCountOfOpenDoor(count), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadCardArrayOfOpenDoor, (int32_t handle, int32_t index, int32_t* value, char* cards), handle,
              kUnknownTwelve,
              (set::ReadInto<char, qv::kOpenDoorCardSlots * qv::kOpenDoorCardSlotSize>(
                  cards, [&](char* table) { return c.ReadCardArrayOfOpenDoor(index, value, table); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardArrayOfOpenDoor, (int32_t handle, int32_t index, int32_t value, const char* cards),
              handle, kUnknownTwelve, c.SetCardArrayOfOpenDoor(index, value, set::OpenDoorCards(cards).get()),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDoorOpenKind, (int32_t handle, int32_t* kind), handle, kUnknownTwelve,
              c.ReadDoorOpenKind(kind), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDoorOpenKind, (int32_t handle, int32_t kind), handle, kUnknownTwelve, c.SetDoorOpenKind(kind),
              qv::kNotSupported)

// ---- cards, display and card formats --------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadCardFormatDirectory, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadCardFormatDirectory(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardFormatDirectory, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetCardFormatDirectory(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadBlackLightDisplayType, (int32_t handle, int32_t* type), handle, kUnknownTwelve,
              c.ReadBlackLightDisplayType(type), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetBlackLightDisplayType, (int32_t handle, int32_t type), handle, kUnknownTwelve,
              c.SetBlackLightDisplayType(type), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadScreenSetup, (int32_t handle, int32_t page, char* text), handle, kUnknownTwelve,
              c.ReadDisplaySetupEx(page, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetScreenSetup, (int32_t handle, int32_t page, const char* text), handle, kUnknownTwelve,
              c.SetDisplaySetupEx(page, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadDisplaySetup, (int32_t handle, int32_t page, uint8_t* bytes, int32_t* length), handle,
              kUnknownTwelve, c.ReadDisplaySetup(page, bytes, length), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetDisplaySetup, (int32_t handle, int32_t page, const uint8_t* bytes, int32_t length), handle,
              kUnknownTwelve, c.SetDisplaySetup(page, bytes, length), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadBlockParam, (int32_t handle, int32_t* first, int32_t* second, int32_t* third), handle,
              kUnknownTwelve, c.ReadBlockParam(first, second, third), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetBlockParam,
              (int32_t handle, const int32_t* first, const int32_t* second, const int32_t* third), handle,
              kUnknownTwelve, set::SetBlock(c, first, second, third), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, WriteDeviceICCardPassWord,
              (int32_t handle, int32_t value, const char* firstKey, const char* secondKey), handle, kUnknownTwelve,
              c.WriteICCardPassWord(value, firstKey, secondKey), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadMFCardPasswordSelect, (int32_t handle, int32_t* value), handle, kUnknownTwelve,
              c.ReadMFCardPasswordSelect(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetMFCardPassWordSelect, (int32_t handle, int32_t value), handle, kUnknownTwelve,
              c.SetMFCardPassWordSelect(value), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadClockInResult, (int32_t handle, int32_t* value, char* text), handle, kUnknownTwelve,
              c.ReadClockInResult(value, text), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardResult, (int32_t handle, int32_t unused, const char* text), handle, kUnknownTwelve,
              c.SetClockInResult(text), qv::kNotSupported)
// The card format as one XML text (QV_CARD_FORMAT_XML_SIZE bytes out, its length in `length`).
QV_EXPORT_ROW(int32_t, ReadCardFormat, (int32_t handle, int32_t unused, char* xml, int32_t* length), handle,
              kUnknownTwelve, dapi::ReadCardFormatXml(c, xml, length), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardFormat, (int32_t handle, int32_t unused, const char* xml, int32_t unused2), handle,
              kUnknownTwelve, dapi::WriteCardFormatXml(c, xml), qv::kNotSupported)
