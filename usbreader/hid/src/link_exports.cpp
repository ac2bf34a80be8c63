// Exports of the reader link.
#include "export_support.h"
#include "usbreader/reader_exports.h"

QV_API(bool) OpenUSBDevice(const char* path) {
  return qv::usb::Guarded(false, [&] { return qv::usb::OpenLink(path); });
}

QV_API(bool) CloseUSBDevice() {
  return qv::usb::Guarded(true, [] { return qv::usb::CloseLink(); });
}

QV_API(void) GetUSBDevInfoList(qv::usb::TUSBDevInfoList* list, bool keep_all) {
  try {
    qv::usb::GetUSBDevInfoList(list, keep_all);
  } catch (...) {
    // The list keeps whatever was filled before the failure.
  }
}
