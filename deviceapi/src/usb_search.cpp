// The search of USB-attached current-protocol devices: every USB device path the identify
// component lists is opened on this controller's link, the device behind it is called as clock 0
// and asked for its device number and serial, and the link is closed again.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/result_codes.h"
#include "driver_controller.h"

namespace qv::deviceapi {
namespace {

constexpr int32_t kProbeClockId = 0;

// The serial's decimal digits, at least 16 of them, within the 16-byte field (no NUL when they
// fill it).
void PutSerial(int64_t serial, char (&field)[16]) {
  char digits[32] = {};
  std::snprintf(digits, sizeof digits, "%.16" PRId64, serial);
  std::memcpy(field, digits, std::min(sizeof field, strnlen(digits, sizeof digits)));
}

}  // namespace

int32_t DriverController::SearchUSBDevices(TLanDeviceInfo* records) {
  if (records == nullptr) return 0;
  std::memset(records, 0, kLanSearchBufferSize);
  int32_t count = 0;
  for (const std::string& path : UsbDevicePaths()) {
    if (count >= kLanSearchRecords) break;
    TConnectParams probe{};
    probe.clock_id = kProbeClockId;
    probe.link_kind = kLinkUsb;
    std::memcpy(probe.usb_path, path.data(), path.size());
    if (Connect(probe)) {
      if (CallClockOnLink(kProbeClockId)) {
        int32_t number = 0;
        int64_t serial = 0;
        if (protocol().PrivateReadDeviceSerial(&number, &serial) == kOk) {
          TLanDeviceInfo& entry = records[count++];
          PutSerial(serial, entry.search_serial);
          entry.link = probe;
          entry.link.clock_id = number;
        }
      }
      UnCallClockOnLink();
    }
    Disconnect();
  }
  return count;
}

}  // namespace qv::deviceapi
