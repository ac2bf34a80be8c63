// The transport's USB HID reader link (link kind 3), behind the few calls the transport makes.
// The library keeps one reader link: opening closes the one open before.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "transport/usb_paths.h"

namespace qv::transport::usb {

bool Open(const char* path);
// False when closing failed.
bool Close();
// The open device's handle, 0 when none is open.
int32_t DeviceHandle();
// One frame exchange: 0 success, -1 no reader link, -2 not accepted or no good reply.
// `reply` holds 2048 bytes; *reply_length is set on success, 0 otherwise.
int32_t Transfer(const uint8_t* frame, int32_t length, int32_t timeout_ms, uint8_t* reply, int32_t* reply_length);

using DeviceEntry = UsbDevice;
// The HID devices present (as many as the enumeration lists); returns their count (<= 0: none).
int32_t ListDevices(std::vector<DeviceEntry>& out);

}  // namespace qv::transport::usb
