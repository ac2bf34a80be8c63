// Link kind 3 through the library's USB HID reader link.
#include <cstring>
#include <memory>

#include "usb_link_adapter.h"
#include "usbreader/usb_link.h"

namespace qv::transport::usb {

// A null path is refused before OpenLink runs, so the link already open stays as it is.
bool Open(const char* path) { return path != nullptr && qv::usb::OpenLink(path); }
bool Close() { return qv::usb::CloseLink(); }
int32_t DeviceHandle() { return qv::usb::GetUSBDeviceHandle(); }

int32_t Transfer(const uint8_t* frame, int32_t length, int32_t timeout_ms, uint8_t* reply, int32_t* reply_length) {
  *reply_length = 0;
  // This also stops a negative length, which the cast to size_t below would turn into a huge size.
  if (length <= 0) return qv::usb::kTransferFailed;
  // The reply buffers of the transport (2048 bytes) hold the longest reply the link accepts.
  static_assert(qv::usb::kMaxReplyLength <= 2048);
  // A negative time-out becomes 0; cast directly, -1 would wait 4294967295 ms.
  return qv::usb::USBTransferData(qv::usb::LibraryReaderLink(), frame, static_cast<size_t>(length),
                                  static_cast<uint32_t>(timeout_ms < 0 ? 0 : timeout_ms), reply_length, reply);
}

int32_t ListDevices(std::vector<DeviceEntry>& out) {
  out.clear();
  auto list = std::make_unique<qv::usb::TUSBDevInfoList>();
  // Zeroed first, so the count reads 0 if the enumeration fills in nothing.
  std::memset(list.get(), 0, sizeof *list);
  qv::usb::GetUSBDevInfoList(list.get(), false);
  // Bounds the loop to the array; a negative count runs it zero times.
  const int32_t count = list->count < qv::usb::kMaxUSBDevices ? list->count : qv::usb::kMaxUSBDevices;
  for (int32_t i = 0; i < count; ++i) {
    const auto& d = list->devices[i];
    // strnlen keeps the read inside a field that has no terminator.
    out.push_back({std::string(d.path, strnlen(d.path, sizeof d.path)),
                   std::string(d.product, strnlen(d.product, sizeof d.product))});
  }
  // The count as reported, which can be larger than out.size().
  return list->count;
}

}  // namespace qv::transport::usb
