// The HID devices the reader link finds, for the USB path lists.
#pragma once
#include <cstdint>
#include <vector>

#include "usb_paths.h"

namespace qv::transport {

// The HID devices present (as many as the enumeration lists); returns their count (<= 0: none).
int32_t ListUsbDevices(std::vector<UsbDevice>& out);

}  // namespace qv::transport
