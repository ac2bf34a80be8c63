// TUSBDevInfoList: the HID device list the reader exports hand out (GetUSBDevInfoList), laid
// out byte for byte.
#pragma once
#include <cstdint>

namespace qv::usb {

// One listed HID device (400 bytes). Texts are NUL-terminated inside their fields.
struct TUSBDevInfo {
  int32_t instance;            // device instance: the number N of the node hidrawN
  char path[128];              // device node that opens the device, e.g. "/dev/hidraw3"
  int32_t path_length;
  char product[128];           // HID product string in the ANSI code page (GBK); empty for
                               // mice and keyboards and for devices that could not be opened
  int32_t description_length;  // length of the device description (the kernel's HID name)
  char class_name[128];        // setup class: "HIDClass", "Mouse" or "Keyboard"
  int32_t class_name_length;
};
static_assert(sizeof(TUSBDevInfo) == 400);

constexpr int32_t kMaxUSBDevices = 32;

// What GetUSBDevInfoList fills (12,804 bytes): a count, then up to 32 entries.
struct TUSBDevInfoList {
  int32_t count;
  TUSBDevInfo devices[kMaxUSBDevices];
};
static_assert(sizeof(TUSBDevInfoList) == 12804);

}  // namespace qv::usb
