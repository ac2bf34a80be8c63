// Link kind 3: the library's USB HID reader link. Its descriptor is the open HID device's;
// an exchange is one frame transfer of the reader link.
#include <cstring>
#include <memory>
#include <string>

#include "common/result_codes.h"
#include "common/usb_product.h"
#include "common/guard.h"
#include "link.h"
#include "usb_devices.h"
#include "usbreader/usb_link.h"

namespace qv::transport {
namespace {

constexpr int kSendDataTimeoutMs = 200;

// The reply buffers of the transport hold the longest reply the reader link accepts.
static_assert(usb::kMaxReplyLength <= kExchangeBuffer);

int32_t Transfer(ByteView frame, int32_t timeout_ms, uint8_t* reply, int32_t* reply_length) {
  *reply_length = 0;
  if (frame.empty()) return usb::kTransferFailed;
  return usb::USBTransferData(usb::LibraryReaderLink(), frame.data(), frame.size(),
                              static_cast<uint32_t>(TimeoutOrZero(timeout_ms)), reply_length, reply);
}

class UsbLink final : public LinkBackend {
 public:
  int32_t Open(const TConnectParams& params, LinkState& link) const override {
    // The path field need not hold a terminator: read it within its 100 bytes.
    const std::string path(params.usb_path, strnlen(params.usb_path, sizeof params.usb_path));
    if (!usb::OpenLink(path.c_str())) return kCommFailed;
    link.handle = usb::GetUSBDeviceHandle();
    return kOk;
  }

  int32_t Close(int) const override { return usb::CloseLink() ? kOk : kNoHandle; }

  int32_t Exchange(LinkState&, ByteView request, uint8_t* reply, int32_t* reply_length,
                   int32_t timeout_ms) const override {
    return Guarded<int32_t>(kWriteError, [&] { return Transfer(request, timeout_ms, reply, reply_length); });
  }

  int32_t Send(LinkState&, ByteView data, int32_t) const override {
    // The reader acknowledges every frame; the reply is not wanted here.
    uint8_t reply[kExchangeBuffer];
    int32_t reply_length = 0;
    Transfer(data, kSendDataTimeoutMs, reply, &reply_length);
    return kOk;
  }
};

constexpr UsbLink kUsbLink;

}  // namespace

const LinkBackend& UsbBackend() { return kUsbLink; }

int32_t ListUsbDevices(std::vector<UsbDevice>& out) {
  out.clear();
  auto list = std::make_unique<usb::TUSBDevInfoList>();
  std::memset(list.get(), 0, sizeof *list);
  usb::GetUSBDevInfoList(list.get(), false);
  const int32_t count = list->count < usb::kMaxUSBDevices ? list->count : usb::kMaxUSBDevices;
  for (int32_t i = 0; i < count; ++i) {
    const auto& d = list->devices[i];
    out.push_back({std::string(d.path, strnlen(d.path, sizeof d.path)),
                   std::string(d.product, strnlen(d.product, sizeof d.product))});
  }
  return list->count;
}

}  // namespace qv::transport
