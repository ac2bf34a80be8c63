/*
 * Turns a card or employee text into the bytes a device's name list uses as key, and deletes the
 * entry with that key. DeleteListEntry makes sure the format is cached, NameListKey picks the
 * format code that decides the key's shape, and the driver receives the result. The hex form
 * shares EncodeCardNumber's fitting, so its keys follow the same padding and cutting.
 */
#include "card_number_codec.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "adapter_texts.h"
#include "common/digits.h"
#include "common/result_codes.h"
#include "deviceapi/record_decoder.h"

namespace qv::deviceapi {
namespace {

// The list codes of the deletion command, by entry kind.
constexpr int32_t kListCodes[] = {list_code::kBlack, list_code::kAllowed, list_code::kAllowCharge, list_code::kEmployee};
constexpr size_t kFormatReadBuffer = 1024;

size_t FirstHexCardWidth(ByteView format) {
  for (const uint8_t code : FormatCodes(format))
    if (IsHexCardCode(code)) return HexCardBytes(code);
  return 0;
}

int32_t NumberKey(std::string_view text, size_t width, Bytes& key) {
  int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The text must be a number to its last character; an empty one is refused too.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return kCardNumberError;
  const auto bits = static_cast<uint64_t>(number);
  // Only the field's bytes travel: a negative number or one wider than the field would key a
  // different card.
  if (number < 0 || (width < 8 && (bits >> (8 * width)) != 0)) return kCardNumberError;
  // With width 4, 258 becomes 00 00 01 02. Positions beyond the eighth byte are written as 0,
  // since a 64-bit value cannot be shifted that far.
  for (size_t i = width; i-- > 0;) key.push_back(static_cast<uint8_t>(i < 8 ? bits >> (8 * i) : 0));
  return kOk;
}

int32_t HexKey(ByteView format, std::string_view text, size_t width, Bytes& key) {
  // The caller reaches this with the first hex code of the format, the same one EncodeCardNumber
  // uses, so text and width agree.
  key.assign(width, 0);
  if (!LeftPaddedHexBytes(EncodeCardNumber(format, text), key)) {
    key.clear();
    return kCardNumberError;
  }
  return kOk;
}

}  // namespace

std::string EncodeCardNumber(ByteView format, std::string_view card) {
  const size_t digits = 2 * FirstHexCardWidth(format);
  if (digits == 0) return std::string(card);
  // With 4 bytes, "1A2B" becomes "00001A2B", and "991A2B3C4D" keeps its last 8 characters,
  // "1A2B3C4D".
  if (card.size() >= digits) return std::string(card.substr(card.size() - digits));
  return std::string(digits - card.size(), '0') + std::string(card);
}

int32_t NameListKey(ByteView format, std::string_view text, Bytes& key) {
  key.clear();
  const ByteView codes = FormatCodes(format);
  for (const uint8_t code : codes) {
    if (IsNumberCardCode(code)) return NumberKey(text, NumberCardBytes(code), key);
    if (IsHexCardCode(code)) return HexKey(format, text, HexCardBytes(code), key);
  }
  // Reached only when no card code exists, so an employee code standing ahead of a card code does
  // not win. A longer text is cut: "12345" in 4 bytes gives "1234".
  for (const uint8_t code : codes) {
    if (!IsEmployeeCode(code)) continue;
    key.assign(EmployeeBytes(code), 0);
    std::copy_n(text.begin(), std::min(text.size(), key.size()), key.begin());
    return kOk;
  }
  return kBadParameter;
}

int32_t DeleteListEntry(IQVProtocol& driver, std::span<char> format_cache, int32_t& format_length, int32_t kind,
                        std::string_view text) {
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kListCodes)) || format_cache.empty()) return kBadParameter;
  if (format_cache[0] == '\0') {
    char read[kFormatReadBuffer] = {};
    const int32_t answer = driver.ReadNameListFormatEx(&format_length, read);
    // A failed read leaves the cache empty, so the next call asks the device again.
    if (answer != kOk) return answer;
    const size_t kept = std::min(format_cache.size(), strnlen(read, sizeof(read)));
    std::memset(format_cache.data(), 0, format_cache.size());
    std::memcpy(format_cache.data(), read, kept);
  }
  Bytes key;
  const ByteView format(reinterpret_cast<const uint8_t*>(format_cache.data()), format_cache.size());
  if (const int32_t made = NameListKey(format, text, key); made != kOk) return made;
  return driver.DeleteNameList(kListCodes[kind], key.data(), static_cast<int32_t>(key.size()));
}

}  // namespace qv::deviceapi
