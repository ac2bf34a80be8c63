// The extended exports with a link handle: card-reading parameters of card readers (11 on an
// old-protocol device), the settings of current-protocol devices (12 there) and the few members
// that send their current-protocol command on either protocol. Each is one row on a
// current-protocol operation or a controller adapter; the arguments go on unchanged unless the
// row converts them.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "deviceapi/quorvanex.h"
#include "setting_export_rows.h"
#include "format_hex_text.h"
#include "protocol/display_card_records.h"
#include "protocol/setting_records.h"

namespace qv::deviceapi::extended {
namespace {

// The host's records are the driver's, byte for byte.
static_assert(sizeof(QvAIDEntry) == sizeof(AIDEntry) && QV_AID_ENTRIES == kAIDEntries);
// Equal sizes alone would let two fields trade places unnoticed, so the position of each named
// field is compared as well. SetReaderAIDInfo turns the host's entry into a qv::AIDEntry with
// std::bit_cast, which copies bytes and knows nothing of field names, and ReadReaderAIDInfo has
// the driver fill the host's table through a qv::AIDEntry pointer. If paramIndex and aidCode were
// swapped on one side only, both exports would still compile without this check, and each value
// would arrive in the wrong field.
static_assert(offsetof(QvAIDEntry, paramIndex) == offsetof(AIDEntry, ParamIndex) &&
              offsetof(QvAIDEntry, aidCode) == offsetof(AIDEntry, AIDCode) &&
              offsetof(QvAIDEntry, aidString) == offsetof(AIDEntry, AIDString));
// A section is checked apart from the entry that holds it, because the entry's total size can't
// show how it is divided: 4 sections of 8 bytes and 8 sections of 4 bytes both take 32. With the
// section size and the section count each equal, section i starts at the same distance from the
// first one on both sides. Only sizes are compared here, so a change to the order of fields inside
// a section has to be made in both structs together.
static_assert(sizeof(QvM1Section) == sizeof(M1Section) && QV_M1_SECTIONS == kM1Sections);
// SetM1CardFormatParam passes its entry by value through std::bit_cast, which compiles only for
// types of equal size, and ReadM1CardFormatParam goes through ReadInto with a count of 1, so a
// single entry is exchanged per call. The offset of sections fixes how many bytes stand in front
// of it. A field added before sections on one side would shift every section, even if padding at
// the end happened to keep the total size equal.
static_assert(sizeof(QvM1FormatEntry) == sizeof(M1FormatEntry) &&
              offsetof(QvM1FormatEntry, sections) == offsetof(M1FormatEntry, sections));
// The entry size is the stride of the table: entry i begins at i times that size. If the driver's
// entry were 4 bytes longer than the host's, entry 3 would be looked for 12 bytes too far on, and
// the error would grow with each entry. The counts must agree too, because no count is passed by
// ReadDinnerParam or SetDinnerParam; ReadInto and DinnerTable take kDinnerEntries as the length,
// whatever the host has allocated.
static_assert(sizeof(QvDinnerEntry) == sizeof(DinnerEntry) && QV_DINNER_ENTRIES == kDinnerEntries);
// The host's field value and the driver's field amount are the same bytes under two names, and
// this line is what ties them together. Either name may change freely as long as the offset stays.
// Moving one of them needs the same move in the other struct, since ReadDinnerParam and
// SetDinnerParam exchange whole entries and have no step that assigns field by field.
static_assert(offsetof(QvDinnerEntry, begin) == offsetof(DinnerEntry, begin) &&
              offsetof(QvDinnerEntry, value) == offsetof(DinnerEntry, amount));
// RealControlDevice takes a count from the host but wraps the table in an OutputTable, whose
// length is kOutputControls whatever that count says; the count itself goes to the driver
// unchanged. The OutputTable is a temporary inside the row's expression, so it is built only after
// a current-protocol controller has been found, and it lives until the driver call returns. A
// pointer obtained from its get() must not be kept beyond that call.
static_assert(sizeof(QvOutputControl) == sizeof(OutputControl) && QV_OUTPUT_CONTROLS == kOutputControls);
// Both backlight rows have kAsCurrent in their old column, so this layout is used for devices of
// either protocol, unlike the tables above, whose rows answer an old-protocol device with a fixed
// code. Reading goes through ReadInto and writing through BackLightTable, each with
// kBackLightPeriods as the length. The count travels beside the table, as a pointer when reading
// and as a plain value when writing, and does not alter that length.
static_assert(sizeof(QvBackLightPeriod) == sizeof(BackLightPeriod) && QV_BACKLIGHT_PERIODS == kBackLightPeriods);
// These two sizes are compared with plain numbers, so changing either one stops the build here and
// forces a look at the code that relies on it. ReadClockWIFI hands over the network and password
// buffers without any length, so the driver isn't told how much room the host has.
// ChangeStrategyCHSorEn allocates 10240 + 1 = 10241 zeroed characters and copies at most 10240,
// which keeps the last one as the terminating NUL even for a text of full length.
static_assert(QV_WIFI_TEXT_SIZE == 32 && QV_STRATEGY_TEXT_SIZE == 10240);

using OutputTable = settings::HostBlock<OutputControl, kOutputControls>;
using DinnerTable = settings::HostBlock<DinnerEntry, kDinnerEntries>;
using BackLightTable = settings::HostBlock<BackLightPeriod, kBackLightPeriods>;
using settings::ReadInto;

// The device answers the list state and a value, then further bytes that the driver hands out
// in a block of its own; hosts get the first two, and the block is freed here.
int32_t TestListCard(DriverController& c, const char* card, int32_t* state, int32_t* value) {
  // The null start matters when the driver returns without handing out a block, for instance after
  // a failure: the free below then receives null and does nothing. Left uninitialized, the pointer
  // would hold an arbitrary address and the free would be undefined behaviour.
  uint8_t* rest = nullptr;
  // The host's own state and value pointers go to the driver as they came, so whatever it writes
  // there is already in place when this returns. The code is kept in a variable instead of being
  // returned at once, because the block still has to be released. The row calls this helper only
  // for a current-protocol device.
  const int32_t result = c.protocol().TestListCard(card, state, value, &rest);
  // The block is released whatever the result code says, since a failing call may have set the
  // pointer too. It has to be std::free, the counterpart of malloc: delete[] or a smart pointer
  // with its default deleter would not match. A change in how the driver allocates this block must
  // be followed here.
  std::free(rest);
  // The driver's code becomes the export's answer unchanged. A host that gets kBadParameter can't
  // tell from the code alone whether the driver gave it or the row did, for an unknown handle, an
  // old-protocol device or an exception.
  return result;
}

}  // namespace
}  // namespace qv::deviceapi::extended

