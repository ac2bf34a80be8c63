// The current-device family's connection members and the members whose conversions do not fit
// a row: connecting, testing and upgrading by link record, the LAN search, the device type and
// edition texts, the manager card, the remote server, door passwords, format texts and the link's
// descriptor. The plain members are rows in current_device_rows.cpp.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "adapter_texts.h"
#include "deviceapi/quorvanex.h"
#include "deviceapi/current_device.h"
#include "export_rows.h"
#include "format_hex_text.h"

namespace qv::deviceapi {
namespace {

static_assert(sizeof(QvConnectParams) == sizeof(qv::TConnectParams));
static_assert(offsetof(QvConnectParams, clockId) == offsetof(qv::TConnectParams, clock_id));
static_assert(offsetof(QvConnectParams, address) == offsetof(qv::TConnectParams, address));
static_assert(offsetof(QvConnectParams, netPort) == offsetof(qv::TConnectParams, net_port));
static_assert(offsetof(QvConnectParams, usbPath) == offsetof(qv::TConnectParams, usb_path));
static_assert(offsetof(QvConnectParams, linkKind) == offsetof(qv::TConnectParams, link_kind));
static_assert(QV_CLOCK_IDENTITY_SIZE == sizeof(TClockIdentity));
static_assert(QV_LAN_SEARCH_BUFFER_SIZE == kLanSearchBufferSize);
static_assert(QV_CURRENT_TEXT_SIZE == kTextBufferSize);

constexpr int32_t kConnected = 0;
constexpr int32_t kNotConnected = -1;
// The manager card number is ten decimal characters.
constexpr size_t kManagerCardDigits = 10;
// The remote server's further data counts only in this mode.
constexpr uint8_t kRemoteModeWithData = 2;
// Door passwords 1, 4 and 5 hold two bytes: four characters, the third byte unused ("FF").
constexpr size_t kShortPasswordLength = 4;
constexpr char kUnusedPasswordPair[] = "FF";

qv::TConnectParams KeyOf(const QvConnectParams& params) {
  qv::TConnectParams key;
  std::memcpy(&key, &params, sizeof key);
  return key;
}

// The controller of the record's link becomes the current one.
DriverControllerList::Controller MakeCurrent(const qv::TConnectParams& key) {
  auto controller = Controllers().FindOrAdd(key);
  Library().set_current_controller(controller);
  return controller;
}

// Copies `text` into a caller's buffer of kTextBufferSize bytes, zeroed first (cut to fit).
void IntoTextBuffer(char* buffer, std::string_view text) {
  if (buffer == nullptr) return;
  std::memset(buffer, 0, kTextBufferSize);
  if (!text.empty()) std::memcpy(buffer, text.data(), std::min(text.size(), kTextBufferSize - 1));
}

bool ShortPassword(int32_t index) { return index == 1 || index == 4 || index == 5; }

// The type number in decimal as model digits and suffix: the first three characters the model,
// the rest the suffix index. A number of fewer than four digits lost the model's leading zeros
// (model 063 with suffix 3 is 633): they are put back in front, so the text names the model the
// device reported and PrivateSetDeviceTypeAndEdition sends the same type back.
std::string TypeTextOf(int32_t type_number) {
  std::string digits = std::to_string(std::max(type_number, 0));
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  int32_t index = 0;
  const char* first = digits.data() + 3;
  const char* last = digits.data() + digits.size();
  if (std::from_chars(first, last, index).ptr != last) index = 0;
  return digits.substr(0, 3) + std::string(DeviceTypeSuffix(index));
}

// A type text with a suffix ("123CT", any case) as the device takes it: the model and the
// suffix's index as one hex digit ("1233"); index 16 is written "16". A text without a suffix
// sends index 0 ("123" -> "1230", what such a device reports); a suffix the table does not hold
// gives none, so nothing is sent for a type the device could not report back.
std::optional<std::string> DeviceTypeDigits(std::string_view type_text) {
  const std::string_view model = type_text.substr(0, std::min<size_t>(3, type_text.size()));
  const std::string_view suffix = type_text.substr(model.size());
  std::string out(model);
  if (suffix.empty()) return out + "0";
  const int32_t index = DeviceTypeSuffixIndex(suffix);
  if (index == 0) return std::nullopt;
  if (index == 16) return out + "16";
  return out + "0123456789ABCDEF"[index];
}

int32_t CopyLinkParams(DriverController& c, QvConnectParams* params) {
  if (params == nullptr) return kBadParameter;
  TConnectParams link{};
  c.GetLinkParams(link);
  std::memcpy(params, &link, sizeof link);
  return kOk;
}

int32_t CopyIdentity(DriverController& c, uint8_t* identity) {
  if (identity == nullptr) return kBadParameter;
  TClockIdentity called{};
  c.GetClockIdentity(called);
  std::memcpy(identity, &called, sizeof called);
  return kOk;
}

// Algorithm of the type text: the read's answer, the type text built also after a failure.
int32_t ReadTypeAndEdition(DriverController& c, char* type_text, char* edition_text, uint8_t* block) {
  int32_t type_number = 0;
  const int32_t result = c.PrivateReadDeviceTypeAndEdition(&type_number, edition_text, block);
  IntoTextBuffer(type_text, TypeTextOf(type_number));
  return result;
}

int32_t SetTypeAndEdition(DriverController& c, const char* type_text, const char* edition_text, const char* free_text) {
  const auto digits = DeviceTypeDigits(type_text != nullptr ? type_text : "");
  if (!digits) return kBadParameter;
  return c.PrivateSetDeviceTypeAndEdition(digits->c_str(), edition_text, free_text);
}

int32_t CardLength(DriverController& c, int32_t* card_length) {
  int32_t length = 0;
  c.GetCardLength(length);
  if (card_length != nullptr) *card_length = length;
  return kOk;
}

int32_t SetManagerCardText(DriverController& c, int32_t group, int32_t kind, const char* card, const char* password) {
  std::string digits(card != nullptr ? card : "");
  // Cutting a longer text would name another card.
  if (digits.size() > kManagerCardDigits) return kBadParameter;
  digits.insert(0, kManagerCardDigits - digits.size(), '0');
  return c.protocol().SetManagerCard(group, kind, digits.c_str(), password);
}

int32_t SetRemoteServer(DriverController& c, const char* address, int32_t port, int32_t mode, const uint8_t* rest,
                        int32_t rest_length) {
  if (LowByte(mode) != kRemoteModeWithData) return c.protocol().NewSetRemoteIP(address, port, mode, nullptr, 0);
  return c.protocol().NewSetRemoteIP(address, port, mode, rest, rest_length);
}

int32_t ReadDoorPasswordText(DriverController& c, int32_t index, int32_t* value, char* text) {
  char read[kTextBufferSize] = {};
  const int32_t result = c.protocol().ReadDoorPassword(index, value, read);
  std::string_view password(read, strnlen(read, sizeof read - 1));
  if (ShortPassword(index)) password = password.substr(0, kShortPasswordLength);
  IntoTextBuffer(text, password);
  return result;
}

int32_t SetDoorPasswordText(DriverController& c, int32_t index, int32_t value, const char* text) {
  std::string password(text != nullptr ? text : "");
  if (ShortPassword(index)) password = password.substr(0, kShortPasswordLength) + kUnusedPasswordPair;
  return c.protocol().SetDoorPassword(index, value, password.c_str());
}

}  // namespace
}  // namespace qv::deviceapi

