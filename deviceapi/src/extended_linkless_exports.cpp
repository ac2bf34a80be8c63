// The extended exports without a link handle: record conversion for older hosts, the name-list
// line value, the model classes, and the network setters by broadcast, each on a short-lived
// current-protocol object of its own.
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "common/com_base.h"
#include "common/device_models.h"
#include "common/result_codes.h"
#include "export_rows.h"
#include "deviceapi/list_texts.h"
#include "protocol/iqvprotocol.h"
#include "record_conversion.h"
#include "setting_export_rows.h"

namespace qv::deviceapi {
namespace {

// The highest clock id a broadcast by clock id can address.
constexpr int32_t kMaxOneByteClockId = 255;

// A current-protocol object of its own for one operation, released when the operation ends
// (also when it throws); `failed` when none can be made.
template <class Operation>
int32_t OnOwnProtocol(int32_t failed, Operation&& operation) {
  ComPtr<IQVProtocol> protocol;
  CreateIQVProtocol(protocol.put());
  if (!protocol) return failed;
  return operation(*protocol.get());
}

int32_t BroadcastLanAddress(int64_t serial, const char* ip, const char* mask, const char* gateway, int32_t port,
                            int32_t kind) {
  return OnOwnProtocol(kFunctionFailed, [&](IQVProtocol& protocol) {
    return protocol.BroadCastSetIP(ip, mask, serial, gateway, port, kind);
  });
}

}  // namespace
}  // namespace qv::deviceapi

using namespace qv::deviceapi;
using qv::kBadParameter;
using qv::kOk;

QUORVANEX_API(void) NewRecordsToICRecords(int32_t count, const TDeviceRecordBlock* block, TOldBatchRecord* records,
                                          int32_t unused) {
  (void)unused;
  qv::Guarded([&] {
    if (block == nullptr) return;
    // The block is the host's until the copy is made; the conversion reads the copy.
    const auto copy = std::make_unique<TDeviceRecordBlock>(*block);
    NewRecordsToOldRecords(count, *copy, records);
  });
}

QUORVANEX_API(QvBool) GetLineValue(const char* line, const char* key, char* value) {
  return qv::Guarded(QvBool{0}, [&]() -> QvBool {
    if (value == nullptr) return 0;
    const std::string_view list = line != nullptr ? std::string_view(line) : std::string_view();
    const std::string_view name = key != nullptr ? std::string_view(key) : std::string_view();
    return AsBool(ParseLineValue(list, name, std::span<char, kLineValueSize>(value, kLineValueSize)));
  });
}

QUORVANEX_API(QvBool) IsClock(int32_t model) { return AsBool(qv::IsClockModel(model)); }
QUORVANEX_API(QvBool) IsMeal(int32_t model) { return AsBool(qv::IsMealModel(model)); }
QUORVANEX_API(QvBool) IsDoor(int32_t model) { return AsBool(qv::IsDoorModel(model)); }

QUORVANEX_API(int32_t) SetK20StaticIP(int32_t handle, int32_t clockId, const char* ip, const char* mask,
                                      const char* gateway, int32_t port, int32_t port2, int32_t setting,
                                      const char* mac) {
  if (handle == 0) {
    // The broadcast carries the clock id in one byte: a larger id would reach another device.
    if (clockId < 1 || clockId > kMaxOneByteClockId) return kBadParameter;
    return qv::Guarded(int32_t{qv::kFunctionFailed}, [&] {
      return OnOwnProtocol(qv::kFunctionFailed, [&](qv::IQVProtocol& protocol) {
        return protocol.BroadCastSetK20StaticIP(clockId, ip, mask, gateway, port, port2, setting, mac);
      });
    });
  }
  return WithController(handle, int32_t{kBadParameter}, [&](DriverController& c) {
    return c.protocol().SetK20StaticIP(ip, mask, gateway, port, port2, setting, mac);
  });
}

QUORVANEX_API(int32_t) BroadCastSetIP(int64_t serial, const char* ip, const char* mask, const char* gateway,
                                      int32_t port, int32_t kind) {
  return qv::Guarded(int32_t{qv::kFunctionFailed},
                     [&] { return BroadcastLanAddress(serial, ip, mask, gateway, port, kind); });
}

QUORVANEX_API(int32_t) QuickSetDeviceIP(const char* address, int32_t netPort, int64_t serial, int32_t clockId,
                                        const char* ip, const char* mask, const char* gateway, int32_t port,
                                        int32_t kind) {
  return qv::Guarded(int32_t{qv::kFunctionFailed}, [&]() -> int32_t {
    if (BroadcastLanAddress(serial, ip, mask, gateway, port, kind) == kOk) return kOk;
    // Nobody took the broadcast: the device at `address` directly. The link stays open.
    const int32_t link = OpenClientSocket(address, netPort);
    if (link == 0 || CallClock(link, clockId) == 0) return qv::kConnectFailed;
    const int32_t result = WithController(link, int32_t{qv::kConnectFailed}, [&](DriverController& c) {
      return settings::SetLanAddress(c, ip, mask, gateway, port, kind);
    });
    UnCallClock(link);
    return result;
  });
}

QUORVANEX_API(void) ChangeStrategyCHSorEn(const char* text, char* result, int32_t toEnglish) {
  qv::Guarded([&] {
    // The text is the host's until the copy is made; it is read up to its NUL.
    auto copy = std::make_unique<char[]>(size_t{QV_STRATEGY_TEXT_SIZE} + 1);
    if (text != nullptr) std::memcpy(copy.get(), text, strnlen(text, size_t{QV_STRATEGY_TEXT_SIZE}));
    OnOwnProtocol(qv::kFunctionFailed, [&](qv::IQVProtocol& protocol) {
      return protocol.ChangeStrategyCHSorEn(copy.get(), result, toEnglish);
    });
  });
}
