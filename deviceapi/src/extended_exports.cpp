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
#include "extended_export_rows.h"
#include "format_hex_text.h"
#include "protocol/display_card_records.h"
#include "protocol/setting_records.h"

namespace qv::deviceapi::extended {
namespace {

// The host's records are the driver's, byte for byte.
static_assert(sizeof(QvAIDEntry) == sizeof(AIDEntry) && QV_AID_ENTRIES == kAIDEntries);
static_assert(offsetof(QvAIDEntry, paramIndex) == offsetof(AIDEntry, ParamIndex) &&
              offsetof(QvAIDEntry, aidCode) == offsetof(AIDEntry, AIDCode) &&
              offsetof(QvAIDEntry, aidString) == offsetof(AIDEntry, AIDString));
static_assert(sizeof(QvM1Section) == sizeof(M1Section) && QV_M1_SECTIONS == kM1Sections);
static_assert(sizeof(QvM1FormatEntry) == sizeof(M1FormatEntry) &&
              offsetof(QvM1FormatEntry, sections) == offsetof(M1FormatEntry, sections));
static_assert(sizeof(QvDinnerEntry) == sizeof(DinnerEntry) && QV_DINNER_ENTRIES == kDinnerEntries);
static_assert(offsetof(QvDinnerEntry, begin) == offsetof(DinnerEntry, begin) &&
              offsetof(QvDinnerEntry, value) == offsetof(DinnerEntry, amount));
static_assert(sizeof(QvOutputControl) == sizeof(OutputControl) && QV_OUTPUT_CONTROLS == kOutputControls);
static_assert(sizeof(QvBackLightPeriod) == sizeof(BackLightPeriod) && QV_BACKLIGHT_PERIODS == kBackLightPeriods);
static_assert(QV_WIFI_TEXT_SIZE == 32 && QV_STRATEGY_TEXT_SIZE == 10240);

using OutputTable = settings::HostBlock<OutputControl, kOutputControls>;
using DinnerTable = settings::HostBlock<DinnerEntry, kDinnerEntries>;
using BackLightTable = settings::HostBlock<BackLightPeriod, kBackLightPeriods>;
using settings::ReadInto;

// The device answers the list state and a value, then further bytes that the driver hands out
// in a block of its own; hosts get the first two, and the block is freed here.
int32_t TestListCard(DriverController& c, const char* card, int32_t* state, int32_t* value) {
  uint8_t* rest = nullptr;
  const int32_t result = c.protocol().TestListCard(card, state, value, &rest);
  std::free(rest);
  return result;
}

}  // namespace
}  // namespace qv::deviceapi::extended

namespace dapi = ::qv::deviceapi;
namespace ext = ::qv::deviceapi::extended;
using qv::kBadParameter;

// ---- card-reading parameters ----------------------------------------------------------------------
QV_SETTING_EXPORT(ReadCardGetValueMode,
                  (int32_t handle, int32_t* idCard, int32_t* icCard, int32_t* telecomCard, int32_t* mobileCard),
                  kBadParameter, c.protocol().ReadCardGetValueMode(idCard, icCard, telecomCard, mobileCard))
QV_SETTING_EXPORT(SetCardGetValueMode, (int32_t handle, int32_t first, int32_t second), kBadParameter,
                  c.protocol().SetCardGetValueMode(first, second))
QV_SETTING_EXPORT(ReadReaderAIDInfo, (int32_t handle, QvAIDEntry* table), kBadParameter,
                  (ext::ReadInto<qv::AIDEntry, qv::kAIDEntries>(table, [&](qv::AIDEntry* t) {
                    return c.protocol().ReadReaderAIDInfo(t);
                  })))
QV_SETTING_EXPORT(SetReaderAIDInfo, (int32_t handle, int32_t index, QvAIDEntry entry, int32_t state), kBadParameter,
                  c.protocol().SetReaderAIDInfo(index, std::bit_cast<qv::AIDEntry>(entry), state))