namespace dapi = ::qv::deviceapi;
namespace ext = ::qv::deviceapi::extended;
using qv::kBadParameter;

// ---- card-reading parameters ----------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadCardGetValueMode,
              (int32_t handle, int32_t* idCard, int32_t* icCard, int32_t* telecomCard, int32_t* mobileCard), handle,
              kBadParameter, c.protocol().ReadCardGetValueMode(idCard, icCard, telecomCard, mobileCard),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCardGetValueMode, (int32_t handle, int32_t first, int32_t second), handle, kBadParameter,
              c.protocol().SetCardGetValueMode(first, second), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadReaderAIDInfo, (int32_t handle, QvAIDEntry* table), handle, kBadParameter,
              (ext::ReadInto<qv::AIDEntry, qv::kAIDEntries>(
                  table, [&](qv::AIDEntry* t) { return c.protocol().ReadReaderAIDInfo(t); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetReaderAIDInfo, (int32_t handle, int32_t index, QvAIDEntry entry, int32_t state), handle,
              kBadParameter, c.protocol().SetReaderAIDInfo(index, std::bit_cast<qv::AIDEntry>(entry), state),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadCheckCardParam,
              (int32_t handle, int32_t* m1Switch, int32_t* cpuSwitch, int32_t* third, int32_t* fourth), handle,
              kBadParameter, c.protocol().ReadCheckCardParam(m1Switch, cpuSwitch, third, fourth), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetCheckCardParam,
              (int32_t handle, int32_t m1Switch, int32_t cpuSwitch, int32_t third, int32_t fourth), handle,
              kBadParameter, c.protocol().SetCheckCardParam(m1Switch, cpuSwitch, third, fourth), qv::kNotSupported)
QV_EXPORT_ROW(int32_t, ReadM1CardFormatParam, (int32_t handle, int32_t index, QvM1FormatEntry* entry), handle,
              kBadParameter,
              (ext::ReadInto<qv::M1FormatEntry, 1>(
                  entry, [&](qv::M1FormatEntry* e) { return c.protocol().ReadM1CardFormatParam(index, e); })),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, SetM1CardFormatParam, (int32_t handle, int32_t index, QvM1FormatEntry entry, int32_t length),
              handle, kBadParameter,
              c.protocol().SetM1CardFormatParam(index, std::bit_cast<qv::M1FormatEntry>(entry), length),
              qv::kNotSupported)
QV_EXPORT_ROW(int32_t, WriteRFIDCardPassword, (int32_t handle, int32_t index, const char* passwordHex, int32_t length),
              handle, kBadParameter, c.protocol().WriteRFIDCardPassword(index, passwordHex, length), qv::kNotSupported)

// ---- upload server and network --------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, DisableDeviceUpLoad, (int32_t handle), handle, qv::kBadParameter,
              c.protocol().DisableDeviceUpLoad(), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetUpLoadRemoteIP,
              (int32_t handle, const char* serverIP, int32_t port, int32_t firstFlag, int32_t secondFlag,
               int32_t unused),
              handle, qv::kBadParameter, c.protocol().SetUpLoadRemoteIP(serverIP, port, firstFlag, secondFlag, unused),
              qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetUpLoadRemoteDNS,
              (int32_t handle, const char* serverName, int32_t port, int32_t firstFlag, int32_t secondFlag,
               int32_t nameOnly, const char* firstAddress, const char* secondAddress),
              handle, qv::kBadParameter,
              c.protocol().SetUpLoadRemoteDNS(serverName, port, firstFlag, secondFlag, nameOnly, firstAddress,
                                              secondAddress),
              qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadRemoteIPorDNS,
              (int32_t handle, int32_t* configured, char* serverAddress, int32_t* port, int32_t* firstFlag,
               int32_t* secondFlag, int32_t* nameFlag, char* serverName, int32_t* nameOnly, char* firstAddress,
               char* secondAddress),
              handle, qv::kBadParameter,
              c.protocol().ReadRemoteIPorDNS(configured, serverAddress, port, firstFlag, secondFlag, nameFlag,
                                             serverName, nameOnly, firstAddress, secondAddress),
              qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetOnlineIP, (int32_t handle, const char* ip, int32_t port), handle, qv::kBadParameter,
              c.protocol().SetOnlineIP(ip, port), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadClockWIFI,
              (int32_t handle, uint8_t* index, uint8_t* security, char* network, char* password), handle,
              qv::kBadParameter, c.protocol().ReadClockWIFI(index, security, network, password), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetClockWIFI,
              (int32_t handle, int32_t index, int32_t security, const char* network, const char* password), handle,
              qv::kBadParameter, c.protocol().SetClockWIFI(index, security, network, password), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, GetClockWIFIID, (int32_t handle, uint8_t* id), handle, qv::kBadParameter,
              c.protocol().GetClockWIFIID(id), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetClockWIFIID, (int32_t handle, int32_t id), handle, qv::kBadParameter,
              c.protocol().SetClockWIFIID(id), qv::kBadParameter)

// ---- application mode, formats as hex text, keys --------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadClockApplicationMode, (int32_t handle, int32_t* mode), handle, qv::kBadParameter,
              c.protocol().ReadClockApplicationMode(mode), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetClockApplicationMode, (int32_t handle, int32_t mode), handle, qv::kBadParameter,
              c.protocol().SetClockApplicationMode(mode), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadRecordStorageFormatEx, (int32_t handle, int32_t* length, char* text), handle,
              qv::kBadParameter, dapi::ReadRecordStorageFormatText(c, length, text), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadRecordReturnFormatEx, (int32_t handle, int32_t* length, char* text), handle,
              qv::kBadParameter, dapi::ReadRecordReturnFormatText(c, length, text), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadNameListFormatEx, (int32_t handle, int32_t* length, char* text), handle, qv::kBadParameter,
              dapi::ReadNameListFormatText(c, length, text), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetRecordStorageFormatEx, (int32_t handle, const char* text), handle, qv::kBadParameter,
              dapi::SetRecordStorageFormatText(c, text), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetRecordReturnFormatEx, (int32_t handle, const char* text), handle, qv::kBadParameter,
              dapi::SetRecordReturnFormatText(c, text), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetNameListFormatEx, (int32_t handle, const char* text), handle, qv::kBadParameter,
              dapi::SetNameListFormatText(c, text), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadEMAPKey, (int32_t handle, uint8_t* key, int32_t* length), handle, qv::kBadParameter,
              c.protocol().ReadEMAPKey(key, length), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetEMAPKey, (int32_t handle, const uint8_t* key, int32_t length), handle, qv::kBadParameter,
              c.protocol().SetEMAPKey(key, length), qv::kBadParameter)