namespace dapi = ::qv::deviceapi;
using dapi::DriverController;

// ---- connection members ------------------------------------------------------------------------

QUORVANEX_API(int32_t) ConnectDevice(QvConnectParams params) {
  return qv::Guarded(dapi::kNotConnected, [&]() -> int32_t {
    const qv::TConnectParams key = dapi::KeyOf(params);
    const auto c = dapi::MakeCurrent(key);
    qv::TConnectParams held{};
    c->GetLinkParams(held);
    // Another clock on the same link: release the called one and open the link afresh.
    if (held.clock_id != key.clock_id) c->Disconnect();
    return c->Connect(key) ? dapi::kConnected : dapi::kNotConnected;
  });
}

QUORVANEX_API(int32_t) ConnectNewDevice(QvConnectParams params) { return ConnectDevice(params); }

QUORVANEX_API(QvBool) TestDevConnction(int32_t, QvConnectParams params) {
  return qv::Guarded(QvBool{0}, [&]() -> QvBool {
    const qv::TConnectParams key = dapi::KeyOf(params);
    const auto c = dapi::MakeCurrent(key);
    if (!c->Connect(key)) return 0;
    return dapi::AsBool(c->CallClockOnLink(key.clock_id));
  });
}

QUORVANEX_API(int32_t) UpgradeProgram(QvConnectParams params, const char* fileName, QvUpgradeProgress progress) {
  return qv::Guarded(int32_t{qv::kConnectFailed}, [&]() -> int32_t {
    const qv::TConnectParams key = dapi::KeyOf(params);
    const auto c = dapi::MakeCurrent(key);
    if (!c->Reconnect(key)) return qv::kConnectFailed;
    // The link closes afterwards whatever happened, also when the upgrade raised.
    struct CloseAfter {
      DriverController& c;
      ~CloseAfter() {
        qv::Guarded([&] { c.Disconnect(); });
      }
    } close_after{*c};
    const dapi::UpgradeProgress on_progress = [progress](int32_t total, int32_t sent) {
      return progress == nullptr || progress(total, sent);
    };
    return c->UpgradeFromFile(key, fileName, on_progress);
  });
}

QUORVANEX_API(int32_t) SearchDev(uint8_t* records, int32_t collectMs, int32_t reserved, int32_t flags) {
  return qv::Guarded(int32_t{0}, [&]() -> int32_t {
    const auto c = dapi::Library().current_controller_or([] { return dapi::Controllers().GetDefault(0); });
    return c->SearchLanOnLink(reinterpret_cast<qv::TLanDeviceInfo*>(records), collectMs, reserved,
                              dapi::LowByte(flags));
  });
}

