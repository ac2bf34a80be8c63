// Link kind 3 in a build without the HID reader link: there is no device to reach, so opening
// fails, transfers report no reader link and nothing is listed.
#include "common/result_codes.h"
#include "link.h"
#include "usb_devices.h"

namespace qv::transport {
namespace {

class AbsentUsbLink final : public LinkBackend {
 public:
  int32_t Open(const TConnectParams&, LinkState&) const override { return kCommFailed; }
  int32_t Close(int) const override { return kOk; }
  int32_t Exchange(LinkState&, ByteView, uint8_t*, int32_t* reply_length, int32_t) const override {
    *reply_length = 0;
    return kCommNoReaderLink;
  }
  int32_t Send(LinkState&, ByteView, int32_t) const override { return kOk; }
};

constexpr AbsentUsbLink kAbsentUsbLink;

}  // namespace

const LinkBackend& UsbBackend() { return kAbsentUsbLink; }

int32_t ListUsbDevices(std::vector<UsbDevice>& out) {
  out.clear();
  return 0;
}

}  // namespace qv::transport