QV_SETTING_EXPORT(ReadCheckCardParam,
                  (int32_t handle, int32_t* m1Switch, int32_t* cpuSwitch, int32_t* third, int32_t* fourth),
                  kBadParameter, c.protocol().ReadCheckCardParam(m1Switch, cpuSwitch, third, fourth))
QV_SETTING_EXPORT(SetCheckCardParam,
                  (int32_t handle, int32_t m1Switch, int32_t cpuSwitch, int32_t third, int32_t fourth), kBadParameter,
                  c.protocol().SetCheckCardParam(m1Switch, cpuSwitch, third, fourth))
QV_SETTING_EXPORT(ReadM1CardFormatParam, (int32_t handle, int32_t index, QvM1FormatEntry* entry), kBadParameter,
                  (ext::ReadInto<qv::M1FormatEntry, 1>(entry, [&](qv::M1FormatEntry* e) {
                    return c.protocol().ReadM1CardFormatParam(index, e);
                  })))
QV_SETTING_EXPORT(SetM1CardFormatParam, (int32_t handle, int32_t index, QvM1FormatEntry entry, int32_t length),
                  kBadParameter,
                  c.protocol().SetM1CardFormatParam(index, std::bit_cast<qv::M1FormatEntry>(entry), length))
QV_SETTING_EXPORT(WriteRFIDCardPassword, (int32_t handle, int32_t index, const char* passwordHex, int32_t length),
                  kBadParameter, c.protocol().WriteRFIDCardPassword(index, passwordHex, length))

// ---- upload server and network --------------------------------------------------------------------
QV_CURRENT_ONLY_EXPORT(DisableDeviceUpLoad, (int32_t handle), c.protocol().DisableDeviceUpLoad())
QV_CURRENT_ONLY_EXPORT(SetUpLoadRemoteIP,
                       (int32_t handle, const char* serverIP, int32_t port, int32_t firstFlag, int32_t secondFlag,
                        int32_t unused),
                       c.protocol().SetUpLoadRemoteIP(serverIP, port, firstFlag, secondFlag, unused))
QV_CURRENT_ONLY_EXPORT(SetUpLoadRemoteDNS,
                       (int32_t handle, const char* serverName, int32_t port, int32_t firstFlag, int32_t secondFlag,
                        int32_t nameOnly, const char* firstAddress, const char* secondAddress),
                       c.protocol().SetUpLoadRemoteDNS(serverName, port, firstFlag, secondFlag, nameOnly, firstAddress,
                                                       secondAddress))
QV_CURRENT_ONLY_EXPORT(ReadRemoteIPorDNS,
                       (int32_t handle, int32_t* configured, char* serverAddress, int32_t* port, int32_t* firstFlag,
                        int32_t* secondFlag, int32_t* nameFlag, char* serverName, int32_t* nameOnly, char* firstAddress,
                        char* secondAddress),
                       c.protocol().ReadRemoteIPorDNS(configured, serverAddress, port, firstFlag, secondFlag, nameFlag,
                                                      serverName, nameOnly, firstAddress, secondAddress))
QV_CURRENT_ONLY_EXPORT(SetOnlineIP, (int32_t handle, const char* ip, int32_t port), c.protocol().SetOnlineIP(ip, port))
QV_CURRENT_ONLY_EXPORT(ReadClockWIFI,
                       (int32_t handle, uint8_t* index, uint8_t* security, char* network, char* password),
                       c.protocol().ReadClockWIFI(index, security, network, password))
QV_CURRENT_ONLY_EXPORT(SetClockWIFI,
                       (int32_t handle, int32_t index, int32_t security, const char* network, const char* password),
                       c.protocol().SetClockWIFI(index, security, network, password))
QV_CURRENT_ONLY_EXPORT(GetClockWIFIID, (int32_t handle, uint8_t* id), c.protocol().GetClockWIFIID(id))
QV_CURRENT_ONLY_EXPORT(SetClockWIFIID, (int32_t handle, int32_t id), c.protocol().SetClockWIFIID(id))

