// Record and name-list format texts: both groups report a format as its record length and
// field codes, and accept a new one when the device's reply includes what was sent.
#pragma once
#include <cstdint>

#include "qvprotocol.h"

namespace qv::protocol {

// Caller buffers of the record, list and photo operations.
inline constexpr size_t kCallerBuffer = 1024;

// Reply byte 0 is the record length, the rest the format text (into a cleared 1024-byte buffer).
int32_t ReadFormatText(QVProtocol& driver, const Command& command, int32_t* record_length, char* format);
// Sends the NUL-terminated text with its NUL; the reply must pass the inclusion check.
int32_t SetFormatText(QVProtocol& driver, const Command& command, const char* format);

// The inclusion check: with n reply bytes, n >= 2 and every sent byte at positions 1..n-1
// (bytes past the request read as 0) occurs among reply bytes 1..n-1.
bool ReplyIncludesRequest(ByteView sent, const ReplyView& reply);

// Whole records of `record_length` bytes that `copied` bytes hold: the count a caller may walk
// over its buffer, never more than the device announced.
int32_t RecordsHeld(uint8_t announced, uint8_t record_length, size_t copied);

}  // namespace qv::protocol
