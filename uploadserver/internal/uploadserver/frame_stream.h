// The frame tests of the socket threads: a datagram must be exactly one frame; a TCP
// connection's byte stream is cut into frames however the bytes were split or joined.
#pragma once
#include <cstddef>
#include <optional>

#include "common/bytes.h"
#include "uploadserver/upload_types.h"

namespace qv::upload {

// Received blocks of 3 to 1022 bytes are taken; a frame is at most that long.
inline constexpr size_t kMinBlock = 3;
inline constexpr size_t kMaxBlock = 1022;

// Why a received datagram is not one whole frame with a right CRC, or nullopt when it is.
// It must start with 0xAE: a frame behind stray bytes is not looked for.
std::optional<FrameReject> CheckDatagram(ByteView block);

// Reassembles the frames of one TCP connection. Garbage before a frame start, length fields
// below 2, frames over kMaxBlock and CRC failures are counted and skipped by resuming the
// search at the next 0xAE; a start whose frame is still incomplete gives way to a whole frame
// with a right CRC behind it. The held bytes never exceed kCapacity.
class FrameReassembler {
 public:
  static constexpr size_t kCapacity = 4096;

  explicit FrameReassembler(RejectCounters& rejects) : rejects_(rejects) {}

  // Adds received bytes. Take every frame with Next() before adding more.
  void Append(ByteView bytes);
  // The next whole frame (valid until the next call), or nullopt when more bytes are needed.
  std::optional<ByteView> Next();
  // Bytes held for a frame not yet complete.
  size_t pending() const { return buffer_.size() - start_; }

 private:
  void Skip(size_t n, FrameReject reason);
  bool SkipToLaterFrame(ByteView rest);

  RejectCounters& rejects_;
  Bytes buffer_;
  size_t start_ = 0;
};

}  // namespace qv::upload
