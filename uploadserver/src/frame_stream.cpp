#include "uploadserver/frame_stream.h"

#include <algorithm>

#include "common/qvframe.h"
#include "common/verify.h"

namespace qv::upload {

std::optional<FrameReject> CheckDatagram(ByteView block) {
  if (block.size() < kMinBlock) return FrameReject::kTooShort;
  if (block.size() > kMaxBlock) return FrameReject::kTooLong;
  QVFrame frame;
  switch (ReadFrame(block, frame)) {
    case FrameStatus::kOk: break;
    case FrameStatus::kNoStart: return FrameReject::kNoStart;
    case FrameStatus::kIncomplete: return FrameReject::kPastEnd;
    case FrameStatus::kBadLength: return FrameReject::kBadLength;
    case FrameStatus::kBadCrc: return FrameReject::kBadCrc;
  }
  if (frame.length != block.size()) return FrameReject::kTrailingBytes;
  return std::nullopt;
}

void FrameReassembler::Append(ByteView bytes) {
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  if (buffer_.size() + bytes.size() > kCapacity) {
    rejects_.Count(FrameReject::kStreamOverflow);
    buffer_.clear();
    if (bytes.size() > kCapacity) bytes = bytes.last(kCapacity);
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void FrameReassembler::Skip(size_t n, FrameReject reason) {
  rejects_.Count(reason);
  start_ += n;
}

std::optional<ByteView> FrameReassembler::Next() {
  for (;;) {
    ByteView rest = ByteView(buffer_).subspan(start_);
    const size_t at = FindFrameStart(rest);
    if (at > 0) {
      Skip(at, FrameReject::kNoStart);
      rest = rest.subspan(at);
    }
    if (rest.size() < 2) return std::nullopt;
    const size_t width = static_cast<size_t>(rest[1] & 0x0F) + 1;
    if (rest.size() < width + 4) return std::nullopt;
    const size_t length_field = BE16At(rest, 2 + width);
    if (length_field < 2) {
      Skip(1, FrameReject::kBadLength);
      continue;
    }
    const size_t total = width + length_field + 6;
    if (total > kMaxBlock) {
      Skip(1, FrameReject::kTooLong);
      continue;
    }
    if (rest.size() < total) return std::nullopt;
    if (Verify::CRC16(rest.data(), total - 2) != BE16At(rest, total - 2)) {
      Skip(1, FrameReject::kBadCrc);
      continue;
    }
    start_ += total;
    return rest.first(total);
  }
}

}  // namespace qv::upload
