// Link kind 3 in a build without the HID reader link: there is no device to reach, so opening
// fails (-1 from ICommClass.Open), transfers report no reader link and nothing is listed.
#include "usb_link_adapter.h"

namespace qv::transport::usb {

bool Open(const char*) { return false; }
bool Close() { return true; }
int32_t DeviceHandle() { return 0; }

int32_t Transfer(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t* reply_length) {
  if (reply_length) *reply_length = 0;
  return -1;
}

int32_t ListDevices(std::vector<DeviceEntry>& out) {
  out.clear();
  return 0;
}

}  // namespace qv::transport::usb
