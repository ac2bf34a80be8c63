// Reader text commands on a serial port: the write and the reply read. Replies of the RF-SIM
// readers start with 0x90 and a length byte (the bytes that follow, status word included);
// other readers answer "#OK!" plus one byte, or six bytes holding "ESP".
#pragma once
#include <cstddef>
#include <cstdint>

#include "common/bytes.h"

namespace qv {

namespace serialreader {

// A reply is awaited this long.
constexpr int kReadTimeoutMs = 2000;
// A write must be taken by the port within this.
constexpr int kWriteTimeoutMs = 2000;
// At most this many bytes are read at once.
constexpr size_t kReadChunk = 151;
// Longest reply kept (the longest the USB reader passes on), so both paths fit one buffer.
constexpr size_t kMaxReply = 466;
// Handle value that selects the USB reader instead of a serial port.
constexpr int32_t kUsbReaderHandle = 9;

// True for a handle that can be a serial port this suite opened (descriptors 16 and above).
bool IsSerialHandle(int32_t handle);

// Collects a reply from the pieces that arrive and tells when it is complete.
class SerialReply {
 public:
  // Adds a piece (cut to the room left). True once the reply is complete: "#OK!" in a 5-byte
  // reply, "ESP" in a 6-byte one, a 0x90 reply whose length byte's bytes have all come (then
  // the reply is cut there), a 0x90 reply without a usable length byte that ends in a card
  // status word, or a full buffer.
  bool Add(ByteView piece);
  bool complete() const { return complete_; }
  size_t room() const { return kMaxReply - bytes_.size(); }
  const ByteText& bytes() const { return bytes_; }

 private:
  ByteText bytes_;
  bool complete_ = false;
};

}  // namespace serialreader

namespace PublicFunc {

// Writes the bytes to the port. False for a handle that is no serial port, on an error, or when
// the port did not take them within the write time-out.
bool ComWrite(int32_t handle, ByteView text);
// The reply bytes collected until the reply is complete or the read time-out passes (empty
// when nothing came or the handle is no serial port).
ByteText ComRead(int32_t handle);

}  // namespace PublicFunc
}  // namespace qv
