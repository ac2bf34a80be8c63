// Hex and decimal texts of the reader exports, on the shared hex helpers.
#pragma once
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/public_func.h"

namespace qv::usb {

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

}  // namespace qv::usb
