#include "usbreader/card_codec.h"

#include <cmath>

namespace qv::usb {
namespace {

uint8_t Bcd(int v) {
  v = ((v % 100) + 100) % 100;
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

uint32_t LE32(ByteView b, size_t at) {
  return uint32_t{ByteAt(b, at)} | uint32_t{ByteAt(b, at + 1)} << 8 | uint32_t{ByteAt(b, at + 2)} << 16 |
         uint32_t{ByteAt(b, at + 3)} << 24;
}

}  // namespace

std::optional<uint32_t> AmountHundredths(double amount) {
  if (!(amount >= 0)) return std::nullopt;
  const double h = std::nearbyint(amount * 100.0);  // default rounding: nearest, halves to even
  if (!(h < 4294967296.0)) return std::nullopt;
  return static_cast<uint32_t>(h);
}

std::array<uint8_t, 7> TimeStampBytes(const std::tm& t) {
  return {Bcd(t.tm_sec), Bcd(t.tm_min), Bcd(t.tm_hour), 0x00, Bcd(t.tm_mday), Bcd(t.tm_mon + 1),
          Bcd(t.tm_year + 1900 - 2008)};
}

ValueBlockContent ReadValueBlock(ByteView block) {
  const uint32_t v = LE32(block, 0);
  const uint32_t inverse = LE32(block, 4);
  const uint32_t copy = LE32(block, 8);
  return {static_cast<int32_t>(v), block.size() >= 16 && inverse == ~v && copy == v};
}

CardBlock MakeValueBlock(int32_t value, uint8_t address) {
  CardBlock b{};
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(v >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(~v >> (8 * i));
    b[8 + i] = b[i];
  }
  b[12] = address;
  b[13] = static_cast<uint8_t>(~address);
  b[14] = address;
  b[15] = static_cast<uint8_t>(~address);
  return b;
}

}  // namespace qv::usb
