// Checking a device's reply frame against the request it answers.
#pragma once
#include <cstdint>
#include <string>

#include "common/bytes.h"

namespace qv::protocol {

// Request images, replies and reply data are held in buffers of this size.
constexpr size_t kFrameBuffer = 2048;

struct ReplyFrame {
  ByteView data;         // the reply's data (after the command field), inside the received bytes
  uint8_t sequence = 0;  // the reply's sequence number
  uint16_t command = 0;  // the reply's command code
  // Set when the CRC-16 did not match; `frame` then spans the damaged frame.
  bool crc_failed = false;
  ByteView frame;
  size_t address_length = 0;
  uint16_t length_field = 0;
  uint16_t crc_received = 0;
  uint16_t crc_computed = 0;
};

// Finds the first 0xAE in the received bytes and checks the frame there: kCheckError when there
// is none, when its length field is below 2 or runs past the received bytes, or when its CRC-16
// is wrong; kWrongSequence when its sequence number is not `expected_sequence` or its command
// code is not `expected_command` (a reply to another request: its data are never handed out);
// else kOk with the data. Reads nothing outside `received`.
int32_t ParseReplyFrame(ByteView received, uint8_t expected_sequence, uint16_t expected_command, ReplyFrame& out);

// The text of the error-log line for a frame whose CRC failed. Data bytes are shown as "**"
// because keys and passwords travel in some frames; the header and the CRC are shown in hex.
std::string CrcErrorText(const ReplyFrame& f);

}  // namespace qv::protocol
