// The library's one USB HID reader link: one open HID device at a time, 64-byte reports, and the
// frame transfer (a frame out as a train of reports, the reply back as one, both acknowledged).
// Each shared library that links this keeps a link of its own. Calls that use the link must not
// overlap; the receive thread behind the transfers is the link's own business.
#pragma once
#include <cstddef>
#include <cstdint>

#include "hid/usb_dev_info.h"

namespace qv::usb {

// Every report, in and out, is 64 bytes with the report id in byte 0.
constexpr size_t kReportSize = 64;
// Longest reply the link accepts; the reply buffer of USBTransferData must hold this many bytes.
constexpr size_t kMaxReplyLength = 488;
// Longest frame the link sends (its length travels in 16 bits).
constexpr size_t kMaxFrameLength = 0xFFFF;

// Results of USBTransferData.
constexpr int32_t kTransferOk = 0;
constexpr int32_t kTransferNoLink = -1;   // no reader link
constexpr int32_t kTransferFailed = -2;   // the frame was not accepted or no good reply came

class ReaderLink;

// The library's one reader link; exists from library start to library end (never null).
ReaderLink* LibraryReaderLink();

// Closes the open device, if any, then opens the HID device node `path` (only nodes the HID
// enumeration lists are opened). True when it could be opened.
bool OpenLink(const char* path);
// Closes the device and frees the transfer state (its receive thread is stopped and joined).
// Always true.
bool CloseLink();
// The open device's handle (a descriptor, 16 or above), 0 when no device is open.
int32_t GetUSBDeviceHandle();

// Sends `frame` (1..kMaxFrameLength bytes) and collects the device's reply within `timeout_ms`
// per wait. On success the reply (1..kMaxReplyLength bytes) is copied to `reply`, which must
// hold kMaxReplyLength bytes, and *reply_length is set to its length; otherwise *reply_length is
// 0 and `reply` may hold partial data. Returns kTransferOk, kTransferNoLink (link is null) or
// kTransferFailed.
int32_t USBTransferData(ReaderLink* link, const uint8_t* frame, size_t frame_length, uint32_t timeout_ms,
                        int32_t* reply_length, uint8_t* reply);

// Lists the present HID devices into `list` (cleared first; at most kMaxUSBDevices). Mice and
// keyboards are listed only with `keep_all`. Uses the library's link: the device open before is
// closed, and the link is left open on the last listed device that is not a mouse or keyboard.
void GetUSBDevInfoList(TUSBDevInfoList* list, bool keep_all);

}  // namespace qv::usb
