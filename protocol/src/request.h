// The data part of one request frame, packed field by field. Multi-byte numbers go most
// significant byte first; a whole number put into a narrower field keeps its low bytes.
// A frame carries at most 598 data bytes: anything appended beyond that is dropped and marks
// the request as overflowed, which the exchange refuses with kBadParameter before sending.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "common/bytes.h"

namespace qv::protocol {

class Request {
 public:
  static constexpr size_t kMaxData = 598;

  Request& U8(uint64_t v) { return BE(v, 1); }
  Request& BE16(uint64_t v) { return BE(v, 2); }
  Request& BE32(uint64_t v) { return BE(v, 4); }
  // The low `width` bytes of v (width 1..8), most significant first.
  Request& BE(uint64_t v, size_t width) {
    if (!Reserve(width)) return *this;
    for (size_t i = 0; i < width; ++i) data_[size_ + i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
    size_ += width;
    return *this;
  }
  // A 32-bit value lowest byte first (the few fields the device keeps little-endian).
  Request& LE32(uint32_t v) {
    if (!Reserve(4)) return *this;
    for (size_t i = 0; i < 4; ++i) data_[size_ + i] = static_cast<uint8_t>(v >> (8 * i));
    size_ += 4;
    return *this;
  }
  Request& Bytes(ByteView b) {
    if (!Reserve(b.size())) return *this;
    for (size_t i = 0; i < b.size(); ++i) data_[size_ + i] = b[i];
    size_ += b.size();
    return *this;
  }
  Request& Bytes(const void* p, size_t n) { return Bytes(ByteView(static_cast<const uint8_t*>(p), n)); }
  // Text bytes as they stand (GBK), without a terminator.
  Request& Text(std::string_view s) { return Bytes(AsBytes(s)); }
  // Text bytes followed by one NUL.
  Request& TextZ(std::string_view s) { return Text(s).U8(0); }
  Request& Fill(uint8_t value, size_t n) {
    if (!Reserve(n)) return *this;
    for (size_t i = 0; i < n; ++i) data_[size_ + i] = value;
    size_ += n;
    return *this;
  }
  Request& Zeros(size_t n) { return Fill(0, n); }

  // Overwrites one byte already packed (for counts known only at the end).
  void SetAt(size_t at, uint8_t v) {
    if (at < size_) data_[at] = v;
  }

  bool ok() const { return !overflow_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  ByteView view() const { return {data_.data(), size_}; }
  uint8_t operator[](size_t i) const { return i < size_ ? data_[i] : 0; }

 private:
  bool Reserve(size_t n) {
    if (overflow_ || n > kMaxData - size_) {
      overflow_ = true;
      return false;
    }
    return true;
  }

  std::array<uint8_t, kMaxData> data_{};
  size_t size_ = 0;
  bool overflow_ = false;
};

}  // namespace qv::protocol