QUORVANEX_API(void) CloseDevice(void) {
  dapi::OnCurrent(int32_t{0}, [](DriverController& c) { return c.Disconnect(); });
}

QUORVANEX_API(int32_t) GetDevHandle(void) {
  return dapi::OnCurrent(int32_t{0}, [](DriverController& c) -> int32_t {
    qv::ComPtr<qv::ICommClass> comm;
    c.identify().GetCommClass(comm.put());
    return comm ? comm->GetDevHandle() : 0;
  });
}

QV_EXPORT_ROW(int32_t, GetDeviceCP, (QvConnectParams* params), kCurrentDevice, kNoCurrentController,
              dapi::CopyLinkParams(c, params), kAsCurrent)

QUORVANEX_API(int32_t) CheckDeviceType(QvConnectParams params, uint8_t* identity) {
  return dapi::OnCurrent(dapi::kNotConnected, [&](DriverController& c) -> int32_t {
    if (identity == nullptr || !c.CallClockOnLink(params.clockId)) return dapi::kNotConnected;
    qv::TClockIdentity called{};
    c.GetClockIdentity(called);
    std::memcpy(identity, &called, sizeof called);
    return qv::kOk;
  });
}

QV_EXPORT_ROW(int32_t, NewGetDeviceType, (uint8_t* identity), kCurrentDevice, kNoCurrentController,
              dapi::CopyIdentity(c, identity), kAsCurrent)

// ---- device type and edition, language, card length ----------------------------------------

QV_EXPORT_ROW(int32_t, PrivateReadDeviceTypeAndEdition, (char* typeText, char* editionText, uint8_t* block),
              kCurrentDevice, kNoCurrentController, dapi::ReadTypeAndEdition(c, typeText, editionText, block),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, PrivateSetDeviceTypeAndEdition,
              (const char* typeText, const char* editionText, const char* freeText), kCurrentDevice,
              kNoCurrentController, dapi::SetTypeAndEdition(c, typeText, editionText, freeText), kAsCurrent)
QV_EXPORT_ROW(int32_t, SetDeviceLanguage, (int32_t language), kCurrentDevice, kNoCurrentController,
              c.SaveDeviceLanguage(language), kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadDeviceLanguage, (int32_t), kCurrentDevice, kNoCurrentController, int32_t{0}, kAsCurrent)
QV_EXPORT_ROW(int32_t, SetDeviceCardLength, (int32_t), kCurrentDevice, kNoCurrentController, int32_t{0}, kAsCurrent)
QV_EXPORT_ROW(int32_t, ReadDeviceCardLength, (int32_t* cardLength), kCurrentDevice, kNoCurrentController,
              dapi::CardLength(c, cardLength), kAsCurrent)

// ---- manager card, remote server, door passwords ---------------------------------------------

QV_EXPORT_ROW(int32_t, NewSetManagerCard, (int32_t group, int32_t kind, const char* card, const char* password),
              kCurrentDevice, kNoCurrentController, dapi::SetManagerCardText(c, group, kind, card, password),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRemoteIP,
              (const char* address, int32_t port, int32_t mode, const uint8_t* rest, int32_t restLength),
              kCurrentDevice, kNoCurrentController, dapi::SetRemoteServer(c, address, port, mode, rest, restLength),
              kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadDoorPassword, (int32_t index, int32_t* value, char* text), kCurrentDevice,
              kNoCurrentController, dapi::ReadDoorPasswordText(c, index, value, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetDoorPassword, (int32_t index, int32_t value, const char* text), kCurrentDevice,
              kNoCurrentController, dapi::SetDoorPasswordText(c, index, value, text), kAsCurrent)

// ---- format texts ------------------------------------------------------------------------------

QV_EXPORT_ROW(int32_t, NewReadRecordStorageFormatEx, (int32_t * length, char* text), kCurrentDevice,
              kNoCurrentController, dapi::ReadRecordStorageFormatText(c, length, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadRecordReturnFormatEx, (int32_t* length, char* text), kCurrentDevice, kNoCurrentController,
              dapi::ReadRecordReturnFormatText(c, length, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewReadNameListFormatEx, (int32_t* length, char* text), kCurrentDevice, kNoCurrentController,
              dapi::ReadNameListFormatText(c, length, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRecordStorageFormatEx, (const char* text), kCurrentDevice, kNoCurrentController,
              dapi::SetRecordStorageFormatText(c, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetRecordReturnFormatEx, (const char* text), kCurrentDevice, kNoCurrentController,
              dapi::SetRecordReturnFormatText(c, text), kAsCurrent)
QV_EXPORT_ROW(int32_t, NewSetNameListFormatEx, (const char* text), kCurrentDevice, kNoCurrentController,
              dapi::SetNameListFormatText(c, text), kAsCurrent)
