// Texts in and out of the C exports: a caller's text as a view, a copy into a caller's buffer
// cut to fit, and the hex and decimal texts exports answer with (on the shared hex helpers).
#pragma once
#include <charconv>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/public_func.h"

namespace qv {

// A caller's NUL-terminated text; a null pointer reads as the empty text.
inline std::string_view TextOf(const char* s) { return s != nullptr ? std::string_view(s) : std::string_view(); }

// Writes `text` NUL-terminated into a caller buffer of `size` bytes, cut to fit.
inline void CopyOut(char* out, size_t size, std::string_view text) {
  if (out == nullptr || size == 0) return;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The bytes as upper-case hex text, two digits per byte.
inline std::string HexText(ByteView bytes) { return PublicFunc::AsciiToHex(AsText(bytes)); }

// Bytes of a hex text of even length; nullopt when a character is not a hex digit.
inline std::optional<Bytes> HexBytes(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  if (PublicFunc::HexToBin(text, out) != out.size()) return std::nullopt;
  return out;
}

template <class Int>
std::string DecimalText(Int value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace qv
