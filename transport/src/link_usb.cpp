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
#include "hid/usb_link.h"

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

// The library keeps one reader link: opening a device (or listing the devices) closes the one
// open before. A transport object whose device was closed that way no longer owns the link,
// and must not reach the device that now holds it.
bool OwnsReaderLink(const LinkState& link) { return link.handle != 0 && usb::GetUSBDeviceHandle() == link.handle; }

class UsbLink final : public LinkBackend {
 public:
  int32_t Open(const TConnectParams& params, LinkState& link) const override {
    // The path field need not hold a terminator: read it within its 100 bytes.
    const std::string path(params.usb_path, strnlen(params.usb_path, sizeof params.usb_path));
    if (!usb::OpenLink(path.c_str())) return kCommFailed;
    link.handle = usb::GetUSBDeviceHandle();
    return kOk;
  }

  // A device closed by another open is closed already; the link now open is someone else's.
  int32_t Close(int fd) const override {
    if (usb::GetUSBDeviceHandle() != fd) return kOk;
    return usb::CloseLink() ? kOk : kNoHandle;
  }

  int32_t Exchange(LinkState& link, ByteView request, uint8_t* reply, int32_t* reply_length,
                   int32_t timeout_ms) const override {
    *reply_length = 0;
    if (!OwnsReaderLink(link)) return kCannotOpenPort;
    return Guarded<int32_t>(kWriteError, [&] { return Transfer(request, timeout_ms, reply, reply_length); });
  }

  int32_t Send(LinkState& link, ByteView data, int32_t) const override {
    if (!OwnsReaderLink(link)) return kCannotOpenPort;
    // The reader acknowledges every frame; the reply is not wanted here.
    uint8_t reply[kExchangeBuffer];
    int32_t reply_length = 0;
    Transfer(data, kSendDataTimeoutMs, reply, &reply_length);
    return kOk;
  }

  bool Write(LinkState& link, ByteView data) const override {
    return OwnsReaderLink(link) && LinkBackend::Write(link, data);
  }
  bool ReadByte(LinkState& link, uint8_t* value) const override {
    return OwnsReaderLink(link) && LinkBackend::ReadByte(link, value);
  }
  bool RawRead(LinkState& link, const RawReadCall& call) const override {
    if (OwnsReaderLink(link)) return LinkBackend::RawRead(link, call);
    if (call.read_length) *call.read_length = 0;
    if (call.error_code) *call.error_code = kRawReadFailed;
    return false;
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
