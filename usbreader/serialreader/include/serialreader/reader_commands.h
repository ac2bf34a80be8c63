// Plain command exports of the card readers: one command and its reply on a serial port or
// (handle 9) on the USB reader, current-protocol commands over the USB reader link, and the
// search for the first USB reader that answers.
//
// Output buffers have no size argument: each must hold at least the size given here, and
// nothing is written past it. Text outputs are NUL-terminated.
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/abi.h"

// A counted byte text: `length` bytes at `bytes`, any byte values (NUL included). The command
// arguments travel in this form so their length goes with them.
struct QVByteText {
  const uint8_t* bytes;
  int32_t length;
};

namespace qv::serialreader {

// Sizes of the caller's output buffers, terminating NUL included.
constexpr int32_t kReplyTextSize = 933;             // hex text of the longest reader reply (466 bytes)
constexpr int32_t kNewProtocolReplyTextSize = 977;  // SendNewProtocolCmd: hex text of up to 488 bytes
constexpr int32_t kUsbNewReplySize = 256;           // SendUsbNewCmd: command and data of up to 127 bytes
constexpr int32_t kDevicePathSize = 128;            // GetUSBDevList
// Longest data a current-protocol command over the USB reader carries.
constexpr size_t kMaxNewCommandData = 298;
// The reader is given this long to answer a current-protocol command of SendNewProtocolCmd.
constexpr uint32_t kNewCommandTimeoutMs = 1000;

}  // namespace qv::serialreader

// Sends `command` and returns the reply as upper-case hex text ("" when nothing came). Handle 9
// selects the USB reader (RF-SIM pass-through); any other handle is a serial port opened by
// this suite (16 or above; other values get ""). `timeout` is not used: the serial read waits
// 2000 ms, the USB reader 1000 ms. The text lives in a buffer of the calling thread and stays
// valid until that thread's next call.
QV_API(const char*) SendSimpleCmd(int32_t handle, const QVByteText* command, int32_t timeout);
// As SendSimpleCmd on a serial port; with handle 9 the bytes go as the data of reader command
// `code`. `reply_hex` (kReplyTextSize bytes) is cleared, then receives the reply's hex text.
// True when a reply came. `unused` is not used.
QV_API(bool) SendComUsbCmd(int32_t handle, const QVByteText* command, char* reply_hex, uint16_t code, int32_t unused);
// Sends current-protocol command `command` with `length` data bytes (at most 298) to address
// '0' (0x30) over the USB reader (1000 ms). `buffer` (kNewProtocolReplyTextSize bytes) receives
// the reply's data as hex text when a whole reply frame with a good CRC came, else an empty
// text. Always 0.
QV_API(int32_t) SendNewProtocolCmd(uint16_t command, const uint8_t* data, int32_t length, char* buffer);
// Sends current-protocol command `command` with `data` (0 to 298 bytes) to address 0 over the
// USB reader within `timeout_ms`. `buffer` (kUsbNewReplySize bytes) is zeroed, then receives the
// reply's command and data as hex text. True when a whole reply frame with a good CRC came and
// fits the buffer.
QV_API(bool) SendUsbNewCmd(uint16_t command, const QVByteText* data, char* buffer, int32_t timeout_ms);
// Probes the listed USB readers (product string names the suite) in order with the version
// command; the first that answers stays open and its path goes to `path` (kDevicePathSize
// bytes). 1 when a reader answered, else 0.
QV_API(int32_t) GetUSBDevList(char* path);
