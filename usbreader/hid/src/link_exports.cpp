// Exports of the reader link.
#include "export_support.h"
#include "hid/reader_exports.h"

QV_API(bool) OpenUSBDevice(const char* path) {
  return qv::Guarded(false, [&] { return qv::usb::OpenLink(path); });
}

QV_API(bool) CloseUSBDevice() {
  return qv::Guarded(true, [] { return qv::usb::CloseLink(); });
}

QV_API(void) GetUSBDevInfoList(qv::usb::TUSBDevInfoList* list, bool keep_all) {
  // On a failure the list keeps whatever was filled before it.
  qv::Guarded([&] { qv::usb::GetUSBDevInfoList(list, keep_all); });
}
