// The two paths of a reader command behind the plain command exports: a serial port or the USB
// reader, and the current-protocol frame over the USB reader link.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/bytes.h"
#include "serialreader/reader_commands.h"

namespace qv::serialreader {

// One reader command on either path: the reply as upper-case hex text (empty when nothing
// came, the write failed or the handle is neither 9 nor a serial port).
std::string SendSimpleCommand(int32_t handle, ByteView command);

// The frame of a current-protocol command for the USB reader: control byte 0 (sequence 0, one
// address byte), the address byte, the command and the data; empty when the data are longer
// than kMaxNewCommandData.
Bytes BuildUsbCommandFrame(uint8_t address, uint16_t command, ByteView data);
// Sends the frame (reversed) over the USB reader link and checks the reply: a whole 0xAE frame
// with a good CRC. Its command and data (the views point into `reply_storage`).
struct NewProtocolReply {
  uint16_t command = 0;
  ByteView data;
};
std::optional<NewProtocolReply> ReadNewProtocolReply(ByteView reply);
std::optional<NewProtocolReply> ExchangeUsbCommand(uint8_t address, uint16_t command, ByteView data,
                                                   uint32_t timeout_ms, Bytes& reply_storage);

}  // namespace qv::serialreader
