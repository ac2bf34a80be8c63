/*
 * Turns received bytes into whole frames with a right CRC, with one strict test for datagrams and
 * a resynchronising buffer for byte streams. A datagram must be exactly one frame, while stream
 * bytes go in through Append and come out of Next one frame at a time until it returns nothing.
 * Between calls start_ marks the first unread byte, and Append erases what lies before it, so a
 * view returned by Next must be used before the next Append.
 */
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
  // On overflow all unread bytes are dropped, and of a chunk larger than kCapacity only the newest
  // part is kept.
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

namespace {

// Length of a whole frame with a right CRC at the start of `bytes`, or 0.
size_t WholeFrameAt(ByteView bytes) {
  QVFrame frame;
  return ReadFrame(bytes, frame) == FrameStatus::kOk && frame.length <= kMaxBlock ? frame.length : 0;
}

}  // namespace

bool FrameReassembler::SkipToLaterFrame(ByteView rest) {
  // A start whose frame is not complete may be a stray 0xAE; a whole frame with a right CRC
  // further on proves it, and is not held back behind it.
  for (size_t at = 1; at < rest.size(); ++at) {
    if (rest[at] == QVFrame::kStart && WholeFrameAt(rest.subspan(at)) != 0) {
      Skip(at, FrameReject::kNoStart);
      return true;
    }
  }
  return false;
}

std::optional<ByteView> FrameReassembler::Next() {
  for (;;) {
    ByteView rest = ByteView(buffer_).subspan(start_);
    const size_t at = FindFrameStart(rest);
    if (at > 0) {
      Skip(at, FrameReject::kNoStart);
      rest = rest.subspan(at);
    }
    if (rest.empty()) return std::nullopt;
    // A low nibble of 2 gives width 3: the length field is then at bytes 5 and 6, so 7 bytes are
    // needed, and a length of 2 makes a frame of 3 + 2 + 6 = 11 bytes.
    const size_t width = rest.size() >= 2 ? static_cast<size_t>(rest[1] & 0x0F) + 1 : 0;
    if (rest.size() < 2 || rest.size() < width + 4) {
      if (SkipToLaterFrame(rest)) continue;
      return std::nullopt;
    }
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
    if (rest.size() < total) {
      if (SkipToLaterFrame(rest)) continue;
      return std::nullopt;
    }
    if (Verify::CRC16(rest.data(), total - 2) != BE16At(rest, total - 2)) {
      // Only the start byte is given up, so a real frame beginning inside the false one is still
      // found.
      Skip(1, FrameReject::kBadCrc);
      continue;
    }
    start_ += total;
    return rest.first(total);
  }
}

}  // namespace qv::upload
