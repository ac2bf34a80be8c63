/*
 * Translates between the numbers and texts of an account and the bytes kept on a card, without
 * talking to the reader. On the way in, ParseAccountInput checks the texts first; FillHolderBlock
 * must then run before FillMoneyBlock, because its XOR goes into the money block's check byte.
 * Both fill functions change a block already read, so bytes they do not set survive. The
 * value-block and amount helpers stand apart and keep no state.
 */
#include "hid/card_codec.h"

#include <charconv>
#include <cmath>

#include "common/digits.h"
#include "common/hex.h"
#include "common/verify.h"
#include "common/export_texts.h"

namespace qv::usb {
namespace {

uint32_t LE32(ByteView b, size_t at) {
  return uint32_t{ByteAt(b, at)} | uint32_t{ByteAt(b, at + 1)} << 8 | uint32_t{ByteAt(b, at + 2)} << 16 |
         uint32_t{ByteAt(b, at + 3)} << 24;
}

}  // namespace

std::optional<uint32_t> AmountHundredths(double amount) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(amount >= 0)) return std::nullopt;
  const double h = std::nearbyint(amount * 100.0);  // default rounding: nearest, halves to even
  // Must come before the cast: converting a double outside the range of uint32_t is undefined.
  if (!(h < 4294967296.0)) return std::nullopt;
  return static_cast<uint32_t>(h);
}

std::array<uint8_t, 7> TimeStampBytes(const std::tm& t) {
  // tm_mon counts from 0 and tm_year from 1900, so a tm_year of 124 (2024) gives 16, stored as
  // 0x16.
  return {IntToBcd(t.tm_sec), IntToBcd(t.tm_min), IntToBcd(t.tm_hour), 0x00, IntToBcd(t.tm_mday),
          IntToBcd(t.tm_mon + 1), IntToBcd(t.tm_year + 1900 - 2008)};
}

ValueBlockContent ReadValueBlock(ByteView block) {
  const uint32_t v = LE32(block, 0);
  const uint32_t inverse = LE32(block, 4);
  const uint32_t copy = LE32(block, 8);
  // The value is returned even when valid is false, so callers must test valid before using it.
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

namespace {
uint16_t LE16(const CardBlock& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
void PutLE16(CardBlock& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

std::optional<AccountInput> ParseAccountInput(std::string_view name, std::string_view card, int32_t count,
                                              std::string_view acct) {
  AccountInput in;
  auto r = std::from_chars(card.data(), card.data() + card.size(), in.card_number);
  if (card.empty() || r.ec != std::errc{} || r.ptr != card.data() + card.size() || in.card_number > 0xFFFFFF)
    return std::nullopt;
  if (acct.empty() || acct.size() > 6) return std::nullopt;
  // Checked digit by digit because the from_chars result below is not looked at; this also refuses
  // signs and an 0x prefix.
  for (char c : acct)
    if (HexDigitValue(c) < 0) return std::nullopt;
  std::from_chars(acct.data(), acct.data() + acct.size(), in.account, 16);
  if (count < 0 || count > 0xFFFF) return std::nullopt;
  in.count = static_cast<uint16_t>(count);
  in.name = std::string(name.substr(0, 8));
  in.name.resize(8, ' ');
  return in;
}

uint8_t FillHolderBlock(CardBlock& b, const AccountInput& in) {
  b[0] = static_cast<uint8_t>(in.card_number);
  b[1] = static_cast<uint8_t>(in.card_number >> 8);
  b[2] = static_cast<uint8_t>(in.card_number >> 16);
  // Card number 123456 (0x01E240) is stored as 40 E2 81; ReadAccountBlocks masks the 8 off again.
  if (((in.card_number >> 20) & 0x0F) == 0) b[2] |= 0x80;
  std::copy(in.name.begin(), in.name.end(), b.begin() + 8);
  return Verify::XorCheck(b.data(), b.size());
}

void FillMoneyBlock(CardBlock& b, const AccountInput& in, std::optional<uint16_t> tenths, uint8_t holder_xor) {
  if (tenths) {
    // Count and account field overwrite bytes 4-8 afterwards, so only byte 9 stays FF.
    std::fill(b.begin() + 4, b.begin() + 10, 0xFF);
    PutLE16(b, 0, *tenths);
    PutLE16(b, 2, static_cast<uint16_t>(~*tenths));
  } else {
    b[0] = 0x00, b[1] = 0x00, b[2] = 0xFF, b[3] = 0xFF;
  }
  PutLE16(b, 4, in.count);
  b[6] = static_cast<uint8_t>(in.account);
  b[7] = static_cast<uint8_t>(in.account >> 8);
  b[8] = static_cast<uint8_t>(in.account >> 16);
  // Has to be last, since it covers all bytes set above.
  b[15] = static_cast<uint8_t>(Verify::XorCheck(b.data(), 15) ^ holder_xor);
}

AccountFields ReadAccountBlocks(const CardBlock& money, const CardBlock& holder) {
  AccountFields f;
  f.tenths_balance = LE16(money, 0) / 10.0;
  f.count = LE16(money, 4);
  const uint8_t field[3] = {money[8], money[7], money[6]};
  f.account = HexText(field);
  const uint32_t number = (holder[0] | holder[1] << 8 | holder[2] << 16) & 0xFFFFF;
  f.card_number = FormatDecimalPadded(number, 6);
  f.name.assign(reinterpret_cast<const char*>(holder.data()) + 8, 8);
  return f;
}

}  // namespace qv::usb