// ---- application mode, formats as hex text, keys --------------------------------------------------
QV_CURRENT_ONLY_EXPORT(ReadClockApplicationMode, (int32_t handle, int32_t* mode),
                       c.protocol().ReadClockApplicationMode(mode))
QV_CURRENT_ONLY_EXPORT(SetClockApplicationMode, (int32_t handle, int32_t mode),
                       c.protocol().SetClockApplicationMode(mode))
QV_CURRENT_ONLY_EXPORT(ReadRecordStorageFormatEx, (int32_t handle, int32_t* length, char* text),
                       dapi::ReadRecordStorageFormatText(c, length, text))
QV_CURRENT_ONLY_EXPORT(ReadRecordReturnFormatEx, (int32_t handle, int32_t* length, char* text),
                       dapi::ReadRecordReturnFormatText(c, length, text))
QV_CURRENT_ONLY_EXPORT(ReadNameListFormatEx, (int32_t handle, int32_t* length, char* text),
                       dapi::ReadNameListFormatText(c, length, text))
QV_CURRENT_ONLY_EXPORT(SetRecordStorageFormatEx, (int32_t handle, const char* text),
                       dapi::SetRecordStorageFormatText(c, text))
QV_CURRENT_ONLY_EXPORT(SetRecordReturnFormatEx, (int32_t handle, const char* text),
                       dapi::SetRecordReturnFormatText(c, text))
QV_CURRENT_ONLY_EXPORT(SetNameListFormatEx, (int32_t handle, const char* text), dapi::SetNameListFormatText(c, text))
QV_CURRENT_ONLY_EXPORT(ReadEMAPKey, (int32_t handle, uint8_t* key, int32_t* length),
                       c.protocol().ReadEMAPKey(key, length))
QV_CURRENT_ONLY_EXPORT(SetEMAPKey, (int32_t handle, const uint8_t* key, int32_t length),
                       c.protocol().SetEMAPKey(key, length))

// ---- consumption ----------------------------------------------------------------------------------
QV_CURRENT_ONLY_EXPORT(ReadConsumeStrategy,
                       (int32_t handle, int32_t kind, int32_t start, int32_t amount, int32_t* ruleCount, int32_t* value,
                        char* text),
                       c.protocol().ReadConsumeStrategy(kind, start, amount, ruleCount, value, text))
QV_CURRENT_ONLY_EXPORT(SetConsumeStrategy, (int32_t handle, const char* text, int32_t* first, int32_t* second),
                       c.protocol().SetConsumeStrategy(text, first, second))
QV_CURRENT_ONLY_EXPORT(ReadWhiteCardControl, (int32_t handle, int32_t* first, int32_t* second, int32_t* third),
                       c.protocol().ReadWhiteCardControl(first, second, third))
QV_CURRENT_ONLY_EXPORT(SetWhiteCardControl, (int32_t handle, int32_t first, int32_t second, int32_t third),
                       c.protocol().SetWhiteCardControl(first, second, third))
QV_CURRENT_ONLY_EXPORT(ReadDinnerParam, (int32_t handle, QvDinnerEntry* table),
                       (ext::ReadInto<qv::DinnerEntry, qv::kDinnerEntries>(table, [&](qv::DinnerEntry* t) {
                         return c.protocol().ReadDinnerParam(t);
                       })))
QV_CURRENT_ONLY_EXPORT_OF_COPY(SetDinnerParam, (int32_t handle, const QvDinnerEntry* table), ext::DinnerTable, table,
                               c.protocol().SetDinnerParam(copy.get()))
QV_CURRENT_ONLY_EXPORT(ReadReserveMode,
                       (int32_t handle, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth),
                       c.protocol().ReadReserveMode(first, second, third, fourth))
QV_CURRENT_ONLY_EXPORT(WriteReserveMode, (int32_t handle, int32_t first, int32_t second, int32_t third, int32_t fourth),
                       c.protocol().WriteReserveMode(first, second, third, fourth))