// ---- consumption ----------------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, ReadConsumeStrategy,
              (int32_t handle, int32_t kind, int32_t start, int32_t amount, int32_t* ruleCount, int32_t* value,
               char* text),
              handle, qv::kBadParameter, c.protocol().ReadConsumeStrategy(kind, start, amount, ruleCount, value, text),
              qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetConsumeStrategy, (int32_t handle, const char* text, int32_t* first, int32_t* second), handle,
              qv::kBadParameter, c.protocol().SetConsumeStrategy(text, first, second), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadWhiteCardControl, (int32_t handle, int32_t* first, int32_t* second, int32_t* third), handle,
              qv::kBadParameter, c.protocol().ReadWhiteCardControl(first, second, third), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetWhiteCardControl, (int32_t handle, int32_t first, int32_t second, int32_t third), handle,
              qv::kBadParameter, c.protocol().SetWhiteCardControl(first, second, third), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadDinnerParam, (int32_t handle, QvDinnerEntry* table), handle, qv::kBadParameter,
              (ext::ReadInto<qv::DinnerEntry, qv::kDinnerEntries>(
                  table, [&](qv::DinnerEntry* t) { return c.protocol().ReadDinnerParam(t); })),
              qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetDinnerParam, (int32_t handle, const QvDinnerEntry* table), handle, qv::kBadParameter,
              c.protocol().SetDinnerParam(ext::DinnerTable(table).get()), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadReserveMode,
              (int32_t handle, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth), handle,
              qv::kBadParameter, c.protocol().ReadReserveMode(first, second, third, fourth), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, WriteReserveMode, (int32_t handle, int32_t first, int32_t second, int32_t third, int32_t fourth),
              handle, qv::kBadParameter, c.protocol().WriteReserveMode(first, second, third, fourth), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadVerifyMode, (int32_t handle, int32_t* first, int32_t* second, int32_t* third), handle,
              qv::kBadParameter, c.protocol().ReadVerifyMode(first, second, third), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, WriteVerifyMode, (int32_t handle, int32_t first, int32_t second, int32_t third), handle,
              qv::kBadParameter, c.protocol().WriteVerifyMode(first, second, third), qv::kBadParameter)

