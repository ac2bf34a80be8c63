// Read access to the data of a device reply. Every read is bounded by the data the device sent:
// bytes past the end read as 0, texts and byte ranges are cut at the end, and nothing outside
// the reply is ever touched.
#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/bytes.h"

namespace qv::protocol {

class ReplyView {
 public:
  ReplyView() = default;
  explicit ReplyView(ByteView data) : data_(data) {}

  size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  ByteView all() const { return data_; }

  uint8_t U8(size_t i) const { return ByteAt(data_, i); }
  uint16_t BE16(size_t i) const { return BE16At(data_, i); }
  uint32_t BE32(size_t i) const { return BE32At(data_, i); }
  // `width` bytes (1..8) from i, most significant first.
  uint64_t BE(size_t i, size_t width) const {
    uint64_t v = 0;
    for (size_t k = 0; k < width; ++k) v = v << 8 | U8(i + k);
    return v;
  }
  uint32_t LE32(size_t i) const {
    return uint32_t{U8(i)} | uint32_t{U8(i + 1)} << 8 | uint32_t{U8(i + 2)} << 16 | uint32_t{U8(i + 3)} << 24;
  }

  // Up to `count` bytes from `from`, cut at the end of the data.
  ByteView Bytes(size_t from, size_t count) const {
    if (from >= data_.size()) return {};
    return data_.subspan(from, count < data_.size() - from ? count : data_.size() - from);
  }
  // Everything from `from` on.
  ByteView From(size_t from) const { return from >= data_.size() ? ByteView{} : data_.subspan(from); }
  // A text from `from` up to its NUL or the end of the data, at most `max` bytes.
  std::string_view TextZ(size_t from, size_t max = SIZE_MAX) const {
    std::string_view s = AsText(Bytes(from, max));
    const size_t nul = s.find('\0');
    return nul == s.npos ? s : s.substr(0, nul);
  }

  // Copies `count` bytes from `from` into a caller buffer of `capacity` bytes: the buffer is
  // cleared first, bytes past the reply stay 0, and at most `capacity` bytes are written.
  void CopyOut(size_t from, size_t count, void* dst, size_t capacity) const {
    if (dst == nullptr) return;
    std::memset(dst, 0, capacity);
    ByteView b = Bytes(from, count < capacity ? count : capacity);
    if (!b.empty()) std::memcpy(dst, b.data(), b.size());
  }

  // True when the first `count` reply bytes equal the first `count` bytes of `sent`; on both
  // sides bytes past the end read as 0.
  bool Echoes(ByteView sent, size_t count) const {
    for (size_t i = 0; i < count; ++i)
      if (U8(i) != ByteAt(sent, i)) return false;
    return true;
  }

 private:
  ByteView data_;
};

}  // namespace qv::protocol