QV_CURRENT_ONLY_EXPORT(ReadVerifyMode, (int32_t handle, int32_t* first, int32_t* second, int32_t* third),
                       c.protocol().ReadVerifyMode(first, second, third))
QV_CURRENT_ONLY_EXPORT(WriteVerifyMode, (int32_t handle, int32_t first, int32_t second, int32_t third),
                       c.protocol().WriteVerifyMode(first, second, third))

// ---- outputs, photos, list test -------------------------------------------------------------------
QV_CURRENT_ONLY_EXPORT_OF_COPY(RealControlDevice, (int32_t handle, int32_t count, const QvOutputControl* table),
                               ext::OutputTable, table, c.protocol().RealControlDevice(count, copy.get()))
QV_CURRENT_ONLY_EXPORT(ReadPhotoStorageInfo,
                       (int32_t handle, int32_t* recordMax, int32_t* recordStorage, int32_t* lastPhoto,
                        int32_t* photoType),
                       c.protocol().ReadPhotoStorageInfo(recordMax, recordStorage, lastPhoto, photoType))
QV_CURRENT_ONLY_EXPORT(ReadPhotoInfo, (int32_t handle, int32_t photo, int32_t* value),
                       c.protocol().ReadPhotoInfo(photo, value))
QV_CURRENT_ONLY_EXPORT(ReadPhotoData, (int32_t handle, int32_t first, int32_t second, int32_t third, uint8_t* data),
                       c.protocol().ReadPhotoData(first, second, third, data))
QV_CURRENT_ONLY_EXPORT(ReadPhotoType, (int32_t handle, int32_t* type), c.protocol().ReadPhotoType(type))
QV_CURRENT_ONLY_EXPORT(SetPhotoType, (int32_t handle, int32_t type), c.protocol().SetPhotoType(type))
QV_CURRENT_ONLY_EXPORT(TestListCard,
                       (int32_t handle, const char* cardNumber, int32_t* listState, int32_t* value,
                        [[maybe_unused]] void* unused),
                       ext::TestListCard(c, cardNumber, listState, value))

// ---- either protocol ------------------------------------------------------------------------------
QV_ANY_PROTOCOL_EXPORT(PrivateReadMemory,
                       (int32_t handle, int32_t area, uint32_t address, int32_t* length, uint8_t** block,
                        uint8_t* check),
                       c.PrivateReadMemory(area, address, length, block, check))
QV_ANY_PROTOCOL_EXPORT(ReadDisplayBackLight, (int32_t handle, int32_t* count, QvBackLightPeriod* periods),
                       (ext::ReadInto<qv::BackLightPeriod, qv::kBackLightPeriods>(periods, [&](qv::BackLightPeriod* p) {
                         return c.ReadDisplayBackLight(count, p);
                       })))
QV_ANY_PROTOCOL_EXPORT_OF_COPY(SetDisplayBackLight, (int32_t handle, int32_t count, const QvBackLightPeriod* periods),
                               ext::BackLightTable, periods, c.SetDisplayBackLight(count, copy.get()))
QV_ANY_PROTOCOL_EXPORT(ReadDeviceWorkTime,
                       (int32_t handle, int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6),
                       dapi::ReadWorkTime(c, {v1, v2, v3, v4, v5, v6}))
QV_ANY_PROTOCOL_EXPORT(WriteDeviceWorkTime,
                       (int32_t handle, int32_t v1, int32_t v2, int32_t v3, int32_t v4, int32_t v5, int32_t v6),
                       dapi::WriteWorkTime(c, v1, v2, v3, v4, v5, v6))
// The operation receives the address of this export's own copy of the value.
QV_ANY_PROTOCOL_EXPORT(SetTypeAndMode, (int32_t handle, int32_t typeAndMode), c.SetLcdTypeAndMode(&typeAndMode))
QV_ANY_PROTOCOL_EXPORT(GetTypeAndMode, (int32_t handle, int32_t* typeAndMode), c.ReadLcdTypeAndMode(typeAndMode))