// ---- outputs, photos, list test -------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, RealControlDevice, (int32_t handle, int32_t count, const QvOutputControl* table), handle,
              qv::kBadParameter, c.protocol().RealControlDevice(count, ext::OutputTable(table).get()),
              qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadPhotoStorageInfo,
              (int32_t handle, int32_t* recordMax, int32_t* recordStorage, int32_t* lastPhoto, int32_t* photoType),
              handle, qv::kBadParameter,
              c.protocol().ReadPhotoStorageInfo(recordMax, recordStorage, lastPhoto, photoType), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadPhotoInfo, (int32_t handle, int32_t photo, int32_t* value), handle, qv::kBadParameter,
              c.protocol().ReadPhotoInfo(photo, value), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadPhotoData, (int32_t handle, int32_t first, int32_t second, int32_t third, uint8_t* data),
              handle, qv::kBadParameter, c.protocol().ReadPhotoData(first, second, third, data), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, ReadPhotoType, (int32_t handle, int32_t* type), handle, qv::kBadParameter,
              c.protocol().ReadPhotoType(type), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, SetPhotoType, (int32_t handle, int32_t type), handle, qv::kBadParameter,
              c.protocol().SetPhotoType(type), qv::kBadParameter)
QV_EXPORT_ROW(int32_t, TestListCard,
              (int32_t handle, const char* cardNumber, int32_t* listState, int32_t* value,
               [[maybe_unused]] void* unused),
              handle, qv::kBadParameter, ext::TestListCard(c, cardNumber, listState, value), qv::kBadParameter)

// ---- either protocol ------------------------------------------------------------------------------
QV_EXPORT_ROW(int32_t, PrivateReadMemory,
              (int32_t handle, int32_t area, uint32_t address, int32_t* length, uint8_t** block, uint8_t* check),
              handle, qv::kBadParameter, c.protocol().PrivateReadMemory(area, address, length, block, check),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadDisplayBackLight, (int32_t handle, int32_t* count, QvBackLightPeriod* periods), handle,
              qv::kBadParameter,
              (ext::ReadInto<qv::BackLightPeriod, qv::kBackLightPeriods>(
                  periods, [&](qv::BackLightPeriod* p) { return c.protocol().ReadDisplayBackLight(count, p); })),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, SetDisplayBackLight, (int32_t handle, int32_t count, const QvBackLightPeriod* periods), handle,
              qv::kBadParameter, c.SetDisplayBackLight(count, ext::BackLightTable(periods).get()), kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadDeviceWorkTime,
              (int32_t handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6), handle,
              qv::kBadParameter, dapi::ReadWorkTime(c, {v1, v2, v3, v4, v5, v6}), kAsCurrent)
QV_EXPORT_ROW(int32_t, WriteDeviceWorkTime,
              (int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6), handle,
              qv::kBadParameter, dapi::WriteWorkTime(c, v1, v2, v3, v4, v5, v6), kAsCurrent)
// The operation receives the address of this export's own copy of the value.
QV_EXPORT_ROW(int32_t, SetTypeAndMode, (int32_t handle, int32_t typeAndMode), handle, qv::kBadParameter,
              c.protocol().SetTypeAndMode(&typeAndMode), kAsCurrent)
QV_EXPORT_ROW(int32_t, GetTypeAndMode, (int32_t handle, int32_t* typeAndMode), handle, qv::kBadParameter,
              c.protocol().GetTypeAndMode(typeAndMode), kAsCurrent)
