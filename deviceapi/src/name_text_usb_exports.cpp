// Exports of the name-list text lines, the device language texts and the USB device search.
// The three handle exports answer 12 for an unknown handle and 11 for an old-protocol device
// (nothing is sent then); a current-protocol device gives the controller's result.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/result_codes.h"
#include "export_rows.h"
#include "name_list_strings.h"

namespace qv::deviceapi {
namespace {

template <class Current>
int32_t CurrentDeviceOnly(int32_t handle, Current&& current) noexcept {
  return WithController(handle, int32_t{kBadParameter}, [&](DriverController& c) -> int32_t {
    if (!c.IsNewProtocol()) return kNotSupported;
    return current(c);
  });
}

}  // namespace
}  // namespace qv::deviceapi

using namespace qv::deviceapi;

static_assert(sizeof(qv::TLanDeviceInfo) == QV_USB_SEARCH_ENTRY_SIZE &&
              qv::kLanSearchBufferSize == QV_USB_SEARCH_BUFFER_SIZE && offsetof(qv::TLanDeviceInfo, search_serial) == 16 &&
              offsetof(qv::TLanDeviceInfo, link) == QV_USB_SEARCH_LINK_OFFSET);

QUORVANEX_API(int32_t) DownLoadNameListByString(int32_t handle, int32_t count, const char* text) {
  return CurrentDeviceOnly(handle, [&](DriverController& c) { return c.DownLoadNameListByString(count, text); });
}

QUORVANEX_API(int32_t) ReadDeviceNameListByString(int32_t handle, int32_t start, int32_t* count, char* text) {
  return CurrentDeviceOnly(handle, [&](DriverController& c) { return c.ReadNameListByString(start, count, text); });
}

QUORVANEX_API(int32_t) ChangeDeviceLanguage(int32_t handle, int32_t direction) {
  return CurrentDeviceOnly(handle, [&](DriverController& c) { return c.ChangeDeviceLanguageTexts(direction); });
}

QUORVANEX_API(void) LineToNameList(const char* line, TNameListEntry* entry) {
  qv::Guarded([&] {
    if (line != nullptr && entry != nullptr) ParseNameListString(line, *entry);
  });
}

QUORVANEX_API(QvBool) SearchUSBDevice(void* records, int32_t* count) {
  return qv::Guarded(QvBool{0}, [&]() -> QvBool {
    if (count != nullptr) *count = 0;
    if (records == nullptr) return 0;
    std::memset(records, 0, QV_USB_SEARCH_BUFFER_SIZE);
    // A controller of its own: the search opens and closes links, which must never be a host's.
    qv::TConnectParams none{};
    none.link_kind = -1;
    DriverController finder(none, Library().is_chang_clock_id());
    const int32_t found = finder.SearchUSBDevices(static_cast<qv::TLanDeviceInfo*>(records));
    if (count != nullptr) *count = found;
    return AsBool(found > 0);
  });
}
